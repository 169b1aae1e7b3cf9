#pragma once
// The compose-mail dialog: receiver, title and body, sent with "send_mail" as a personal (1) or
// army-group (2) mail. The friends list, the mail window, the mail reader and the settings open it
// with their presets over a tab window at z-order 1000; with the refresh flag that window
// re-selects the kind's tab one frame after a successful send.
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class EmailSend : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    EmailSend() = default;
    static constexpr int kSendTag = 1;
    static constexpr int kArmyMail = 2;
    static constexpr int kMaxReceiver = 10;
    static constexpr int kMaxTitle = 16;
    static constexpr int kMaxBody = 500;
    static constexpr int kBodyTag = 1000;

    static EmailSend* create(int kind, const std::string& receiver, const std::string& title, bool refresh);
    virtual bool init(int kind, const std::string& receiver, const std::string& title, bool refresh);
    using BaseLayer::init;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool sendEmailCallBack(eng::VariantMap* reply);
    void initTimerOnce(float delay);

    signed char kind = 1;
    bool refreshParent = false;
    eng::ui::Widget* frame = nullptr;
    eng::ui::EditBox* receiverBox = nullptr;
    eng::ui::EditBox* titleBox = nullptr;
    eng::ui::ListView* bodyList = nullptr;
    eng::ui::EditBox* bodyBox = nullptr;
    eng::ui::Button* sendButton = nullptr;

    std::string getTypeName() const override { return "EmailSend"; }

};
