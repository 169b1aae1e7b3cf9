// The manor list opened from the main menu: one row per cached manor in cache order with its queue,
// recruits and troops, the automatic-build times that come and go while it is open, the manor and
// city buttons on and off the world map and at war, manors or cities the cache no longer holds,
// and the first-manor hint of the guide.
#include "WorldMapTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include "battle/CityBattle.h"
#include "city/InnerCity2.h"
#include "core/PlayerRecords.h"
#include "manor/ManorLayer2.h"
#include "ui/ClippingGuide.h"
#include "worldmap/ManorList.h"

using namespace worldmap_test;

namespace {

// Tests the manor list by filling the shared manor cache first and opening the list afterwards, so
// the rows show the cache as it stood at opening. Taps go through the driver or straight into the
// list's touch handler, and the outcome is read from the scene, the popup text and the selected
// city. The cache, server time, guide code and selected city are globals, so a case that needs
// other values sets them before it acts. Later changes to the cache or the server time stand for
// things that happen while the list is open.
constexpr int kNow = 1700000000;

class ManorListTest : public WorldMapTest {
protected:
    // The base fixture goes first, then the server time is pinned so that build times can be
    // written as offsets from it. The guide code is emptied because some codes make the list put a
    // guide over itself.
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        g_serverTime_sec = kNow;
        UserInfo::getInstance()->fresh_code.clear();
        connect();
    }
    // Recruits and troops are derived from the id, so manor 7 has 70 and 700 and a row filled from
    // another manor shows up at once. A propId of 0 leaves the manor without a property set here.
    // The returned pointer shares the object with the cache, so a test can still set fields such
    // as auto_build_end before opening the list.
    ManorPtr addManor(int id, int cityId, const std::string& name, int queue = 0, int propId = 0) {
        auto m = std::make_shared<Manor>();
        m->id = id;
        m->city_id = cityId;
        m->name = name;
        m->queue = queue;
        m->recruit = id * 10;
        m->troops = id * 100;
        if (propId) {
            m->prop = std::make_shared<PropertyUsed>();
            m->prop->prop_id = propId;
        }
        DataCacheManager::getInstance()->manorList.push_back(m);
        return m;
    }
    // The list over the world map (or over a bare main scene), as the main menu opens it.
    ManorList* open(bool onWorldMap = true) {
        // The comma operator opens the map before the menu is asked for; without that order there
        // would be no map scene to take the menu from.
        TopMenu* menu = onWorldMap ? (openMap(), mainMenu()) : runMainScene();
        ManorList* list = ManorList::create();
        menu->addChild(list, 20);
        driver.frame();
        return list;
    }
    // The index is the place in the list, counted from 0, and not the manor id, which the row
    // holds as its tag.
    static eng::ui::Widget* row(ManorList* l, int i) { return l->listView->getItem(i); }
    // Gives null when the row has no widget of that name or when it is not a text.
    static eng::ui::Text* text(eng::ui::Widget* row, const char* name) {
        return dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, name));
    }
    static eng::ui::Button* button(eng::ui::Widget* row, const char* name) {
        return dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(row, name));
    }
    // Null means that the list shows no hint, which the guide test relies on for its unhinted
    // cases.
    static ClippingGuide* guideOn(ManorList* l) {
        return dynamic_cast<ClippingGuide*>(l->getChildByTag(ManorList::kGuideTag));
    }
};

