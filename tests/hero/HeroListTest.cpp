// The hero tab window and its hero list, driven as a player would on the world map and in the
// main scene against the loopback game server: the row of each status, the withdrawal (and its
// guide report through the dispatcher), the revive, marching out, the city button's routes, the
// remembered tab and the guide code.
#include "tests/worldmap/WorldMapTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <climits>

#include "battle/CityBattle.h"
#include "city/InnerCity2.h"
#include "core/Formulas.h"
#include "hero/CaptureList.h"
#include "hero/HeroInfoTab.h"
#include "hero/HeroList.h"
#include "hero/HeroTab.h"
#include "march/HeroToBattleTab.h"
#include "platform/engine/Menu.h"
#include "platform/engine/UserDefault.h"
#include "ui/ClippingGuide.h"

namespace {

using namespace worldmap_test;

constexpr int kLuo = 20020;   // owned by the player's country (7)
constexpr int kYe = 21020;    // owner 3
constexpr int kYuan = 37025;  // owner 8, far east

class HeroListTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        // The last tab is stored outside the window and would carry over from an earlier test, so
        // it is cleared to make the window open on tab 1, the hero list.
        eng::UserDefault::getInstance()->deleteValueForKey("hero_tab_idx");
        for (int s : {10, 20, 30, 40, 50}) picture("new/public/hero_status_" + std::to_string(s) + ".png", 60, 60);
    }
    // Puts a hero straight into the client's cache, with no server involved. The tests add their
    // heroes before opening the window, and the order of adding is the order of the rows. A city
    // or target of 0 stands for none.
    static HeroPtr addHero(int id, int status, int city = 0, int target = 0, int time = 0) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->swordman_id = 1;
        h->name = "hero" + std::to_string(id);
        h->image = "h1";
        h->status = status;
        h->city_id = city;
        h->target_city = target;
        h->status_time = time;
        DataCacheManager::getInstance()->heroList.push_back(h);
        return h;
    }
    // The window as the main menu's hero button opens it.
    HeroTab* openFromMenu() {
        TopMenu* menu = mainMenu();
        auto item = eng::RefPtr<eng::MenuItem>(eng::MenuItem::create());
        // The menu handler tells its buttons apart by tag, so a bare item with tag 16 is enough to
        // act as the hero button.
        item->setTag(16);
        menu->callTopMenuDate(item.get());
        driver.frame();
        return window();
    }
    // Goes round the menu because the guide code is an argument of create.
    HeroTab* openWithGuide(const std::string& code) {
        HeroTab* tab = HeroTab::create(code);
        mainMenu()->addChild(tab, 20);
        driver.frame();
        return tab;
    }
    HeroTab* window() const {
        TopMenu* menu = mainMenu();
        // There may be no menu when the scene has just changed, and a missing menu counts as a
        // closed window.
        if (!menu) return nullptr;
        for (eng::Node* n : menu->getChildren())
            if (auto* t = dynamic_cast<HeroTab*>(n)) return t;
        return nullptr;
    }
    static HeroList* list(HeroTab* tab) {
        for (eng::Node* n : tab->contentLayer->getChildren())
            if (auto* l = dynamic_cast<HeroList*>(n)) return l;
        return nullptr;
    }
    static eng::ui::Widget* row(HeroList* l, int i) { return l->listView->getItem(i); }
    template <class T>
    static T* in(eng::ui::Widget* row, const char* name) {
        return eng::ui::seekWidgetByName<T>(row, name);
    }
    static std::string textIn(eng::ui::Widget* r, const char* name) {
        auto* t = in<eng::ui::Text>(r, name);
        return t ? t->getString() : "?";
    }
    // An ASSERT inside a helper ends only the helper. The test goes on after a failed tap and
    // reports further failures of its own.
    void tapOperate(HeroList* l, int i) { ASSERT_TRUE(driver.tapWidget(in<eng::ui::Button>(row(l, i), "btnOperate"))); }
    void tapCity(HeroList* l, int i) {
        auto* b = in<eng::ui::Button>(row(l, i), "btnCity");
        ASSERT_NE(b, nullptr);
        // Calls the handler directly instead of tapping the screen, so it also reaches the buttons
        // of idle and dead heroes, which are hidden.
        l->btnCityTouchEvent(b, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
};

TEST_F(HeroListTest, EveryStatusShowsItsButtonCityAndTimes) {
    const int when = 1700000000;
    // All five heroes get the same city, target and time, so the table shows what each status
    // picks out of them. Status 20 and 40 name the city they are in, 30 names its target with a
    // prefix, and only 30 and 50 show the time.
    struct Case {
        int status;
        bool operate;
        int operateTag;
        const char* operateKey;
        int cityTag;
        std::string cityTitle;
        bool times;
        bool arrives, relives;  // which caption names the times
    } cases[] = {
        {10, false, 0, "", 0, "", false, false, false},
        {20, true, 4, "hero_chuzheng", kLuo, "Luo", false, false, false},
        {30, true, 2, "hero_chetui", kYe, g_getText("chinese_to") + "Ye", true, true, false},
        {40, false, 0, "", kLuo, "Luo", false, false, false},
        {50, true, 3, "hero_fuhuo", 0, "", true, false, true},
    };
    int id = 1;
    // Ids run from 1 to 5 in row order, which is why row i must carry the tag i + 1.
    for (const Case& c : cases) addHero(id++, c.status, kLuo, kYe, when);
    openMap();
    HeroList* l = list(openFromMenu());
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->listView->getItemsCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.status);
        eng::ui::Widget* r = row(l, i);
        EXPECT_EQ(r->getTag(), i + 1);
        // The row's tag is the hero's id but the name label's tag is the row's index, so the two
        // must not be used for one another.
        EXPECT_EQ(in<eng::ui::Text>(r, "txtHeroName")->getTag(), i);
        // The template's own state picture stays hidden, and a separate child with the status
        // picture tag is drawn instead.
        EXPECT_FALSE(in<eng::ui::Widget>(r, "imgState")->isVisible());
        ASSERT_NE(r->getChildByTag(HeroList::kStatusPictureTag), nullptr);
        auto* operate = in<eng::ui::Button>(r, "btnOperate");
        EXPECT_EQ(operate->isVisible(), c.operate);
        if (c.operate) {
            EXPECT_EQ(operate->getTag(), c.operateTag);
            EXPECT_EQ(operate->getTitleText(), g_getText(c.operateKey));
        }
        auto* city = in<eng::ui::Button>(r, "btnCity");
        EXPECT_EQ(city->getTag(), c.cityTag);
        EXPECT_EQ(city->getTitleText(), c.cityTitle);
        EXPECT_EQ(city->isVisible(), !c.cityTitle.empty());
        // The expected text comes from the same date function, so the check does not depend on a
        // time zone written into the test.
        EXPECT_EQ(textIn(r, "txtTime"), c.times ? g_dateToString(when, "%Y-%m-%d") : "");
        EXPECT_EQ(textIn(r, "txtTime1"), c.times ? g_dateToString(when, "%H:%M:%S") : "");
        EXPECT_EQ(in<eng::ui::Widget>(r, "lblArrive")->isVisible(), c.arrives);
        EXPECT_EQ(in<eng::ui::Widget>(r, "lblRelive")->isVisible(), c.relives);
    }
    // An idle or dead hero's city button does nothing.
    eng::Scene* before = scene();
    // Rows 0 and 4 have status 10 and 50, whose city buttons carry the tag 0, meaning no city to
    // go to.
    tapCity(l, 0);
    tapCity(l, 4);
    EXPECT_EQ(scene(), before);
    EXPECT_NE(window(), nullptr);
}

