// The main menu over the world map as a player taps it: where every button's screen goes, the
// once-only guards, the three states of the bars, the glows and the resource texts.
#include "WorldMapTestSupport.h"

#include "battle/PvpBattle.h"
#include "city/InnerCity2.h"
#include "country/ArmyTab.h"
#include "hero/HeroTab.h"
#include "messaging/ChatTab.h"
#include "messaging/ForumLayer.h"
#include "core/Formulas.h"
#include "ui/BaseLayer.h"

using namespace worldmap_test;

namespace {

// Works without a server unless a test calls connect. Screens that ask for data when they open
// therefore leave a waiting overlay behind, which a test has to remove before it taps anything
// else.
class TopMenuTest : public WorldMapTest {
protected:
    // Tests call this again to get a menu in its starting state, and use the returned pointer from
    // then on in place of the earlier one.
    TopMenu* open() {
        openMap();
        return mainMenu();
    }
    // Lets every slide end.
    void settle() { driver.advance(0.6); }
    // Items on the bars are named "menu" plus their tag, buttons on the head bar "head" plus
    // theirs. The prefix matters because 2001 is on both: "menu2001" and "head2001" are different
    // buttons.
    void tapItem(TopMenu* menu, int tag) {
        eng::Node* item = driver.find("menu" + std::to_string(tag), menu);
        ASSERT_NE(item, nullptr) << tag;
        ASSERT_TRUE(driver.tap(item)) << tag;
    }
    void tapHead(TopMenu* menu, int tag) {
        // The screens opened before asked a server there is none of: their waiting overlay goes.
        MyListener::getInstance()->removeWaitingLayer();
        eng::Node* button = driver.find("head" + std::to_string(tag), menu);
        ASSERT_NE(button, nullptr) << tag;
        ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(button))) << tag;
    }
    // Looks at direct children only and compares the exact type name, so a screen hung on the
    // wrong parent is not found.
    static eng::Node* childOfType(eng::Node* parent, const std::string& type) {
        for (eng::Node* n : parent->getChildren())
            if (n->getTypeName() == type) return n;
        return nullptr;
    }
    // Adds one for each direct child of the type. The tests of the once-only guards need it, since
    // childOfType would stop at the first and miss a second.
    static int count(eng::Node* parent, const std::string& type) {
        int n = 0;
        for (eng::Node* c : parent->getChildren()) n += c->getTypeName() == type;
        return n;
    }
};

// How a button is reached before the tap.
enum class Reach { SHORT, EXPANDED, SIDE, HEAD, PAY };

// One button and the screen it must open. How tag is used depends on reach: 0 with HEAD stands for
// the head bar itself, 2006 for the guide girl, and the -1 of PAY is not used to find anything.
struct ButtonCase {
    int tag;
    Reach reach;
    const char* type;
    bool onScene;  // the running scene rather than the menu
    int z;
    int childTag;  // -1: none
};