TEST_F(ManorListTest, EachCachedManorGetsARowInCacheOrder) {
    struct Case {
        int id, city;
        const char* name;
        int queue, prop;
        const char* cityName;
        const char* queueText;
    };
    // The ids 7, 3, 5 are deliberately out of order: a list sorted by id would fail. The figure
    // before the slash is the manor's queue, while the one after it changes with the property: 5
    // with none, 13 with property 30 and 7 with property 40.
    const Case cases[] = {
        {7, 21020, "Ye manor", 2, 0, "Ye", "2/5"},
        {3, 20020, "Luo manor", 1, 30, "Luo", "1/13"},
        {5, 22002, "Nan manor", 0, 40, "Nan", "0/7"},
    };
    for (const Case& c : cases) addManor(c.id, c.city, c.name, c.queue, c.prop);
    ManorList* list = open();
    ASSERT_EQ(g_shownRows(list->listView), 3);
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        eng::ui::Widget* r = row(list, i);
        // The row carries the same manor id as its button, which is why the manor touch handler
        // can be given either of them.
        EXPECT_EQ(r->getTag(), c.id);
        EXPECT_EQ(button(r, "btnManor")->getTitleText(), c.name);
        EXPECT_EQ(button(r, "btnManor")->getTag(), c.id);
        EXPECT_EQ(button(r, "btnCity")->getTitleText(), c.cityName);
        EXPECT_EQ(button(r, "btnCity")->getTag(), c.city);
        EXPECT_EQ(text(r, "txtQueue")->getString(), c.queueText);
        EXPECT_EQ(text(r, "txtRecruit")->getString(), std::to_string(c.id * 10));
        EXPECT_EQ(text(r, "txtTroops")->getString(), std::to_string(c.id * 100));
        EXPECT_FALSE(text(r, "txtAutoTxt")->isVisible());
        EXPECT_FALSE(text(r, "txtAutoEnd")->isVisible());
    }
    EXPECT_NE(list->closeButton, nullptr);
}

TEST_F(ManorListTest, AManorInACityTheCacheLacksIsLeftOutAndNoManorsLeaveTheListEmpty) {
    addManor(1, 99099, "Lost");
    addManor(2, 20020, "Kept");
    ManorList* list = open();
    ASSERT_EQ(g_shownRows(list->listView), 1);
    // The skipped manor leaves no gap: the second manor of the cache becomes row 0.
    EXPECT_EQ(row(list, 0)->getTag(), 2);

    DataCacheManager::getInstance()->manorList.clear();
    ManorList* empty = open();
    EXPECT_EQ(g_shownRows(empty->listView), 0);
    driver.advance(1.1);  // the timer has nothing to do
    EXPECT_EQ(g_shownRows(empty->listView), 0);
}