TEST_F(HeroListTest, NoHeroesLeaveAnEmptyList) {
    openMap();
    HeroList* l = list(openFromMenu());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->listView->getItemsCount(), 0);
}

TEST_F(HeroListTest, WithdrawTurnsTheRowToStationed) {
    connect();
    answer("user_swordman.cancel_battle", nullptr);
    // A first hero who is not marching keeps row index and hero id apart: row 1 is hero 2, and 2
    // is what the request must carry.
    addHero(1, 20, kLuo);
    addHero(2, 30, kLuo, kYe, 1700000000);
    openMap();
    HeroList* l = list(openFromMenu());
    EXPECT_TRUE(in<eng::ui::Widget>(row(l, 1), "lblArrive")->isVisible());
    tapOperate(l, 1);
    ASSERT_TRUE(roundTrip("user_swordman.cancel_battle"));
    EXPECT_EQ(requests("user_swordman.cancel_battle")[0]->getInt("sw_id"), 2);
    EXPECT_EQ(popupText(), g_getText("chetui_success"));
    EXPECT_EQ(DataCacheManager::getInstance()->getHeroById(2)->status, 20);
    eng::ui::Widget* r = row(l, 1);
    EXPECT_EQ(in<eng::ui::Button>(r, "btnOperate")->getTitleText(), g_getText("hero_chuzheng"));
    // The hero is stationed again in the city he set out from, so the title goes from the target,
    // Ye, back to Luo.
    EXPECT_EQ(in<eng::ui::Button>(r, "btnCity")->getTitleText(), "Luo");
    EXPECT_EQ(textIn(r, "txtTime"), "");
    EXPECT_FALSE(in<eng::ui::Widget>(r, "lblArrive")->isVisible());
    // No guide code is set in this test, so the withdrawal must not send a guide report.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
}