TEST_F(TopMenuTest, EveryButtonOpensItsScreenWhereItBelongs) {
    // EmailTab is listed twice because mail can be opened from the expanded bar and from the head
    // bar. Both ways must give the same parent, depth and tag.
    const ButtonCase cases[] = {
        {4, Reach::EXPANDED, "ChatTab", true, 109, 109},
        {1, Reach::EXPANDED, "RankTab", false, 20, -1},
        {11, Reach::EXPANDED, "CountryTab", false, 20, -1},
        {10, Reach::EXPANDED, "ArmyTips", false, 20, -1},  // no army group
        {9, Reach::EXPANDED, "UserTab", false, 20, -1},
        {16, Reach::SHORT, "HeroTab", false, 20, -1},
        {15, Reach::SHORT, "ManorList", false, 20, -1},
        {7, Reach::EXPANDED, "MallTab", false, 2026, -1},
        {2001, Reach::EXPANDED, "EmailTab", false, 20, 2001},
        {12, Reach::EXPANDED, "FriendTab", false, 20, -1},
        {8, Reach::EXPANDED, "ForumLayer", false, 20, 6543},
        {3, Reach::EXPANDED, "SettingTab", false, 20, -1},
        {6, Reach::SHORT, "PackageTab2", false, 2026, -1},
        {23, Reach::SIDE, "LotteryTurn", false, 2000, -1},
        {24, Reach::SIDE, "BeaconTower", false, 2000, -1},
        {25, Reach::SIDE, "HeroTrain", true, 2000, 127},
        {13, Reach::SIDE, "HelpLayer", false, 20, -1},
        {0, Reach::HEAD, "ResourceLayer", false, 20, 55555},
        {1003, Reach::HEAD, "UserTab", false, 20, -1},
        {2001, Reach::HEAD, "EmailTab", false, 20, 2001},
        {2002, Reach::HEAD, "Activity", false, 20, -1},
        {2003, Reach::HEAD, "TaskLayer", false, 20, -1},
        {2007, Reach::HEAD, "Notice", false, 20, 2008},
        {2006, Reach::HEAD, "GuideLayer", false, 2007, -1},
        {-1, Reach::PAY, "PayLayer", false, 20, 44444},
    };
    // The forum takes its board number from this setting, as
    // ScreensOpenWithTheArgumentsTheMenuGives checks with the same 12.
    eng::UserDefault::getInstance()->setIntegerForKey("server_serial", 12);
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tag));
        // A new menu for each row, so that a screen left by an earlier row cannot be taken for the
        // one expected here.
        TopMenu* menu = open();
        if (c.tag == 2007) menu->addAnimate2Button(2007);  // the invitation button shows only then
        switch (c.reach) {
        case Reach::EXPANDED:
            driver.tap(menu->expandSwitch);
            // The items sit on bars that are still sliding after the switch is tapped; they are
            // tapped once the bars have come to rest.
            settle();
            tapItem(menu, c.tag);
            break;
        case Reach::SIDE:
            // The side bar's items are reached through the shortcut button, which slides that bar
            // in.
            tapItem(menu, TopMenu::kShortcutTag);
            settle();
            tapItem(menu, c.tag);
            break;
        case Reach::SHORT: tapItem(menu, c.tag); break;
        case Reach::HEAD:
            // The head bar hangs from the top edge at y = 1136, so this point lies 11 below the
            // edge.
            if (c.tag == 0) driver.tapAt(Vec2(260, 1125));  // the bar itself, away from its buttons
            else if (c.tag == 2006) ASSERT_TRUE(driver.tapWidget("guideGirl"));
            else tapHead(menu, c.tag);
            break;
        case Reach::PAY: ASSERT_TRUE(driver.tapWidget("payButton")); break;
        }
        // The cast gives both branches of the conditional a common type; a scene pointer and a
        // menu pointer would not compile together.
        eng::Node* parent = c.onScene ? static_cast<eng::Node*>(scene()) : menu;
        eng::Node* screen = childOfType(parent, c.type);
        ASSERT_NE(screen, nullptr) << "children: " << ::testing::PrintToString(typesUnder(parent));
        EXPECT_EQ(screen->getLocalZOrder(), c.z);
        EXPECT_EQ(screen->getTag(), c.childTag);
        // Screens that are not a BaseLayer have no such close button and skip this part. For the
        // others the menu's bottom bars must be out of sight while the screen is open.
        if (auto* base = dynamic_cast<BaseLayer*>(screen)) {
            // A stand-in still lets the player out.
            EXPECT_NE(base->closeButton, nullptr);
            EXPECT_FALSE(menu->isBottomVisible());
        }
    }
}

