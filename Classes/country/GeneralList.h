#pragma once
// The record-log page of a kind: 610 the country's donations (who gave what, with the donor's flag and
// a name that opens the player window), 70 the country's food log, 620 an army group's food log. One
// page of the server's log at a time, without the waiting overlay, so the paging buttons stay usable
// while a reply is awaited.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

class GeneralList : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kKindCountryDonations = 610;
    static constexpr int kKindCountryFood = 70;
    static constexpr int kKindArmyFood = 620;
    enum ButtonTag { kLeft = 1, kRight = 2, kGo = 3 };
    static constexpr const char* kNameButton = "btnDonor";

    static GeneralList* create(int kind);
    using eng::Layer::init;
    virtual bool init(int listKind);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void getGeneralList(int page);
    bool generalListCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnPersonTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    int kind = 0;
    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "GeneralList"; }

private:
    void fillRow(eng::ui::Widget* row, const eng::VariantMap& entry, bool donation);
};
