// The player window as a player opens it: the own window's two tabs and the one it remembers, a named
// player's one tab, the guide overlay towards the sciences tab, and the tab buttons' touches.
#include "PlayerTestSupport.h"

namespace player_test {
namespace {

// The subclass adds nothing but the suite's name. PlayerTest::SetUp runs before each test and
// clears both the stored tab and fresh_code, so neither carries over from one test to the next.
class PlayerWindowTest : public PlayerTest {};

TEST_F(PlayerWindowTest, TheOwnWindowOpensOnTheStoredTab) {
    struct Case {
        int stored;  // -1: nothing stored
        int want;
    };
    // Only 1 and 2 are tabs the own window can reopen on. A missing key, 0 and 3 all fall back to
    // the profile on tab 1.
    for (const Case& c : {Case{-1, 1}, Case{1, 1}, Case{2, 2}, Case{0, 1}, Case{3, 1}}) {
        auto* store = eng::UserDefault::getInstance();
        if (c.stored < 0) store->deleteValueForKey("gameuser_tab_idx");
        else store->setIntegerForKey("gameuser_tab_idx", c.stored);
        UserTab* w = openWindow();
        EXPECT_EQ(w->currentTab, c.want) << c.stored;
        EXPECT_TRUE(w->tabButton1->isVisible());
        EXPECT_TRUE(w->tabButton2->isVisible());
        EXPECT_FALSE(w->tabButton3->isVisible());
        EXPECT_EQ(w->tabButton1->isSelected(), c.want == 1) << c.stored;
        EXPECT_EQ(w->tabButton2->isSelected(), c.want == 2) << c.stored;
        // profileOf gives null for a page of another type as well as for an empty layer. Together
        // with the count of 1 below, null on tab 2 means that a different page is there.
        EXPECT_EQ(profileOf(w) != nullptr, c.want == 1) << c.stored;
        EXPECT_EQ(w->contentLayer->getChildrenCount(), 1u);
        w->removeFromParent();
        driver.frame();
    }
    EXPECT_EQ(countAfterPause("game_user.get_info_by_name"), 0u) << "the own page asks nothing";
}

TEST_F(PlayerWindowTest, ANamedWindowShowsOnlyTheProfileAndFetchesIt) {
    // The own name given as a name is fetched like any other.
    eng::UserDefault::getInstance()->setIntegerForKey("gameuser_tab_idx", 2);
    size_t n = 0;
    for (const char* name : {"Lu", kOwnName}) {
        answerWith("game_user.get_info_by_name", otherPlayer(name));
        UserTab* w = openWindow(name);
        settle("game_user.get_info_by_name", ++n);
        EXPECT_EQ(requests("game_user.get_info_by_name")[n - 1]->getUtfString("name"), name);
        // The store holds 2 when the loop starts, so a 1 here shows that a name takes precedence
        // over the remembered tab.
        EXPECT_EQ(w->currentTab, 1) << name;
        EXPECT_TRUE(w->tabButton1->isVisible());
        EXPECT_FALSE(w->tabButton2->isVisible()) << name;
        ASSERT_NE(profileOf(w), nullptr);
        EXPECT_EQ(profileOf(w)->playerName, name);
        // The button is hidden for a named window, so the test calls the handler directly. The old
        // page is still removed, but nothing is built in its place.
        w->tabEndTouchEvent(w->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
        EXPECT_EQ(profileOf(w), nullptr) << "no sciences page for " << name;
        EXPECT_EQ(w->contentLayer->getChildrenCount(), 0u);
        w->removeFromParent();
        driver.frame();
    }
}

TEST_F(PlayerWindowTest, TheTabIsRememberedAcrossOwnAndNamedWindows) {
    UserTab* w = openWindow();
    ASSERT_TRUE(driver.tap(w->tabButton2));
    EXPECT_EQ(w->currentTab, 2);
    ASSERT_TRUE(driver.tap(w->closeButton));
    driver.advance(1.0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("gameuser_tab_idx"), 2);
    w = openWindow();
    EXPECT_EQ(w->currentTab, 2);
    w->removeFromParent();
    driver.frame();

    answerWith("game_user.get_info_by_name", otherPlayer());
    w = openWindow("Lu");
    settle("game_user.get_info_by_name", 1);
    ASSERT_TRUE(driver.tap(w->closeButton));
    driver.advance(1.0);
    EXPECT_FALSE(menu->isBottomVisible()) << "a stacked card leaves the bottom bar hidden";
    w = openWindow();
    // The store held 2 before the named window opened, so opening on 1 shows that closing a named
    // window writes the same key the own window reads.
    EXPECT_EQ(w->currentTab, 1) << "the named window stored its profile tab";
}

TEST_F(PlayerWindowTest, TheGuidePointsAtTheSciencesTabOnlyInTheOwnWindowOnTheProfile) {
    struct Case {
        const char* code;
        int stored;
        const char* name;
        bool overlay;
    };
    // Both codes show the overlay on the own window's tab 1. Each later row changes one condition:
    // the stored tab is 2, a name is given (even the own one), or the code is a different one.
    const Case cases[] = {{"ZMWJ", 1, "", true},   {"JZJZ", 1, "", true},    {"ZMWJ", 2, "", false},
                          {"ZMWJ", 1, "Lu", false}, {"JZJZ", 1, kOwnName, false}, {"CKBZ", 1, "", false}};
    // One reply serves both named cases. It says "Lu" even for the window opened with the own
    // name, which does no harm as only the overlay is checked.
    answerWith("game_user.get_info_by_name", otherPlayer());
    for (const Case& c : cases) {
        UserInfo::getInstance()->fresh_code = c.code;
        eng::UserDefault::getInstance()->setIntegerForKey("gameuser_tab_idx", c.stored);
        UserTab* w = openWindow(c.name);
        // The cast gives null both for a missing child and for a child of another type, so either
        // one counts as no overlay.
        EXPECT_EQ(dynamic_cast<ClippingGuide*>(w->getChildByTag(UserTab::kGuideTag)) != nullptr, c.overlay)
            << c.code << " " << c.stored << " '" << c.name << "'";
        w->removeFromParent();
        driver.advance(0.5);
    }
}

TEST_F(PlayerWindowTest, TheGuideHoleOpensTheSciencesTab) {
    UserInfo::getInstance()->fresh_code = "ZMWJ";
    UserTab* w = openWindow();
    ASSERT_NE(w->getChildByTag(UserTab::kGuideTag), nullptr);
    EXPECT_EQ(w->currentTab, 1);
    // Another of the overlay's buttons only removes it.
    auto* skip = eng::ui::Button::create("new/public/close.png");
    skip->setTag(ClippingGuide::kSkipTag + 5);
    // The button is never added to the scene. The callback gets its sender as an argument, so the
    // tag alone decides what happens.
    w->clipCallBack(skip, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(w->getChildByTag(UserTab::kGuideTag), nullptr);
    EXPECT_EQ(w->currentTab, 1);
    w->removeFromParent();
    driver.frame();

    // fresh_code is still set and the first window never left tab 1, so the overlay comes back
    // although it was dismissed before.
    w = openWindow();
    ClippingGuide* guide = dynamic_cast<ClippingGuide*>(w->getChildByTag(UserTab::kGuideTag));
    ASSERT_NE(guide, nullptr);
    // This is a touch at a fixed screen position, not on a widget, so it passes through the
    // overlay as a player's would. If the tab button or the hole moves in the layout, this point
    // has to move with it.
    driver.tapAt(Vec2(240, 875));
    driver.frame();
    EXPECT_EQ(w->getChildByTag(UserTab::kGuideTag), nullptr);
    EXPECT_EQ(w->currentTab, 2);
    EXPECT_TRUE(w->tabButton2->isSelected());
}

TEST_F(PlayerWindowTest, OnlyATouchEndedSwitchesAndARetapRebuildsThePage) {
    UserTab* w = openWindow();
    PersonInfo* first = profileOf(w);
    ASSERT_NE(first, nullptr);
    for (auto type : {eng::ui::TOUCH_EVENT_BEGAN, eng::ui::TOUCH_EVENT_MOVED, eng::ui::TOUCH_EVENT_CANCELED}) {
        w->tabEndTouchEvent(w->tabButton2, type);
        EXPECT_EQ(w->currentTab, 1);
        EXPECT_EQ(profileOf(w), first);
    }
    // A weak reference is needed because comparing addresses proves nothing: the new page may be
    // allocated where the old one was.
    eng::WeakRef<PersonInfo> old(first);
    ASSERT_TRUE(driver.tap(w->tabButton1));
    driver.frame();
    EXPECT_TRUE(old.expired()) << "the old page went";
    ASSERT_NE(profileOf(w), nullptr);
    EXPECT_EQ(w->contentLayer->getChildrenCount(), 1u);
    EXPECT_TRUE(w->tabButton1->isSelected());
}

} // namespace
} // namespace player_test