// Checks what the menu hands to the screens it creates. The forum gets the stored server number
// 12, while the heroes and the chat get the values for a plain opening: no guide code, and no
// partner, which is an empty name with id -1.
TEST_F(TopMenuTest, ScreensOpenWithTheArgumentsTheMenuGives) {
    eng::UserDefault::getInstance()->setIntegerForKey("server_serial", 12);
    TopMenu* menu = open();
    // Returned as a RefPtr so that the item lives until the end of the statement that passes it
    // on. The handler reads just its tag to choose the screen.
    auto node = [](int tag) {
        auto* n = eng::MenuItem::create();
        n->setTag(tag);
        return eng::RefPtr<eng::MenuItem>(n);
    };
    // Called directly because three screens are wanted at once. With real taps the first screen
    // would keep the taps meant for the next buttons.
    menu->callTopMenuDate(node(8).get());
    menu->callTopMenuDate(node(16).get());
    menu->callTopMenuDate(node(4).get());
    auto* forum = dynamic_cast<ForumLayer*>(menu->getChildByTag(6543));
    ASSERT_NE(forum, nullptr);
    EXPECT_EQ(forum->boardId, 12);
    auto* heroes = dynamic_cast<HeroTab*>(childOfType(menu, "HeroTab"));
    ASSERT_NE(heroes, nullptr);
    EXPECT_EQ(heroes->guideCode, "");
    auto* chat = dynamic_cast<ChatTab*>(scene()->getChildByTag(109));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->partnerName, "");
    EXPECT_EQ(chat->partnerId, -1);
}

TEST_F(TopMenuTest, ArmyButtonOpensTheArmyWindowForAMemberOfAGroup) {
    // With a group id the same button 10 leads to the army window; without one the table above
    // expects ArmyTips. The window goes on the scene and uses its tag as its depth too.
    UserInfo::getInstance()->army_group_id = 4;
    TopMenu* menu = open();
    eng::RefPtr<eng::MenuItem> item(eng::MenuItem::create());
    item->setTag(10);
    menu->callTopMenuDate(item.get());
    auto* army = dynamic_cast<ArmyTab*>(scene()->getChildByTag(kArmyTabTag));
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->getLocalZOrder(), kArmyTabTag);
    EXPECT_EQ(childOfType(menu, "ArmyTips"), nullptr);
}

// These two buttons leave the map and do not put a screen over it. The campaign selects city 20020
// and enters it with building 4 open; the competition starts a battle of type 30 with no reply
// handed over and without the main menu on the scene.
TEST_F(TopMenuTest, CampaignAndCompetitionReplaceTheScene) {
    TopMenu* menu = open();
    tapItem(menu, TopMenu::kShortcutTag);
    settle();
    tapItem(menu, 17);
    driver.frame();
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getOpenBuilding(), 4);
    EXPECT_TRUE(g_currentSelectedCity.is(20020));

    // The campaign has replaced the scene together with the menu, so the second half starts from a
    // newly opened map.
    menu = open();
    tapHead(menu, TopMenu::kCompetitionButtonTag);
    driver.frame();
    PvpBattle* battle = nullptr;
    for (eng::Node* n : scene()->getChildren())
        if (auto* b = dynamic_cast<PvpBattle*>(n)) battle = b;
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 30);
    EXPECT_EQ(battle->reply, nullptr);
    EXPECT_NE(scene()->getChildByTag(kTopLayerTag), nullptr);
    EXPECT_EQ(scene()->getChildByTag(kTopMenuTag), nullptr);
}

TEST_F(TopMenuTest, CampaignWithoutCity20020OnlyLogs) {
    // Removed before the menu opens, so the campaign finds no city to enter. Selecting 21020
    // beforehand makes a change of selection show: it must still be 21020 afterwards, and the map
    // must still be running.
    DataCacheManager::getInstance()->cityMap.erase(20020);
    g_currentSelectedCity.setId(21020);
    TopMenu* menu = open();
    eng::RefPtr<eng::MenuItem> item(eng::MenuItem::create());
    item->setTag(17);
    menu->callTopMenuDate(item.get());
    driver.frame();
    EXPECT_NE(map(), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(21020));
}

