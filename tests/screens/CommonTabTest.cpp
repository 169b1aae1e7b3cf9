// Tab windows driven through their tab buttons: fixed and scrolling rows, page switching, and the
// remembered tab.
#include "ScreenTestSupport.h"

#include <algorithm>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Text.h"
#include "ui/CommonTab.h"

using namespace screens_test;
using eng::Vec2;

namespace {

// A tab window as the feature windows write one: titles in init, one page per tab.
class SampleTab : public CommonTab {
public:
    // The titles and key are stored before init() runs because init() reads both. The object is
    // autoreleased only on success, so a caller has to give it a parent soon; when init() fails it
    // is deleted here and the caller gets null.
    static SampleTab* create(std::vector<std::string> titles, const std::string& key = "") {
        auto* t = new SampleTab();
        t->titles_ = std::move(titles);
        t->key_ = key;
        if (t->init()) {
            t->autorelease();
            return t;
        }
        delete t;
        return nullptr;
    }
    bool init() override {
        if (!CommonTab::init()) return false;
        setTitleTexts(titles_);
        addTitlePicture("new/menu/title/sample.png");
        // With an empty key no tab is remembered and the window opens on none: currentTab stays 0
        // and no page is built until a tab is tapped.
        if (!key_.empty()) rememberTabUnder(key_);
        return true;
    }
    // switchTab gives the number of the tab whose page is to be built, or 0 when there is nothing
    // to do, as for a touch that does not end on a tab or one on the current tab. Nothing here
    // removes the previous page, so the tests that use shownPage fail if contentLayer is not
    // emptied on a switch.
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override {
        int tab = switchTab(sender, type);
        if (!tab) return;
        pagesBuilt.push_back(tab);
        auto* page = eng::ui::Text::create("page " + std::to_string(tab), "", 20);
        page->setName("page");
        contentLayer->addChild(page);
    }
    // The tabs whose pages were built, oldest first. A page built again adds a second entry, so
    // comparing with {2} also proves that tab 2 was built just once.
    std::vector<int> pagesBuilt;

private:
    std::vector<std::string> titles_;
    std::string key_;
};

class CommonTabTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The height matters to SharedFrameIsPlacedFromTheLayout, which expects the title half of
        // 50 below the frame's top edge.
        picture("new/menu/title/sample.png", 200, 50);
    }
    // The frame run here lets the window enter the scene. A remembered tab opens at that moment,
    // so with a key pagesBuilt already has its entry when this returns.
    SampleTab* open(std::vector<std::string> titles, const std::string& key = "") {
        SampleTab* t = SampleTab::create(std::move(titles), key);
        driver.scene()->addChild(t, 107);
        driver.frame();
        return t;
    }
    // Gives "" both for no page and for more than one, so a page left behind by a switch fails the
    // comparison just as a missing page does. The cast holds because tabEndTouchEvent adds nothing
    // but Text.
    static std::string shownPage(SampleTab* t) {
        if (t->contentLayer->getChildrenCount() != 1) return "";
        return static_cast<eng::ui::Text*>(t->contentLayer->getChildren()[0])->getString();
    }
    // Collects all selected tabs instead of stopping at the first, so comparing with {i} checks
    // that tab i is lit and the others are not. Going through getTabButton makes it work for fixed
    // and scrolling rows alike.
    static std::vector<int> selectedTabs(SampleTab* t) {
        std::vector<int> on;
        for (int i = 1; i <= t->tabCount; ++i)
            if (t->getTabButton(i)->isSelected()) on.push_back(i);
        return on;
    }
};

TEST_F(CommonTabTest, SharedFrameIsPlacedFromTheLayout) {
    runMainScene();
    SampleTab* t = open({"A"});
    EXPECT_EQ(t->imageBg->getName(), "imageBg");
    EXPECT_EQ(t->imageBg->getPosition(), Vec2(320, 568));
    // The 456 x 52 row is centred in the 640 x 1136 window and then raised by 312, which gives
    // (92, 854).
    EXPECT_EQ(t->layerBtn->getPosition(), Vec2((640 - 456) / 2.f, (1136 - 52) / 2.f + 312));
    EXPECT_EQ(t->contentLayer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(t->contentLayer->getPosition(), Vec2(320, 568 + 85));
    // Beside the 620 x 940 frame: 320 + 310 - 50 - 36, 568 - 470 - 50.
    EXPECT_EQ(t->closeButton->getPosition(), Vec2(544, 48));
    // The middles of the fixed tabs, 108 apart. As the tabs are 108 wide they touch, leaving 66 -
    // 54 = 12 free at the left and 456 - (390 + 54) = 12 at the right.
    const Vec2 places[] = {{66, 26}, {174, 26}, {282, 26}, {390, 26}};
    eng::ui::Button* fixed[] = {t->tabButton1, t->tabButton2, t->tabButton3, t->tabButton4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fixed[i]->getParent(), t->layerBtn);
        EXPECT_EQ(fixed[i]->getTag(), i + 1);
        EXPECT_EQ(fixed[i]->getPosition(), places[i]);
        EXPECT_EQ(fixed[i]->getNormalPicture().name, "new/public/button19.png");
        EXPECT_EQ(fixed[i]->getPressedPicture().name, "new/public/button20.png");
    }
    // Tabs are numbered from 1, so 0 means that none is open.
    EXPECT_EQ(t->currentTab, 0);
    EXPECT_TRUE(t->pagesBuilt.empty());
    eng::Node* title = t->imageBg->getChildByName("titlePicture");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), Vec2(310, 940 - 25));
}

