#pragma once
// The founding window, opened by the army-group tips box on the running scene (z-order 200): a name
// and a notice for a new army group ("army_group.create"). On success the player commands the new
// group and, one frame later, the army-group window takes this window's place (z-order 200, tag 108).
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ArmyCreate : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kFound = 1, kCancel = 2 };
    static constexpr int kArmyTabZOrder = 200;

    ENG_CREATE_FUNC(ArmyCreate)
    bool init() override;
    void onEnter() override { BaseLayer::onEnter(); }

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool armyCreateCallBack(eng::VariantMap* reply);
    void initTimerOnce(float dt);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::EditBox* nameBox = nullptr;
    eng::ui::TextField* fldNotice = nullptr;

    std::string getTypeName() const override { return "ArmyCreate"; }

private:
    ArmyCreate() = default;
};