TEST_F(TopMenuTest, ResourceRechargeAndGuideGirlOpenOnlyOnce) {
    TopMenu* menu = open();
    // The first opening is a real tap. The second goes straight to the handler, because the open
    // screen would catch another tap and the guard would never be tried.
    driver.tapAt(Vec2(260, 1125));
    eng::RefPtr<eng::ui::Button> bar(eng::ui::Button::create());
    // uiBtnCallBack goes by the sender's tag, so a loose button with the head bar's tag does as
    // well as the bar itself.
    bar->setTag(TopMenu::kHeadBarTag);
    menu->uiBtnCallBack(bar.get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(count(menu, "ResourceLayer"), 1);

    // The recharge handler gets no sender here and has to work without one. Two calls that both
    // end a touch may leave just one PayLayer.
    menu->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    menu->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(count(menu, "PayLayer"), 1);
    // Only a touch that ends opens anything.
    menu->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_BEGAN);
    menu->uiBtnCallBack(bar.get(), eng::ui::TOUCH_EVENT_MOVED);
    EXPECT_EQ(count(menu, "PayLayer"), 1);

    // The girl is there from the opening, so this call must add nothing. The loop counts every
    // child with her tag, as getChildByTag would return the first and hide a second.
    menu->addGirlGuide();
    int girls = 0;
    for (eng::Node* n : menu->getChildren()) girls += n->getTag() == TopMenu::kGuideGirlTag;
    EXPECT_EQ(girls, 1);
    menu->removeGirlGuide();
    // The second removal finds nobody and must simply do nothing. Adding her afterwards has to
    // work again, so the guard must depend on her being there and not on her having been added
    // once.
    menu->removeGirlGuide();
    EXPECT_EQ(menu->getChildByTag(TopMenu::kGuideGirlTag), nullptr);
    menu->addGirlGuide();
    EXPECT_NE(menu->getChildByTag(TopMenu::kGuideGirlTag), nullptr);
}

TEST_F(TopMenuTest, GuideSettingOffLeavesOutTheGirlAndTheHeadBarStillHides) {
    eng::UserDefault::getInstance()->setBoolForKey("open_guide", false);
    TopMenu* menu = open();
    EXPECT_EQ(menu->getChildByTag(TopMenu::kGuideGirlTag), nullptr);
    // There is no girl on this menu, so hiding the top has to cope with her absence and still hide
    // the bar.
    menu->setTopVisible(false);
    EXPECT_FALSE(menu->headBar->isVisible());
    menu->setTopVisible(true);
    EXPECT_TRUE(menu->headBar->isVisible());

    eng::UserDefault::getInstance()->setBoolForKey("open_guide", true);
    // The setting takes effect when the menu is built, so it needs a new opening. The girl then
    // stands at the right edge, at y = 816, and hides together with the head bar.
    menu = open();
    auto* girl = menu->getChildByTag(TopMenu::kGuideGirlTag);
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->getPosition(), Vec2(640, 1136 - 320));
    menu->setTopVisible(false);
    EXPECT_FALSE(girl->isVisible());
}