TEST_F(HeroListTest, WithdrawAtTheGuideStepReportsAndTheReportReplyReachesTheList) {
    connect();
    answer("user_swordman.cancel_battle", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "BDBG"); });
    // Set before the window opens, because the list looks at the code when it is built to decide
    // on its overlay.
    UserInfo::getInstance()->fresh_code = "BDCZ";
    addHero(2, 30, kLuo, kYe, 1700000000);
    openMap();
    HeroList* l = list(openFromMenu());
    ASSERT_NE(l, nullptr);
    // The list's overlay leads to the first row's withdraw button.
    ClippingGuide* g = dynamic_cast<ClippingGuide*>(l->getChildByTag(HeroList::kGuideTag));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 2);
    auto step = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
    step->setTag(2);
    // The callback goes by the tag of the button it is given. Tag 2 runs the withdraw step and
    // removes the overlay at once, before any reply has come.
    l->clipCallBack(step.get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(l->getChildByTag(HeroList::kGuideTag), nullptr);
    eng::Scene* mapScene = scene();
    // Keeps the old scene alive after it is replaced, so a new scene cannot get the same address
    // and the later comparison means something.
    eng::RefPtr<eng::Scene> keep(mapScene);
    ASSERT_TRUE(roundTrip("user_swordman.cancel_battle"));
    // The report leaves inside the withdrawal's reply; its own reply comes after.
    ASSERT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code != "BDCZ"; }));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "BDCZ");
    driver.frame();
    // The report's reply found its handler in the slot: the code moved on and the map opened anew.
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "BDBG");
    EXPECT_NE(scene(), mapScene);
    EXPECT_NE(map(), nullptr);
}

