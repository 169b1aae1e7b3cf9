#pragma once
// The army group's information page, tab 1 of the army-group window: name, commander, members,
// troops, reputation and depot ("army_group.info", the depot also kept by the window), the notice,
// which a commander or a deputy saves on a confirmation ("army_group.modify_anno"), and quitting and
// dismissing the group ("army_group.quit", "army_group.dismiss"), after which the window closes.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

class ArmyInfo : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kDismiss = 0, kQuit = 1 };
    static constexpr int kNoticeBoxTag = 1000;
    static constexpr int kNoticeMaxLength = 500;

    ENG_CREATE_FUNC(ArmyInfo)
    bool init() override;

    bool armyInfoCallBack(eng::VariantMap* reply);
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxReturn(eng::ui::EditBox*) override {}
    void sureSaveNotice(eng::Node* sender);
    bool armyChangeAnnoCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void quitArmy(eng::Node* sender);
    void dismissArmy(eng::Node* sender);
    bool armyQuitCallBack(eng::VariantMap* reply);
    bool armyDismissCallBack(eng::VariantMap* reply);

    eng::ui::Layout* temLayer = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtChief = nullptr;
    eng::ui::Text* txtPeopleNum = nullptr;
    eng::ui::Text* txtRecruit = nullptr;
    eng::ui::Text* txtFame = nullptr;
    eng::ui::Text* txtStorage = nullptr;
    eng::ui::EditBox* noticeBox = nullptr;
    // The notice of the last information reply, against which an edit is compared.
    std::string notice;

    std::string getTypeName() const override { return "ArmyInfo"; }

private:
    ArmyInfo() = default;
    // The common end of a quit or a dismissal: the profile leaves the group, the window closes.
    bool leaveGroup(eng::VariantMap* reply, const std::string& cmd, const char* successKey);
};