TEST_F(TopMenuTest, BarsStartCollapsedAndTheSwitchSlidesThemInAndOut) {
    TopMenu* menu = open();
    // Points into the menu's own array, so the same name can be used to read the positions again
    // after every slide.
    eng::Sprite* const* bars = menu->bars;
    // On the 640 by 1136 screen the long bottom bar waits at the right edge, x = 640, and the long
    // right bar below the bottom, y = -480. The short bars take their places at x = 370 and y =
    // 80.
    EXPECT_EQ(bars[TopMenu::LONG_BOTTOM]->getPosition(), Vec2(640, 20));
    EXPECT_EQ(bars[TopMenu::SHORT_BOTTOM]->getPosition(), Vec2(640 - 270, 20));
    EXPECT_EQ(bars[TopMenu::LONG_RIGHT]->getPosition(), Vec2(640 - 80, -480));
    EXPECT_EQ(bars[TopMenu::SHORT_RIGHT]->getPosition(), Vec2(640 - 80, 80));
    EXPECT_EQ(bars[TopMenu::SIDE_BAR]->getPosition(), Vec2(640 - 10, 193));
    for (eng::Sprite* bar : menu->bars) EXPECT_EQ(bar->getOpacity(), 168);
    EXPECT_FALSE(menu->collapseSwitch->isVisible());
    EXPECT_FALSE(menu->tapCatcher->isVisible());

    ASSERT_TRUE(driver.tap(menu->expandSwitch));
    settle();
    EXPECT_TRUE(menu->isExpanded());
    // The bottom bar has moved 530 to the left, to x = 110, and the right bar 560 up, from -480 to
    // 80. That is where the short right bar stands, so the short bars have to be hidden while the
    // long ones are out.
    EXPECT_EQ(bars[TopMenu::LONG_BOTTOM]->getPosition(), Vec2(640 - 530, 20));
    EXPECT_EQ(bars[TopMenu::LONG_RIGHT]->getPosition(), Vec2(640 - 80, -480 + 560));
    EXPECT_FALSE(bars[TopMenu::SHORT_BOTTOM]->isVisible());
    EXPECT_FALSE(bars[TopMenu::SHORT_RIGHT]->isVisible());
    EXPECT_TRUE(menu->collapseSwitch->isVisible());
    EXPECT_FALSE(menu->expandSwitch->isVisible());
    EXPECT_TRUE(menu->tapCatcher->isVisible());

    // A tap on the map away from any button goes to the tap-catcher: the bars collapse.
    driver.tapAt(Vec2(200, 600));
    settle();
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(bars[TopMenu::LONG_BOTTOM]->getPosition(), Vec2(640, 20));
    EXPECT_TRUE(bars[TopMenu::SHORT_BOTTOM]->isVisible());
    EXPECT_FALSE(menu->tapCatcher->isVisible());
    EXPECT_EQ(map()->getRing(), nullptr) << "the tap did not reach the map";
}

TEST_F(TopMenuTest, ShortcutOpensTheSideBarAndAnyOtherButtonClosesItInTheSameTap) {
    TopMenu* menu = open();
    tapItem(menu, TopMenu::kShortcutTag);
    settle();
    EXPECT_TRUE(menu->isSideBarOpen());
    EXPECT_TRUE(menu->tapCatcher->isVisible());
    // The open side bar stands at x = 100 and the closed one at 630, so a slide covers 530.
    // Tapping the shortcut again must bring it back exactly, or repeated taps would make it drift.
    EXPECT_EQ(menu->bars[TopMenu::SIDE_BAR]->getPosition(), Vec2(640 - 540, 193));
    tapItem(menu, TopMenu::kShortcutTag);
    settle();
    EXPECT_FALSE(menu->isSideBarOpen());
    EXPECT_FALSE(menu->tapCatcher->isVisible());
    EXPECT_EQ(menu->bars[TopMenu::SIDE_BAR]->getPosition(), Vec2(640 - 10, 193));

    tapItem(menu, TopMenu::kShortcutTag);
    settle();
    // One tap has two effects to check: the side bar slides back, and the hero screen opens. A
    // button that merely closed the bar would need a second tap and fail on the last line.
    tapItem(menu, 16);
    settle();
    EXPECT_FALSE(menu->isSideBarOpen());
    EXPECT_EQ(menu->bars[TopMenu::SIDE_BAR]->getPosition(), Vec2(640 - 10, 193));
    EXPECT_NE(childOfType(menu, "HeroTab"), nullptr);
}

TEST_F(TopMenuTest, ExpandingWithTheSideBarOpenClosesItAndLeavesTheCatcherHidden) {
    TopMenu* menu = open();
    tapItem(menu, TopMenu::kShortcutTag);
    settle();
    // Calls the switch's handler itself, with no sender, while the side bar is still open. This is
    // the one order in which the two states meet, and the menu must end up expanded with the side
    // bar closed.
    menu->callMenuSwitch(nullptr);
    settle();
    EXPECT_TRUE(menu->isExpanded());
    EXPECT_FALSE(menu->isSideBarOpen());
    // Expanding from the starting state shows the catcher. Here closing the side bar hides it, so
    // a tap on the map no longer collapses the bars and the collapse switch is the way back.
    EXPECT_FALSE(menu->tapCatcher->isVisible());
    EXPECT_EQ(menu->bars[TopMenu::SIDE_BAR]->getPosition(), Vec2(640 - 10, 193));
    // The expanded bars stay until the collapse switch.
    driver.tapAt(Vec2(200, 600));
    settle();
    EXPECT_TRUE(menu->isExpanded());
    ASSERT_TRUE(driver.tap(menu->collapseSwitch));
    settle();
    EXPECT_FALSE(menu->isExpanded());
}