TEST_F(HeroListTest, ReviveAsksWithTheHintAndChargesGoldOrSilver) {
    struct Case {
        const char* needName;
        // What the server says the revive cost; the two fields after it are the balances expected
        // afterwards. With INT_MIN the sum is 100 + 2147483648, more than an int can hold, so the
        // gold has to stop at INT_MAX.
        int price;
        int gold;
        int silver;
    } cases[] = {{"goldCoin", 30, 100 - 30, 500}, {"silverCoin", 30, 100, 500 - 30},
                 {"goldCoin", INT_MIN, INT_MAX, 500}};  // a price past the range gives back up to the end
    connect();
    answer("user_swordman.relive_hero_inquiry",
           [](sfs::SFSObjectPtr& p) { p->putUtfString("hint", "Pay 30 to revive <b>now</b>?"); });
    addHero(1, 50, 0, 0, 1700000000);
    openMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needName);
        const std::string name = c.needName;
        const int price = c.price;
        // Name and price are captured by value, and the answer is registered anew in each round,
        // so every case gets its own price.
        answer("user_swordman.revive", [name, price](sfs::SFSObjectPtr& p) {
            p->putUtfString("need_name", name);
            p->putInt("need_num", price);
        });
        // The round before left the hero at status 10, which has no revive button.
        DataCacheManager::getInstance()->getHeroById(1)->status = 50;
        UserInfo* u = UserInfo::getInstance();
        u->gold = 100;
        u->silver = 500;
        HeroList* l = list(openFromMenu());
        // The request log grows over the rounds, so the count before the tap is also the index of
        // the new inquiry. Inquiry and revive are sent once per round each, so the same number
        // serves for both.
        const size_t asked = requests("user_swordman.relive_hero_inquiry").size();
        tapOperate(l, 0);
        ASSERT_TRUE(roundTrip("user_swordman.relive_hero_inquiry", asked + 1));
        EXPECT_EQ(requests("user_swordman.relive_hero_inquiry")[asked]->getInt("id"), 1);
        ASSERT_TRUE(warnBox());
        // The markup in the hint must appear letter for letter, not be read as formatting.
        EXPECT_EQ(warnBox()->label->getString(), "Pay 30 to revive <b>now</b>?");
        driver.advance(0.3);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip("user_swordman.revive", asked + 1));
        EXPECT_EQ(u->gold, c.gold);
        EXPECT_EQ(u->silver, c.silver);
        // The cache and the open row both change without the window being reopened: status 10 has
        // no operation, so the button disappears.
        EXPECT_EQ(DataCacheManager::getInstance()->getHeroById(1)->status, 10);
        EXPECT_FALSE(in<eng::ui::Button>(row(l, 0), "btnOperate")->isVisible());
        EXPECT_EQ(popupText(), g_getText("hero_fuhuo_success"));
        window()->removeFromParent();
        driver.advance(3);
    }
}

TEST_F(HeroListTest, ReviveInquiryWithAMessageShowsItAndAsksNothing) {
    connect();
    answer("user_swordman.relive_hero_inquiry", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "not yet"); });
    addHero(1, 50);
    openMap();
    tapOperate(list(openFromMenu()), 0);
    ASSERT_TRUE(roundTrip("user_swordman.relive_hero_inquiry"));
    EXPECT_EQ(popupText(), "not yet");
    // A reply with a message instead of a hint ends the matter: there is no question to confirm,
    // so no revive can be sent.
    EXPECT_FALSE(warnBox());
}

