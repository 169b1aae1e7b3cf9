// The mail window: unread badges from the counts (and an error reply hiding them), the page built
// one frame after the counts, a re-tap reloading page 1, the remembered tab, the glow on close, and
// the guide's tab overlays.
#include "MailTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include "platform/render/Text.h"

namespace mail_test {
namespace {

using MailWindowTest = MailTest;

// The window opens once, and each case then arrives by tapping the open tab again, which asks for
// the counts anew. A badge shows just when its count is above zero, but its text is set to "0" all
// the same. A large count is written in full: 100000 stays "100000".
TEST_F(MailWindowTest, CountsShowOnTheirBadgesAndAnErrorHidesEveryBadge) {
    struct Case {
        std::vector<int> counts;
        std::string message;
        std::vector<std::string> texts;
        std::vector<bool> shown;
    };
    // The last case sends a message and no counts, so all four texts must be empty, not kept from
    // the case before.
    const Case cases[] = {
        {{0, 1, 12, 100000}, "", {"0", "1", "12", "100000"}, {false, true, true, true}},
        {{3, 0, 0, 0}, "", {"3", "0", "0", "0"}, {true, false, false, false}},
        {{}, "服务器忙", {"", "", "", ""}, {false, false, false, false}},
    };
    servePages(1, 1, {mails(1, 2)});
    EmailTab* w = openWindow();
    for (int kind = 1; kind <= 4; ++kind) EXPECT_NE(w->badge(kind), nullptr);
    for (const Case& c : cases) {
        // The error case has no counts, so counts[0] may be read only when the message is empty.
        SCOPED_TRACE(c.message.empty() ? std::to_string(c.counts[0]) : c.message);
        answerCounts(c.counts, c.message);
        // Clears pop-ups left from earlier, so that the popupText() check below speaks for this
        // round's reply alone.
        closePopups();
        ASSERT_TRUE(driver.tap(w->getTabButton(1)));
        settlePage();
        for (int kind = 1; kind <= 4; ++kind) {
            ASSERT_NE(w->counterText(kind), nullptr);
            EXPECT_EQ(w->counterText(kind)->getString(), c.texts[kind - 1]) << kind;
            EXPECT_EQ(w->badge(kind)->isVisible(), c.shown[kind - 1]) << kind;
            EXPECT_EQ(w->badge(kind)->getChildrenCount(), 1u) << "the old counter text went";
        }
        EXPECT_EQ(popupText(), "") << "the counts' error is not shown";
        ASSERT_NE(page(), nullptr) << "the page is built all the same";
        EXPECT_EQ(page()->shownRows().size(), 2u);
    }
}

// The badge stands 30 wide at (92, 40) on its tab, so the tab's centred title must end left of 77.
TEST_F(MailWindowTest, EachUnreadBadgeStandsClearOfItsTabsTitle) {
    servePages(1, 1, {mails(1, 2)});
    EmailTab* w = openWindow();
    const std::string titles[] = {"个人", "军团", "战报", "系统"};
    for (int kind = 1; kind <= 4; ++kind) {
        eng::ui::Button* tab = w->getTabButton(kind);
        EXPECT_EQ(tab->getTitleText(), titles[kind - 1]);
        // The width of a title depends on its font and size, so both are taken from the tab itself
        // and not repeated here.
        eng::render::TextStyle style;
        style.font = tab->getTitleFontName();
        style.size = tab->getTitleFontSize();
        float width = 0, height = 0;
        ASSERT_TRUE(eng::render::measureText(tab->getTitleText(), style, &width, &height));
        // A title centred on the tab ends at half the tab's width plus half its own.
        const float titleEnd = tab->getContentSize().width / 2 + width / 2;
        const eng::ui::ImageView* badge = w->badge(kind);
        // The badge is placed by its middle, so its left edge is its x less half its scaled width:
        // 92 - 30 / 2 = 77.
        const float badgeStart = badge->getPositionX() - badge->getContentSize().width * badge->getScaleX() / 2;
        EXPECT_FLOAT_EQ(badgeStart, 77);
        EXPECT_LT(titleEnd, badgeStart) << kind;
    }
}

// The steps of settlePage() are written out here for the second tab, because the test looks at the
// window between them: after the tap, after the counts' reply, and one frame later. Kind 1 serves
// one mail and kind 2 three, so a row count of 3 can come only from the new tab's list.
TEST_F(MailWindowTest, ThePageComesOneFrameAfterTheCountsAndItsListIsAnswered) {
    servePages(1, 1, {mails(1, 1)});
    servePages(2, 1, {mails(20, 3)});
    EmailTab* w = openWindow();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->kind, 1);
    EXPECT_EQ(page()->getTag(), EmailTab::kPageTag);

