#pragma once
// The friends page: the friend list from "buddy.list", adding by name ("buddy.add") and removing
// after a question ("buddy.delete"); each row opens the private chat, the compose dialog, a duel
// ("compete.compare_challenge") or, on a touch of the row, the friend's player card. Every
// successful add or delete reloads the list on the next frame.
#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"

class Friend : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kDeleteTag = 1, kAddTag = 2, kMailTag = 3, kDuelTag = 4, kChatTag = 5 };
    static constexpr int kMaxName = 20;
    static constexpr int kDialogZOrder = 1000;

    ENG_CREATE_FUNC(Friend)
    bool init() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    bool buddyListCallback(eng::VariantMap* reply);
    bool buddyAddCallback(eng::VariantMap* reply);
    bool buddyDelCallback(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void friendTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void deleteBuddy(eng::Node* confirmButton);
    void initTimerOnce(float delay);

    // Fills the list from the entries of a "buddy_list".
    void showFriends(const eng::VariantList& entries);

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* friendList = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::EditBox* nameInput = nullptr;
    std::string typedName;

    std::string getTypeName() const override { return "Friend"; }

protected:
    Friend() = default;

private:
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
};