TEST_F(HeroListTest, MarchOutOpensTheMarchDialogOnlyOnTheWorldMap) {
    addHero(7, 20, kLuo);
    // In the main scene without a world map: a tip, nothing opens.
    runMainScene();
    HeroTab* tab = openFromMenu();
    tapOperate(list(tab), 0);
    EXPECT_EQ(popupText(), g_getText("relocate_tip"));
    // The march dialog would be a child of the scene with tag 110, not of the menu or the hero
    // window.
    EXPECT_EQ(scene()->getChildByTag(110), nullptr);
    EXPECT_EQ(window(), tab);
    driver.advance(3);

    openMap();
    tab = openFromMenu();
    tapOperate(list(tab), 0);
    auto* march = dynamic_cast<HeroToBattleTab*>(scene()->getChildByTag(110));
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->getLocalZOrder(), 110);
    // The hero window takes a moment to go, so time has to pass before its absence is checked.
    driver.advance(1);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(HeroListTest, CityButtonGoesToTheCityByWhereThePlayerIs) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    addHero(1, 20, kLuo);
    addHero(2, 40, kYe);
    addHero(3, 30, kLuo, kYuan);
    // On the world map the map centres the city and the window closes.
    WorldMap2* m = openMap();
    HeroList* l = list(openFromMenu());
    tapCity(l, 2);
    const Vec2 expected = m->getMapGroup()->getPosition();
    // Moves the map away to Luo and then to Yuan by hand. Ending at the recorded position shows
    // that the tap had centred Yuan.
    m->setContentOffsetByCity(city(kLuo).get());
    m->setContentOffsetByCity(city(kYuan).get());
    EXPECT_EQ(m->getMapGroup()->getPosition(), expected);
    driver.advance(1);
    EXPECT_EQ(window(), nullptr);

    // Seen from the main scene, a city at war leads to its battle, a quiet one to its inside, and
    // a marching hero to the world map.
    struct Case {
        int row;
        bool war;
        const char* expectedLayer;
    } cases[] = {{1, true, "CityBattle"}, {0, false, "InnerCity2"}, {2, false, "WorldMap2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedLayer);
        // The flags live in the shared cache, so all are cleared first and only the case's own
        // city can be at war.
        for (auto& entry : DataCacheManager::getInstance()->cityMap) entry.second->war_flag = 0;
        city(kYe)->war_flag = c.war ? 1 : 0;
        g_mapLastOffset = Vec2::ZERO;
        runMainScene();
        tapCity(list(openFromMenu()), c.row);
        driver.frame();
        bool found = false;
        for (eng::Node* n : scene()->getChildren()) found = found || n->getTypeName() == c.expectedLayer;
        EXPECT_TRUE(found);
        // The map case is checked by its saved offset, worked out for column 37 and row 25, and
        // the other two by the city that became the selected one.
        if (c.row == 2) {
            // The far city is clamped to the map's last column.
            EXPECT_EQ(g_mapLastOffset, Vec2(-80.f * 37 + win.width / 2, -80.f * 25 + win.height / 2));
        } else {
            EXPECT_EQ(g_currentSelectedCity.id(), c.war ? kYe : kLuo);
        }
    }
}

TEST_F(HeroListTest, MapOffsetClampsTheCityToTheMapsInside) {
    const eng::Size win(640, 1136);
    // Columns are held within 4 to 37 and rows within 6 to 34. City (0, 0) counts as (4, 6),
    // giving -320 + 320 = 0 and -480 + 568 = 88. City (40, 40) counts as (37, 34), giving -2640
    // and -2152.
    const struct {
        int x, y, cx, cy;
    } cases[] = {{0, 0, 4, 6}, {4, 6, 4, 6}, {20, 20, 20, 20}, {37, 34, 37, 34}, {40, 40, 37, 34}};
    for (const auto& c : cases)
        EXPECT_EQ(HeroList::mapOffsetFor(c.x, c.y, win), Vec2(-80.f * c.cx + 320, -80.f * c.cy + 568));
}

