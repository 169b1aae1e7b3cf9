#pragma once
// The list page of one mail kind inside the mail window's page container (tag 100): one page of
// "mail_list" at a time (its reply comes as "mail_list1" to "mail_list4"), previous / next / go,
// ticked rows deleted after a question ("delete_mail"), every mail of the kind marked read after a
// question ("game_user.mark_mail"), and the compose dialog for personal and army-group mail. A
// tapped row opens the mail (MailContent) over the main menu and lowers the window's unread count
// when the mail was unread. Every reload after a reply is sent from a 0 s timer. During the guide
// step "CKYJ" the system mail's first row is pointed at; opening it closes the window.
#include <string>
#include <vector>

#include "country/PagedList.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

class EmailTab;

class MailsList : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kSendTag = 1, kLeftTag = 2, kRightTag = 3, kGoTag = 4, kDeleteTag = 5, kRowTag = 6, kMarkTag = 8 };
    static constexpr int kGuideTag = 7;
    static constexpr int kGuideStep = 6;
    static constexpr int kDialogZOrder = 1000;

    // What a row shows, kept beside its widgets.
    enum class Gift { NONE, UNCLAIMED, CLAIMED };
    struct Mail {
        int id = 0;
        bool read = false;
        Gift gift = Gift::NONE;
    };

    static MailsList* create(int kind);
    ~MailsList() override;
    virtual bool init(int kind);
    using eng::Layer::init;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Makes page the current one and asks for it.
    void getMails(int page);
    bool mailListCallBack(eng::VariantMap* reply);
    // The ticked rows' mail ids joined by "!"; sets selectedUnread.
    std::string getSelectIds();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void delMails(eng::Node* confirmButton);
    void markMails(eng::Node* confirmButton);
    bool delMailsCallBack(eng::VariantMap* reply);
    bool markMailsCallBack(eng::VariantMap* reply);
    // After removedCount mails left the page: one page back when it is emptied (not from page 1),
    // then the current page again on the next frame.
    void updateLayer(int removedCount);
    void initTimerOnce(float delay);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The mail window this page shows in (page container, layout, window), or nullptr.
    EmailTab* window() const;
    int currentPage() const { return paging.current; }
    int totalPages() const { return paging.total; }
    // The rows shown, in list order.
    std::vector<eng::ui::Widget*> shownRows() const;

    int kind = 1;
    int selectedUnread = 0;
    std::vector<Mail> mails;  // one per shown row
    PagedList paging;
    // The page whose mails the list shows: asking sets the current page before the reply is known.
    int shownPage = 1;
    TemplateRows rows;
    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* mailList = nullptr;
    eng::ui::CheckBox* checkBoxAll = nullptr;
    eng::ui::Button* btnSend = nullptr;
    eng::ui::Button* btnDelete = nullptr;
    eng::ui::Button* btnMark = nullptr;
    eng::ui::EditBox* pageBox = nullptr;

    std::string getTypeName() const override { return "MailsList"; }

protected:
    MailsList() = default;

private:
    void fillRow(eng::ui::Widget* row, const eng::VariantMap& entry, Mail& mail);
    void openMail(eng::ui::Widget* row);
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
};