TEST_F(ManorListTest, AutomaticBuildTimesCountDownAndGoWhenTheBuildEnds) {
    // The four manors cover a build about to end, no build (0), an end already 5 seconds past and
    // one a full hour away.
    addManor(1, 20020, "A")->auto_build_end = kNow + 2;
    addManor(2, 21020, "B")->auto_build_end = 0;
    addManor(3, 22002, "C")->auto_build_end = kNow - 5;
    addManor(4, 20001, "D")->auto_build_end = kNow + 3600;
    ManorList* list = open();
    // Advancing the driver runs the list's timer but leaves the server time at kNow, so the first
    // row still reads 00:00:02 after 1.05 seconds and the fourth 01:00:00.
    driver.advance(1.05);
    struct Case {
        int row;
        bool shown;
        const char* left;
    };
    for (const Case& c : {Case{0, true, "00:00:02"}, Case{1, false, ""}, Case{2, false, ""}, Case{3, true, "01:00:00"}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(text(row(list, c.row), "txtAutoTxt")->isVisible(), c.shown);
        EXPECT_EQ(text(row(list, c.row), "txtAutoEnd")->isVisible(), c.shown);
        if (c.shown) EXPECT_EQ(text(row(list, c.row), "txtAutoEnd")->getString(), c.left);
    }
    // The first build ends; the fourth manor leaves the cache while the list is open.
    g_serverTime_sec = kNow + 2;
    DataCacheManager::getInstance()->destoryManor(4);
    driver.advance(1.0);
    // Row 0 now has exactly 0 seconds left, which counts as ended. Row 3 is still in the list
    // although its manor is gone, so the timer must cope with a failed lookup and hide the labels.
    for (int r : {0, 3}) {
        EXPECT_FALSE(text(row(list, r), "txtAutoTxt")->isVisible()) << r;
        EXPECT_FALSE(text(row(list, r), "txtAutoEnd")->isVisible()) << r;
    }
}

TEST_F(ManorListTest, ManorAndCityButtonsOnAndOffTheWorldMapAndAtWar) {
    enum class Tap { MANOR, ROW, CITY };
    enum class Then { MANOR, WAR_POPUP, CENTRED, INNER_CITY, CITY_BATTLE };
    struct Case {
        const char* name;
        bool onWorldMap, atWar;
        Tap tap;
        Then then;
    };
    // War blocks entering a manor. For the city button it matters only away from the world map,
    // where the city battle opens in place of the inner city; on the map the view is centred
    // either way.
    const Case cases[] = {
        {"manor button", true, false, Tap::MANOR, Then::MANOR},
        {"the row itself", false, false, Tap::ROW, Then::MANOR},
        {"manor at war", true, true, Tap::MANOR, Then::WAR_POPUP},
        {"city on the map", true, false, Tap::CITY, Then::CENTRED},
        {"city on the map at war", true, true, Tap::CITY, Then::CENTRED},
        {"city elsewhere", false, false, Tap::CITY, Then::INNER_CITY},
        {"city elsewhere at war", false, true, Tap::CITY, Then::CITY_BATTLE},
    };
    // The taps below go to the second row, so a handler that took the first manor by mistake would
    // end in manor 11 and city 20020.
    addManor(11, 20020, "Home");
    addManor(12, 22002, "Far");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each case, peace included, because the city object lives on in the cache and
        // would keep the flag of the case before.
        city(22002)->war_flag = c.atWar ? 1 : 0;
        // City 20001 belongs to neither manor, so both a change to 22002 and the absence of a
        // change can be told apart.
        g_currentSelectedCity.setId(20001);
        // Takes away the popup left by the war case before the next list opens; the first case may
        // have no scene yet.
        if (scene() && popup()) popup()->removeFromParent();
        ManorList* list = open(c.onWorldMap);
        // Some taps close the list, and this reference keeps the object alive so that onStage can
        // still be asked about it.
        eng::RefPtr<ManorList> keep(list);
        eng::ui::Widget* far = row(list, 1);
        switch (c.tap) {
        case Tap::MANOR: ASSERT_TRUE(driver.tapWidget(button(far, "btnManor"))); break;
        // Hands the handler the row itself as sender, which works through the row's tag.
        case Tap::ROW: list->btnManorEndTouchEvent(far, eng::ui::TOUCH_EVENT_ENDED); break;
        case Tap::CITY: ASSERT_TRUE(driver.tapWidget(button(far, "btnCity"))); break;
        }
        driver.frame();
        switch (c.then) {
        case Then::MANOR: {
            auto* manor = dynamic_cast<ManorLayer2*>(scene()->getChildByTag(kManorTag));
            ASSERT_NE(manor, nullptr);
            EXPECT_EQ(manor->manorId, 12);
            EXPECT_TRUE(g_currentSelectedCity.is(22002));
            break;
        }
        case Then::WAR_POPUP:
            EXPECT_EQ(popupText(), g_getText("enter_manor_err"));
            EXPECT_TRUE(onStage(list));
            EXPECT_TRUE(g_currentSelectedCity.is(20001));
            break;
        case Then::CENTRED: {
            // Gives the list time to leave and the map time to reach its final offset before
            // either is checked.
            driver.advance(0.6);
            EXPECT_FALSE(onStage(list));
            ASSERT_NE(map(), nullptr);
            // City 22002 lies at x 22, y 2, since an id is x * 1000 + y. The next check rules out
            // the offset of 20020, the other manor's city.
            EXPECT_EQ(g_mapLastOffset, g_mapCentringOffset(22, 2, eng::Director::getInstance()->getWinSize()));
            EXPECT_NE(g_mapLastOffset, g_mapCentringOffset(20, 20, eng::Director::getInstance()->getWinSize()));
            EXPECT_TRUE(g_currentSelectedCity.is(20001));
            break;
        }
        case Then::INNER_CITY:
            EXPECT_NE(dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag)), nullptr);
            EXPECT_TRUE(g_currentSelectedCity.is(22002));
            break;
        case Then::CITY_BATTLE:
            EXPECT_NE(dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag)), nullptr);
            EXPECT_TRUE(g_currentSelectedCity.is(22002));
            break;
        }
        // The listener is a single shared instance, so its waiting layer is cleared before the
        // next case starts.
        MyListener::getInstance()->removeWaitingLayer();
    }
}