    ASSERT_TRUE(driver.tap(w->getTabButton(2)));
    EXPECT_TRUE(w->contentLayer->getChildren().empty()) << "the old page goes at the tap";
    // counts and lists are running totals for the whole test. A wait made by hand must raise them
    // as settlePage() does, or later waits would be given a stale number.
    settle("not_readed_mail", ++counts);
    EXPECT_TRUE(w->contentLayer->getChildren().empty()) << "not within the counts' reply";
    driver.frame();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->kind, 2);
    settle("mail_list", ++lists);
    EXPECT_EQ(lastRequest("mail_list")->getUtfString("mail_type"), "2");
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 1);
    EXPECT_EQ(page()->shownRows().size(), 3u) << "the page's own request reached it";
    EXPECT_TRUE(w->getTabButton(2)->isSelected());
    EXPECT_FALSE(w->getTabButton(1)->isSelected());
}

// Three pages are served so that the window can move off page 1 first. Without that move, a re-tap
// that kept the current page would look the same as one that went back to page 1.
TEST_F(MailWindowTest, TappingTheOpenTabReloadsTheCountsAndPageOne) {
    servePages(1, 3, {mails(1, 5), mails(11, 5), mails(21, 5)});
    EmailTab* w = openWindow();
    ASSERT_TRUE(driver.tap(driver.find("btnRight", page())));
    // Turning a page asks for the list but not for the counts, hence settleReload() and not
    // settlePage().
    settleReload();
    EXPECT_EQ(page()->currentPage(), 2);
    const size_t countsBefore = requests("not_readed_mail").size();
    ASSERT_TRUE(driver.tap(w->getTabButton(1)));
    settlePage();
    EXPECT_EQ(requests("not_readed_mail").size(), countsBefore + 1);
    EXPECT_EQ(page()->currentPage(), 1);
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 1);
}

