#pragma once
// One mail: sender, title and the body that "mail_content" fetches when the dialog opens. The list
// page adds it to the main menu at z-order 1000, stacked. By the mail's kind and gift it offers a
// reply (the compose dialog with "RE:" before the title), the gift's claim ("task.get_mail_award"),
// deleting after a question ("delete_mail") and the sender as a friend ("buddy.add"). A claim or a
// deletion reloads the mail window's open page. During the guide step "CKYJ" the system mail's
// body reports the step; at "CKBZ" the close button is pointed at, and closing hands the guide back
// to the inner city or the world map.
#include <string>

#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class MailContent : public BaseLayer {
public:
    enum ButtonTag { kReplyTag = 1, kDeleteTag = 2, kFriendTag = 3, kPlusTag = 7 };
    static constexpr int kGuideTag = 5;
    static constexpr int kGuideStep = 4;
    static constexpr int kGuideZOrder = 500;
    static constexpr int kComposeZOrder = 1000;

    static MailContent* create(int kind, int mailId, const std::string& senderName, const std::string& title,
                               bool giftFlag);
    ~MailContent() override;
    virtual bool init(int kind, int mailId, const std::string& senderName, const std::string& title, bool giftFlag);
    using BaseLayer::init;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void delMails(eng::Node* confirmButton);
    bool mailContentCallBack(eng::VariantMap* reply);
    bool getAwardCallBack(eng::VariantMap* reply);
    bool deleteMailCallBack(eng::VariantMap* reply);
    bool buddyAddCallback(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // "RE:" before a title that does not begin with it.
    static std::string replyTitle(const std::string& title);

    int kind = 1;
    int mailId = 0;
    bool giftFlag = false;
    eng::ui::Widget* frame = nullptr;
    eng::ui::Text* senderText = nullptr;
    eng::ui::Text* titleText = nullptr;
    eng::ui::ListView* bodyList = nullptr;
    eng::ui::Text* bodyText = nullptr;
    eng::ui::Button* btnReply = nullptr;
    eng::ui::Button* btnDelete = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Button* btnPlus = nullptr;

    std::string getTypeName() const override { return "MailContent"; }

protected:
    MailContent() = default;

private:
    // Asks the mail window's open page, when there is one, to reload after this mail left it.
    void reloadOpenPage();
};