TEST_F(CommonTabTest, TabRowsForOneFourAndFiveTabs) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<bool> fixedVisible;
        bool scrolling;
    };
    const Case cases[] = {
        {{"One"}, {true, false, false, false}, false},
        {{"One", "Two", "Three", "Four"}, {true, true, true, true}, false},
        {{"One", "Two", "Three", "Four", "Five"}, {false, false, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.size());
        runMainScene();
        SampleTab* t = open(c.titles);
        EXPECT_EQ(t->tabCount, static_cast<int>(c.titles.size()));
        eng::ui::Button* fixed[] = {t->tabButton1, t->tabButton2, t->tabButton3, t->tabButton4};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(fixed[i]->isVisible(), c.fixedVisible[i]) << "tab " << i + 1;
        // The list exists only for the scrolling row; with up to four titles it stays null and the
        // fixed buttons are used.
        EXPECT_EQ(t->tabList != nullptr, c.scrolling);
        if (c.scrolling) {
            ASSERT_EQ(t->tabList->getItemsCount(), 5);
            EXPECT_EQ(t->tabList->getDirection(), eng::ui::ScrollView::Direction::HORIZONTAL);
            EXPECT_TRUE(t->tabList->isBounceEnabled());
            EXPECT_EQ(t->tabList->getContentSize(), t->layerBtn->getContentSize());
        }
        for (int i = 1; i <= t->tabCount; ++i) {
            eng::ui::Button* b = t->getTabButton(i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getTag(), i);
            EXPECT_EQ(b->getTitleText(), c.titles[i - 1]);
            EXPECT_EQ(b->getTitleFontSize(), 22);
            if (c.scrolling) {
                EXPECT_EQ(t->tabList->getItem(i - 1), b);
            }
        }
        // One past the last tab must give null even where a hidden fixed button exists, as
        // tabButton2 does in a window with one title.
        EXPECT_EQ(t->getTabButton(t->tabCount + 1), nullptr);

        // Tapping every tab in turn shows its page with only its button selected; the player drags
        // the scrolling row to reach the tabs beyond its edge.
        for (int i = 1; i <= t->tabCount; ++i) {
            // Five tabs of 108 with gaps of 4 take 556 of a 456 wide row, so the fifth tab's
            // middle lies at 502, out of reach. The row can scroll by 100; the drag of 200 goes
            // past that, and the second afterwards lets the row settle before the tap.
            if (c.scrolling && !t->tabList->getWorldRect().containsPoint(t->getTabButton(i)->getWorldCenter())) {
                Vec2 middle = t->tabList->getWorldCenter();
                driver.drag(middle, middle - Vec2(200, 0));
                driver.advance(1.0);
            }
            ASSERT_TRUE(driver.tap(t->getTabButton(i))) << i;
            EXPECT_EQ(t->currentTab, i);
            EXPECT_EQ(shownPage(t), "page " + std::to_string(i));
            EXPECT_EQ(selectedTabs(t), std::vector<int>{i});
        }
    }
}

TEST_F(CommonTabTest, TouchingTheCurrentTabKeepsItsPage) {
    runMainScene();
    SampleTab* t = open({"A", "B", "C"});
    driver.tap(t->tabButton2);
    eng::Node* page = t->contentLayer->getChildren()[0];
    driver.tap(t->tabButton2);
    // The page pointer alone would not be enough: a rebuilt page could land at the same address,
    // but it would add a second 2 here.
    EXPECT_EQ(t->pagesBuilt, std::vector<int>{2});
    EXPECT_EQ(t->contentLayer->getChildren()[0], page);
    EXPECT_EQ(selectedTabs(t), std::vector<int>{2});
}