TEST_F(TopMenuTest, AScreenOpenedWhileExpandedCollapsesTheBarsAndClosingShowsTheShortSet) {
    TopMenu* menu = open();
    ASSERT_TRUE(driver.tap(menu->expandSwitch));
    settle();
    // Item 1 is on a long bar, so the menu has to be expanded to reach it. Opening its screen must
    // end that state as well as hide the bars, or closing the screen would bring back the wrong
    // set.
    tapItem(menu, 1);
    settle();
    EXPECT_FALSE(menu->isExpanded());
    for (eng::Sprite* bar : menu->bars) EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(menu->corner->isVisible());
    EXPECT_FALSE(menu->switchMenu->isVisible());
    auto* rank = dynamic_cast<BaseLayer*>(childOfType(menu, "RankTab"));
    ASSERT_NE(rank, nullptr);
    // The rankings ask for their first page at once; its waiting overlay is not what this is about.
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(rank->closeButton));
    driver.advance(0.5);
    EXPECT_EQ(childOfType(menu, "RankTab"), nullptr);
    // Closing does not return to the expanded state the screen was opened from. The short bars are
    // back with the switch that expands them, and the long bottom bar is at its starting x = 640,
    // ready for the next slide.
    EXPECT_TRUE(menu->bars[TopMenu::SHORT_BOTTOM]->isVisible());
    EXPECT_TRUE(menu->bars[TopMenu::SHORT_RIGHT]->isVisible());
    EXPECT_TRUE(menu->switchMenu->isVisible());
    EXPECT_TRUE(menu->expandSwitch->isVisible());
    EXPECT_EQ(menu->bars[TopMenu::LONG_BOTTOM]->getPosition(), Vec2(640, 20));
}

TEST_F(TopMenuTest, HideButtonSlidesTheHeadBarAwayAndBack) {
    TopMenu* menu = open();
    auto* hide = dynamic_cast<eng::ui::Button*>(menu->headBar->getChildByTag(TopMenu::kHideButtonTag));
    ASSERT_NE(hide, nullptr);
    ASSERT_TRUE(driver.tapWidget(hide));
    settle();
    EXPECT_FALSE(menu->isHeadBarShown());
    // Moved 358 to the left, the bar still leaves its hide button within reach; the second tap
    // below depends on that. The button's picture tells the state: hide2 while the bar is away,
    // hide1 while it is shown.
    EXPECT_EQ(menu->headBar->getPosition(), Vec2(-358, 1136));
    EXPECT_EQ(hide->getNormalPicture().name, "new/menu/hide2.png");
    // The other states stay as they were.
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_FALSE(menu->isSideBarOpen());
    ASSERT_TRUE(driver.tapWidget(hide));
    settle();
    EXPECT_TRUE(menu->isHeadBarShown());
    EXPECT_EQ(menu->headBar->getPosition(), Vec2(0, 1136));
    EXPECT_EQ(hide->getNormalPicture().name, "new/menu/hide1.png");
}

TEST_F(TopMenuTest, FlagsSetBeforeTheMenuGlowFromTheStart) {
    UserInfo* u = UserInfo::getInstance();
    // Set before the menu exists, so the glows cannot come from a push and must be made from the
    // flags while the menu is built. The four flags belong to buttons 2001, 2002, 2003 and 2007 in
    // this order.
    u->hasNewMail = u->hasNewActivity = u->hasTaskDone = u->hasTeamInvite = true;
    TopMenu* menu = open();
    for (int tag : {2001, 2002, 2003, 2007}) EXPECT_TRUE(menu->hasGlow(tag)) << tag;
    EXPECT_TRUE(menu->headBar->getChildByTag(2007)->isVisible());
    // A finished task known at the opening also sets this flag, which stops the menu's task query.
    // Clearing the glow later does not take it back.
    EXPECT_TRUE(u->taskAwardKnown);
    // A second mark adds no second glow.
    menu->addAnimate2Button(2001);
    int glows = 0;
    // hasGlow only says whether there is a glow, so the children with the glow's tag are counted
    // one by one.
    for (eng::Node* n : menu->headBar->getChildByTag(2001)->getChildren()) glows += n->getTag() == TopMenu::kGlowTag;
    EXPECT_EQ(glows, 1);
}

