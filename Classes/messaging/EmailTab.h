#pragma once
// The mail window: one tab per mail kind (1 personal, 2 army group, 3 fight reports, 4 system),
// each tab button with a badge of its unread mails. The main menu adds it as its child 2001 at
// z-order 20. Every tab switch asks "not_readed_mail" for the four counts and, one frame after the
// reply, builds the kind's list page (MailsList, tag 100 in the page container). It reopens on the
// tab shown when it last closed ("mail_tab_idx"); closing clears the main menu's mail glow. During
// the guide step "CKYJ" it opens on tab 1 and leads the player over the four tabs.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/CommonTab.h"

class MailsList;

class EmailTab : public CommonTab {
public:
    static constexpr int kKinds = 4;
    static constexpr int kPageTag = 100;
    static constexpr int kGuideTag = 0;
    static constexpr int kGuideZOrder = 500;
    static constexpr const char* kTabKey = "mail_tab_idx";

    static EmailTab* create();
    ~EmailTab() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    bool notReadMailCallBack(eng::VariantMap* reply);
    // Builds the open kind's list page; run one frame after the counts arrived.
    void initTimerOnce(float delay);
    // The guide overlays' touch: opens the tab of the step and shows the next tab's overlay.
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The unread count of a kind (1..4) as the badge shows it; 0 outside.
    int unreadCount(int kind) const;
    // Shows n on the kind's badge, or hides the badge for 0 or less.
    void setUnreadCount(int kind, int n);
    eng::ui::ImageView* badge(int kind) const;
    eng::ui::Text* counterText(int kind) const;
    // The list page now shown, or nullptr between a tab tap and its page.
    MailsList* openPage() const;
    // The stored tab to open: 1 to 4, anything else 1.
    static int storedTab();
    // The running main menu's child 2001 when it is the mail window.
    static EmailTab* openWindow();

    std::string getTypeName() const override { return "EmailTab"; }

protected:
    EmailTab() = default;

private:
    void showGuide(int step);

    eng::ui::ImageView* badges_[kKinds] = {};
    eng::ui::Text* counters_[kKinds] = {};
    int unread_[kKinds] = {};
};
