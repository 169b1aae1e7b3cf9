#pragma once
// The joining window, opened by the army-group tips box on the running scene (z-order 200): the army
// groups of the player's country a page at a time ("country.army"), each row with an apply button
// ("army_group.apply"). An application only asks; the closing push of an acceptance is the
// dispatcher's. At the guide step "JRJT" it points at the first row's apply button, submits the step
// and, at "BDWT", points at its close button, whose touch hands the guide back to the scene beneath.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class ArmyAdd : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kApply = 1, kLeft = 2, kRight = 3, kGo = 4 };
    // Row texts made in code, by tag.
    enum RowTextTag { kRowId = 5, kRowName = 6, kRowCommander = 7, kRowPeople = 8 };
    static constexpr int kGuideTag = 9;
    static constexpr int kGuideZOrder = 500;
    static constexpr int kGuideApplyStep = 1;
    static constexpr int kGuideCloseStep = 104;

    ENG_CREATE_FUNC(ArmyAdd)
    bool init() override;
    void onEnter() override { BaseLayer::onEnter(); }

    void showArmy(int page);
    bool countryArmyCallback(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool armyGroupApplyCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void initTimerOnce(float dt);
    bool freshCodeCallback(eng::VariantMap* reply);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "ArmyAdd"; }

private:
    ArmyAdd() = default;
    void apply(eng::ui::Widget* row);
    void submitNextFrame();
};