TEST_F(HeroListTest, WindowReopensOnItsLastTabAndAGuideCodeHidesTheCaptiveTabs) {
    addHero(1, 20, kLuo);
    openMap();
    HeroTab* tab = openFromMenu();
    EXPECT_EQ(tab->currentTab, 1);
    ASSERT_NE(list(tab), nullptr);
    ASSERT_TRUE(driver.tapWidget(tab->tabButton3));
    EXPECT_EQ(tab->currentTab, 3);
    auto* captives = dynamic_cast<CaptureList*>(tab->contentLayer->getChildren().at(0));
    ASSERT_NE(captives, nullptr);
    EXPECT_EQ(captives->kind, 3);
    tab->closeWindow();
    driver.advance(1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("hero_tab_idx", 1), 3);

    tab = openFromMenu();
    MyListener::getInstance()->removeWaitingLayer();  // no game server here to answer the captive list
    EXPECT_EQ(tab->currentTab, 3);
    EXPECT_TRUE(tab->tabButton3->isSelected());
    // Tapping the shown tab builds its page anew.
    eng::RefPtr<eng::Node> before(tab->contentLayer->getChildren().at(0));
    // The old page is still referenced here, so the new page cannot have its address and the
    // comparison below is sound.
    ASSERT_TRUE(driver.tapWidget(tab->tabButton3));
    EXPECT_NE(tab->contentLayer->getChildren().at(0), before.get());
    tab->removeFromParent();

    HeroTab* guided = openWithGuide("BDWT");
    // The stored tab is still 3 at this point, so this shows that a guide code overrides it.
    EXPECT_EQ(guided->currentTab, 1);
    EXPECT_FALSE(guided->tabButton2->isVisible());
    EXPECT_FALSE(guided->tabButton3->isVisible());
    EXPECT_TRUE(guided->tabButton4->isVisible());
    EXPECT_NE(list(guided), nullptr);
}

TEST_F(HeroListTest, GuideOverlaysOfTheWindowAndTheList) {
    addHero(1, 20, kLuo);
    openMap();
    struct Case {
        const char* code;
        bool windowGuide;
        int listStep;  // 0: none
    } cases[] = {{"ZMWJ", true, 0}, {"JZJZ", true, 0}, {"CKBZ", false, 6}, {"BDWT", false, 6}, {"BDCZ", false, 2},
                 {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Window and list choose their overlays while being built, so the code has to be set
        // before the window opens.
        UserInfo::getInstance()->fresh_code = c.code;
        HeroTab* tab = openFromMenu();
        auto* g = dynamic_cast<ClippingGuide*>(tab->getChildByTag(HeroTab::kGuideTag));
        EXPECT_EQ(g != nullptr, c.windowGuide);
        HeroList* l = list(tab);
        auto* lg = dynamic_cast<ClippingGuide*>(l->getChildByTag(HeroList::kGuideTag));
        EXPECT_EQ(lg ? lg->step : 0, c.listStep);
        // Each hole on what it names: the troops tab, the first hero's row, or that row's operate button.
        if (g) EXPECT_TRUE(testsupport::holeOn(g, tab->getTabButton(2)));
        if (lg) {
            eng::ui::Widget* first = l->listView->getItem(0);
            ASSERT_NE(first, nullptr);
            // Step 6 points at the whole row, step 2 at the operate button inside it.
            EXPECT_TRUE(testsupport::holeOn(lg, lg->step == 6 ? first : eng::ui::seekWidgetByName(first, "btnOperate")));
        }
        if (g) {
            auto step = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
            step->setTag(2);
            tab->clipCallBack(step.get(), eng::ui::TOUCH_EVENT_ENDED);
            EXPECT_EQ(tab->getChildByTag(HeroTab::kGuideTag), nullptr);
            EXPECT_EQ(tab->currentTab, 2);
        }
        tab->removeFromParent();
        // The window's guide step has moved to tab 2 and that may be stored. The next round needs
        // tab 1 again, or list(tab) would find no hero list.
        eng::UserDefault::getInstance()->deleteValueForKey("hero_tab_idx");
    }
    // Step 6 opens the first hero's information window and closes the list's window.
    UserInfo::getInstance()->fresh_code = "CKBZ";
    HeroTab* tab = openFromMenu();
    auto step = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
    step->setTag(6);
    list(tab)->clipCallBack(step.get(), eng::ui::TOUCH_EVENT_ENDED);
    // The information window hangs on the menu, not on the hero window, so it stays when the hero
    // window closes.
    auto* info = dynamic_cast<HeroInfoTab*>(mainMenu()->getChildByTag(kHeroWindowTag));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->heroId, 1);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
    driver.advance(1);
    EXPECT_EQ(window(), nullptr);
}

}  // namespace