TEST_F(CommonTabTest, TouchesThatDoNotEndOnTheTabChangeNothing) {
    runMainScene();
    SampleTab* t = open({"A", "B"});
    // Starting on tab 1 makes a wrong switch visible, since either touch on tab 2 would then
    // change the page, the current tab and the selection.
    driver.tap(t->tabButton1);
    Vec2 at = t->tabButton2->getWorldCenter();
    driver.touchDown(at);
    driver.touchMove(at + Vec2(0, 200));
    driver.touchUp(at + Vec2(0, 200));
    driver.touchDown(at);
    driver.touchCancel(at);
    EXPECT_EQ(t->pagesBuilt, std::vector<int>{1});
    EXPECT_EQ(t->currentTab, 1);
    EXPECT_EQ(selectedTabs(t), std::vector<int>{1});
}

TEST_F(CommonTabTest, RememberedTabOpensWhenTheWindowEnters) {
    // "stored" tells a missing key from a stored 0; both open tab 1. The valid range follows the
    // number of tabs: a stored 5 opens tab 5 of five but falls back to 1 in a window of four.
    struct Case {
        int tabs;
        bool stored;
        int value;
        int opened;
    };
    const Case cases[] = {
        {4, false, 0, 1},  // nothing stored: the default 1
        {4, true, 3, 3},
        {4, true, 0, 1},
        {4, true, 5, 1},   // outside the window's tabs
        {4, true, -2, 1},
        {5, true, 5, 5},   // the scrolling row
        {5, true, 0, 1},
        {5, true, 9, 1},
        {1, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, stored " << c.value);
        eng::UserDefault* store = eng::UserDefault::getInstance();
        // Removes what the case before left in the store, so that "nothing stored" is really
        // tested.
        store->deleteValueForKey("rank_tab_idx");
        if (c.stored) store->setIntegerForKey("rank_tab_idx", c.value);
        runMainScene();
        std::vector<std::string> titles;
        for (int i = 1; i <= c.tabs; ++i) titles.push_back("T" + std::to_string(i));
        SampleTab* t = open(titles, "rank_tab_idx");
        // No tab has been tapped, so this single entry comes from the window entering, and the
        // chosen tab is built once, not first the default and then the stored one.
        EXPECT_EQ(t->pagesBuilt, std::vector<int>{c.opened});
        EXPECT_EQ(selectedTabs(t), std::vector<int>{c.opened});
        EXPECT_EQ(shownPage(t), "page " + std::to_string(c.opened));
    }
}

TEST_F(CommonTabTest, ChosenTabIsRememberedForTheNextWindow) {
    runMainScene();
    SampleTab* t = open({"A", "B", "C", "D", "E"}, "mail_tab_idx");
    ASSERT_TRUE(driver.tap(t->getTabButton(4)));
    // Read while the window is still open: the choice is stored when the tab is tapped, not at
    // closing. The default of 1 differs from the expected 4, so a missing value fails.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("mail_tab_idx", 1), 4);
    eng::WeakRef<SampleTab> weak(t);
    t->btnCloseCallBack(t->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    EXPECT_FALSE(weak);

    SampleTab* again = open({"A", "B", "C", "D", "E"}, "mail_tab_idx");
    EXPECT_EQ(again->pagesBuilt, std::vector<int>{4});
    // A window without a key leaves the stored tabs alone and opens nothing by itself.
    SampleTab* plain = open({"A", "B"});
    // Tapping tab 2 would turn the stored 4 into 2 if a window without a key wrote to the store.
    driver.tap(plain->tabButton2);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("mail_tab_idx", 1), 4);
}

TEST_F(CommonTabTest, ClosingRemovesThePagesAndShowsTheBar) {
    TopMenu* menu = runMainScene();
    SampleTab* t = open({"A", "B"});
    driver.tap(t->tabButton1);
    EXPECT_FALSE(menu->isBottomVisible());
    // Held weakly so that the test does not keep the page alive; it turns empty only once the page
    // is destroyed along with its window.
    eng::WeakRef<eng::Node> page(t->contentLayer->getChildren()[0]);
    driver.tap(t->closeButton);
    driver.advance(0.5);
    EXPECT_FALSE(page);
    EXPECT_TRUE(menu->isBottomVisible());
}

TEST_F(CommonTabTest, MissingLayoutStillGivesAWorkingWindow) {
    TopMenu* menu = runMainScene();
    eng::FileUtils::getInstance()->setSearchPaths({driver.writablePath() + "res/"});  // no shipped layouts
    // Must be in place before open(), because the layout is looked for while the window is being
    // made.
    eng::LogCapture log;
    SampleTab* t = open({"A", "B"});
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(log.contains("new/common_tab.json"));
    ASSERT_TRUE(driver.tap(t->tabButton2));
    EXPECT_EQ(shownPage(t), "page 2");
    eng::WeakRef<SampleTab> weak(t);
    driver.tap(t->closeButton);
    driver.advance(0.5);
    EXPECT_FALSE(weak);
    EXPECT_TRUE(menu->isBottomVisible());
}

} // namespace