// The first half sets the stored tab by hand, the second lets a closing window store it. Stored
// values outside 1 to 4, such as 7 and -2, open tab 1, and so does a guide in progress even when 3
// is stored.
TEST_F(MailWindowTest, ItReopensOnTheStoredTabAndTheGuideOpensTabOne) {
    struct Case {
        const char* guide;
        int stored;  // 0: nothing stored
        int opens;
    };
    const Case cases[] = {{"", 0, 1}, {"", 3, 3}, {"", 4, 4}, {"", 7, 1}, {"", -2, 1}, {"CKYJ", 3, 1}};
    for (int kind = 1; kind <= 4; ++kind) servePages(kind, 1, {mails(kind * 10, 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + c.guide);
        UserInfo::getInstance()->fresh_code = c.guide;
        auto* store = eng::UserDefault::getInstance();
        // A stored value of 0 in the table means the key is deleted, so that case runs with no
        // entry at all and not with a stored zero.
        if (c.stored) store->setIntegerForKey(EmailTab::kTabKey, c.stored);
        else store->deleteValueForKey(EmailTab::kTabKey);
        EmailTab* w = openWindow();
        EXPECT_EQ(w->currentTab, c.opens);
        EXPECT_EQ(page()->kind, c.opens);
        EXPECT_EQ(overlay(w, EmailTab::kGuideTag) != nullptr, c.guide[0] != 0);
        w->removeFromParent();
        driver.frame();
    }
    // The last case left the guide code set. It would force tab 1 and hide whether the stored tab
    // is used.
    UserInfo::getInstance()->fresh_code.clear();
    EmailTab* w = openWindow();
    ASSERT_TRUE(driver.tap(w->getTabButton(3)));
    settlePage();
    // The close frees the window, so w must not be read afterwards; the weak reference shows that
    // it has gone.
    eng::WeakRef<EmailTab> gone(w);
    w->btnCloseCallBack(w->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(EmailTab::kTabKey, 0), 3);
    EXPECT_EQ(openWindow()->currentTab, 3);
}

// The button's glow and the hasNewMail flag are checked as a pair: both stand while the window is
// open and both are gone once it has closed.
TEST_F(MailWindowTest, TheMailGlowGoesWhenTheWindowClosesNotWhenItOpens) {
    servePages(1, 1, {mails(1, 1)});
    menu->addAnimate2Button(TopMenu::kMailButtonTag);
    ASSERT_TRUE(menu->hasGlow(TopMenu::kMailButtonTag));
    EmailTab* w = openWindow();
    EXPECT_TRUE(menu->hasGlow(TopMenu::kMailButtonTag));
    EXPECT_TRUE(UserInfo::getInstance()->hasNewMail);
    w->btnCloseCallBack(w->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    EXPECT_FALSE(menu->hasGlow(TopMenu::kMailButtonTag));
    EXPECT_FALSE(UserInfo::getInstance()->hasNewMail);
}

// Each round checks the overlay over one tab and taps through its hole, which opens that tab and
// brings the next step. After step 4 the tab overlay gives way to the one over the first system
// mail, so kind 4 must serve at least one row.
TEST_F(MailWindowTest, TheGuideWalksOverTheFourTabsToTheSystemMailsFirstRow) {
    for (int kind = 1; kind <= 4; ++kind) servePages(kind, 1, {mails(kind * 10, 2)});
    UserInfo::getInstance()->fresh_code = "CKYJ";
    EmailTab* w = openWindow();
    const struct {
        Vec2 hole;
        const char* text;
    } steps[] = {{Vec2(135, 880), "guide_to_ckyj4"},
                 {Vec2(245, 880), "guide_to_ckyj5"},
                 {Vec2(350, 880), "guide_to_ckyj6"},
                 {Vec2(460, 880), "guide_to_ckyj7"}};
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // Looked up again in each round, so no overlay pointer is kept across the tap that moves
        // the guide on.
        ClippingGuide* g = overlay(w, EmailTab::kGuideTag);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->step, step);
        EXPECT_EQ(g->guidePoint, steps[step - 1].hole);
        EXPECT_EQ(g->getLocalZOrder(), 500);
        EXPECT_EQ(driver.findAs<eng::ui::Text>("guideText", g)->getString(), g_getText(steps[step - 1].text));
        EXPECT_EQ(overlay(w, MailsList::kGuideTag), nullptr) << "no row overlay before the system mail";
        EXPECT_TRUE(testsupport::holeOn(g, w->getTabButton(step)));
        // The tap goes to the hole's own point and not to the button, which proves that the hole
        // lies over the tab and lets the touch through.
        driver.tapAt(steps[step - 1].hole);
        settlePage();
        EXPECT_EQ(w->currentTab, step);
    }
    EXPECT_EQ(overlay(w, EmailTab::kGuideTag), nullptr);
    // The row overlay hangs on the window, like the tab overlays, and not on the page whose row it
    // points at.
    ClippingGuide* row = overlay(w, MailsList::kGuideTag);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->step, MailsList::kGuideStep);
    EXPECT_EQ(row->guidePoint, Vec2(390, 740));
    EXPECT_EQ(driver.findAs<eng::ui::Text>("guideText", row)->getString(), g_getText("guide_to_ckyj3"));
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(testsupport::holeOn(row, page()->mailList->getItem(0)));
}

} // namespace
} // namespace mail_test