TEST_F(TopMenuTest, OpeningTheirScreensClearsTheGlows) {
    UserInfo* u = UserInfo::getInstance();
    u->hasNewMail = u->hasNewActivity = u->hasTaskDone = u->hasTeamInvite = true;
    TopMenu* menu = open();
    // The player closes each screen before tapping the next button: an open screen keeps the taps.
    auto closeScreens = [&] {
        MyListener::getInstance()->removeWaitingLayer();
        // The screens are collected before any is closed, because closing changes the lists of
        // children being walked. The references keep each screen alive until the loop is done with
        // it. Both parents are searched, since some screens hang on the scene.
        std::vector<eng::RefPtr<BaseLayer>> open;
        for (eng::Node* parent : {static_cast<eng::Node*>(menu), static_cast<eng::Node*>(scene())})
            for (eng::Node* n : parent->getChildren())
                if (auto* screen = dynamic_cast<BaseLayer*>(n)) open.emplace_back(screen);
        for (const auto& screen : open) {
            ASSERT_NE(screen->closeButton, nullptr) << screen->getTypeName();
            ASSERT_TRUE(driver.tapWidget(screen->closeButton)) << screen->getTypeName();
        }
        driver.advance(0.5);
    };
    // Activity, tasks and invitation lose their glow and flag when the screen opens, so these are
    // checked before closeScreens. The invitation button disappears along with its glow.
    tapHead(menu, 2002);
    EXPECT_FALSE(menu->hasGlow(2002));
    EXPECT_FALSE(u->hasNewActivity);
    closeScreens();
    tapHead(menu, 2003);
    EXPECT_FALSE(menu->hasGlow(2003));
    EXPECT_FALSE(u->hasTaskDone);
    EXPECT_TRUE(u->taskAwardKnown) << "the task query stays stopped";
    closeScreens();
    tapHead(menu, 2007);
    EXPECT_FALSE(menu->hasGlow(2007));
    EXPECT_FALSE(u->hasTeamInvite);
    EXPECT_FALSE(menu->headBar->getChildByTag(2007)->isVisible());
    closeScreens();
    // Mail clears when its window goes.
    tapHead(menu, 2001);
    // The glow has to outlast the opening here. It and the flag go when the window is closed,
    // which is why the mail screen is closed by hand and checked on both sides of that.
    EXPECT_TRUE(menu->hasGlow(2001));
    auto* mail = dynamic_cast<BaseLayer*>(menu->getChildByTag(2001));
    ASSERT_NE(mail, nullptr);
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(mail->closeButton));
    driver.advance(0.5);
    EXPECT_FALSE(menu->hasGlow(2001));
    EXPECT_FALSE(u->hasNewMail);
    // Clearing a button without glow only clears the flag.
    u->hasNewMail = true;
    // The button has no glow left at this point, so the call must cope with that and still reset
    // the flag.
    menu->removeAnimateFromButton(2001);
    EXPECT_FALSE(u->hasNewMail);
}

TEST_F(TopMenuTest, NewMailPushLightsTheShownMenuAtOnce) {
    // Connected before the map opens, so that the push has a client to reach while the menu is
    // already on the stage.
    connect();
    open();
    auto p = sfs::SFSObject::newInstance();
    p->putUtfString("info", "NEW_MAIL");
    push("system.info", p);
    EXPECT_TRUE(mainMenu()->hasGlow(2001));
    EXPECT_TRUE(UserInfo::getInstance()->hasNewMail);
}