namespace {

TEST_F(CommonTabTest, TabsKeepTheirSizeAndTakeTapsWhateverTheirPicture) {
    runPlainScene();
    // Far smaller than a tab and set before the window is made, so a button that took its size
    // from its picture would come out as 10 x 8.
    picture("new/public/button19.png", 10, 8);
    SampleTab* t = open({"A", "B", "C", "D", "E"});
    ASSERT_NE(t->tabList, nullptr);
    for (int tab = 1; tab <= 5; ++tab) EXPECT_EQ(t->getTabButton(tab)->getContentSize(), eng::Size(108, 52)) << tab;
    // 108 and the row's gap of 4.
    EXPECT_FLOAT_EQ(t->getTabButton(3)->getPositionX() - t->getTabButton(2)->getPositionX(), 112.f);
    ASSERT_TRUE(driver.tap(t->getTabButton(3)));
    EXPECT_EQ(t->currentTab, 3);
}

} // namespace

namespace {

// How much of each tab the row shows, across: a tab is whole (108), or so little of its edge shows
// that a title of four characters (88 of the 108, so 10 in from either side) is not reached.
TEST_F(CommonTabTest, EveryTabTitleShowsWholeOrNotAtAllAtEitherEndOfTheRow) {
    // Widths in tab order. With six titles the tabs start 112 apart and take 668, so the row
    // scrolls by 668 - 456 = 212. At first the fifth starts at 448 and shows 8, and the sixth
    // starts at 560 and shows 0. At the end the second spans -100 to 8 and shows 8.
    struct Case {
        std::vector<std::string> titles;
        std::vector<float> firstView;
        std::vector<float> draggedToTheEnd;
    };
    const Case cases[] = {
        {{"出售中", "已失去", "我的"}, {108, 108, 108}, {108, 108, 108}},
        {{"军团信息", "军团成员", "粮草记录", "申请列表"}, {108, 108, 108, 108}, {108, 108, 108, 108}},
        {{"基础设置", "推送设置", "元宝回收", "装备仓库", "跨服武将"},
         {108, 108, 108, 108, 8},
         {8, 108, 108, 108, 108}},
        {{"国家", "等级", "声望", "武将", "竞技", "军团"}, {108, 108, 108, 108, 8, 0}, {0, 8, 108, 108, 108, 108}},
        {{"国家信息", "官职", "爵位", "捐献", "捐献记录", "粮草记录", "分配粮草"},
         {108, 108, 108, 108, 8, 0, 0},
         {0, 0, 8, 108, 108, 108, 108}},
    };
    // Cuts each tab's span to the row's. A tab wholly outside gives a negative difference, which
    // is raised to 0.
    auto shown = [](SampleTab* t) {
        const eng::Rect row = t->layerBtn->getWorldRect();
        std::vector<float> widths;
        for (int i = 1; i <= t->tabCount; ++i) {
            const eng::Rect tab = t->getTabButton(i)->getWorldRect();
            const float left = std::max(tab.getMinX(), row.getMinX());
            const float right = std::min(tab.getMaxX(), row.getMaxX());
            widths.push_back(std::max(0.f, right - left));
        }
        return widths;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.size());
        runMainScene();
        SampleTab* t = open(c.titles);
        EXPECT_EQ(shown(t), c.firstView);
        // Right to left across the whole row, further than the longest row scrolls.
        const eng::Rect row = t->layerBtn->getWorldRect();
        const float y = row.getMidY();
        // Starts and ends 4 inside the row so that the touch lands on it. The 448 travelled
        // exceeds the 324 that seven tabs can scroll (780 - 456); rows of three or four tabs must
        // not move at all.
        driver.drag(Vec2(row.getMaxX() - 4, y), Vec2(row.getMinX() + 4, y), 10);
        // Lets the row come to rest at its end, since the widths are compared exactly.
        driver.advance(2.0);
        EXPECT_EQ(shown(t), c.draggedToTheEnd);
    }
}

} // namespace