TEST_F(ManorListTest, TapsOnAManorOrCityTheCacheNoLongerHoldsDoNothing) {
    addManor(11, 22002, "Far");
    ManorList* list = open(false);
    eng::ui::Widget* r = row(list, 0);
    // The city goes only after the list is open, because a manor whose city is missing at opening
    // gets no row to tap.
    DataCacheManager::getInstance()->cityMap.erase(22002);
    ASSERT_TRUE(driver.tapWidget(button(r, "btnCity")));
    // Here the manor is still cached and only its city is missing; the direct call further down
    // covers the missing manor.
    ASSERT_TRUE(driver.tapWidget(button(r, "btnManor")));
    DataCacheManager::getInstance()->manorList.clear();
    list->btnManorEndTouchEvent(r, eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_TRUE(onStage(list));
    EXPECT_EQ(scene()->getChildByTag(kManorTag), nullptr);
    EXPECT_EQ(scene()->getChildByTag(kInnerCityTag), nullptr);
}

TEST_F(ManorListTest, GuideStepsPointAtTheFirstManorAndItsTapEntersIt) {
    struct Case {
        const char* code;
        bool manors, hinted;
    };
    // Three codes give a hint and CKBZ and the empty code do not. The last case repeats a hinting
    // code with no manors, where there is no first row to point at.
    const Case cases[] = {{"ZMXB", true, true}, {"BDBZ", true, true}, {"JZJZ", true, true},
                          {"CKBZ", true, false}, {"", true, false},   {"JZJZ", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.manors ? "" : " without manors"));
        auto& manors = DataCacheManager::getInstance()->manorList;
        manors.clear();
        if (c.manors) {
            addManor(21, 21020, "First");
            addManor(22, 20020, "Second");
        }
        UserInfo::getInstance()->fresh_code = c.code;
        ManorList* list = open(false);
        ClippingGuide* hint = guideOn(list);
        EXPECT_EQ(hint != nullptr, c.hinted);
        if (hint) {
            EXPECT_EQ(hint->step, ManorList::kGuideStep);
            EXPECT_EQ(hint->getLocalZOrder(), 500);
            EXPECT_FALSE(hint->girlMode);
        }
        list->removeFromParent();
    }
    // The last case above left the cache empty, so the two manors are added again.
    addManor(21, 21020, "First");
    addManor(22, 20020, "Second");
    UserInfo::getInstance()->fresh_code = "JZJZ";
    ManorList* list = open(false);
    ASSERT_NE(guideOn(list), nullptr);
    // The hole lies on the first manor's button, and the skip button leaves the close button clear.
    ASSERT_NE(list->listView->getItem(0), nullptr);
    EXPECT_TRUE(testsupport::holeOn(guideOn(list), eng::ui::seekWidgetByName(list->listView->getItem(0), "btnManor")));
    eng::Node* skip = guideOn(list)->getChildByName("guideSkip");
    ASSERT_NE(skip, nullptr);
    ASSERT_NE(list->closeButton, nullptr);
    EXPECT_FALSE(testsupport::windowBox(*skip).intersectsRect(testsupport::windowBox(*list->closeButton)));
    // Taps the guide's own point instead of the button, which shows that the guide lets the touch
    // through to the manor beneath: manor 21, the first row.
    driver.tapAt(guideOn(list)->guidePoint);
    driver.frame();
    auto* manor = dynamic_cast<ManorLayer2*>(scene()->getChildByTag(kManorTag));
    ASSERT_NE(manor, nullptr);
    EXPECT_EQ(manor->manorId, 21);
    EXPECT_TRUE(g_currentSelectedCity.is(21020));
}

} // namespace