TEST_F(TopMenuTest, ResourceTextsShowShortenedValuesAndFollowChanges) {
    UserInfo* u = UserInfo::getInstance();
    // Values below ten thousand are shown in full; above that the label gives whole ten-thousands
    // without the rest. So 9999 stays as it is, and 123456 becomes 12 in the "num_wan" text.
    u->food = 9999;
    u->wood = 123456;
    u->gold = 250000000;
    TopMenu* menu = open();
    EXPECT_EQ(menu->getResourceLabel(RES_FOOD), "9999");
    EXPECT_EQ(menu->getResourceLabel(RES_WOOD), g_formatString(g_getText("num_wan"), {12}));
    EXPECT_EQ(menu->getResourceLabel(RES_GOLD), g_simplifyDigital(250000000));
    // One more makes 10000, the first value to be shortened, and the label changes to 1 in the
    // "num_wan" text without the menu being opened again.
    u->resGetOrConsume(RES_FOOD, 1);
    EXPECT_EQ(menu->getResourceLabel(RES_FOOD), g_formatString(g_getText("num_wan"), {1}));
    auto* food = dynamic_cast<eng::ui::Text*>(driver.find("resLabel910", menu));
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->getPosition(), Vec2(194, 86));
    EXPECT_EQ(food->getParent(), menu->headBar);
}

TEST_F(TopMenuTest, ButtonTablesMatchTheirBarsAndPositions) {
    TopMenu* menu = open();
    for (const TopMenu::BarButton& b : TopMenu::barButtons()) {
        SCOPED_TRACE(b.tag);
        // The search starts at the bar the table names, so a button placed on another bar is not
        // found even though its tag exists.
        auto* item = dynamic_cast<eng::MenuItem*>(driver.find("menu" + std::to_string(b.tag), menu->bars[b.bar]));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getTag(), b.tag);
        EXPECT_EQ(item->getPosition(), Vec2(b.x, b.y));
        // With this anchor the table's x and y are the lower left corner of a button and not its
        // centre.
        EXPECT_EQ(item->getAnchorPoint(), Vec2::ZERO);
    }
    for (const TopMenu::HeadButton& b : TopMenu::headButtons()) {
        auto* button = dynamic_cast<eng::ui::Button*>(menu->headBar->getChildByTag(b.tag));
        ASSERT_NE(button, nullptr) << b.tag;
        EXPECT_EQ(button->getPosition(), Vec2(b.x, b.y)) << b.tag;
        EXPECT_EQ(button->getNormalPicture().name, b.normal) << b.tag;
    }
    // Anchored at its upper left corner and placed at y = 1136, the bar hangs from the top of the
    // screen whatever its height.
    EXPECT_EQ(menu->headBar->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(menu->headBar->getPosition(), Vec2(0, 1136));
    auto* picture = dynamic_cast<eng::ui::Button*>(menu->headBar->getChildByTag(TopMenu::kPlayerPictureTag));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getNormalPicture().name, "new/pic/hero_head/small/h1.png");
    // A picture 150 wide must come out 75 wide, which is a scale of 0.5.
    EXPECT_FLOAT_EQ(picture->getScale() * 150, 75);
    auto* flag = dynamic_cast<eng::Sprite*>(menu->headBar->getChildByTag(TopMenu::kFlagTag));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/battle/country7.png");
}

TEST_F(TopMenuTest, AHeadNameFromTheServerOutsideTheSafeSetShowsTheDefaultHead) {
    // Put into the path as it is, this name would give new/pic/hero_head/small/../../secret.png,
    // that is new/pic/secret.png, outside the folder of heads. The menu must choose the default
    // picture and not build a path from it.
    UserInfo::getInstance()->image = "../../secret";
    TopMenu* menu = open();
    auto* picture = dynamic_cast<eng::ui::Button*>(menu->headBar->getChildByTag(TopMenu::kPlayerPictureTag));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getNormalPicture().name, "new/pic/hero_head/small/default.png");
}

} // namespace
