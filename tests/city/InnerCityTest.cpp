// The inner city as a player taps it: the ring at entry, building taps, the fief's manor, war and
// refusals, the corner buttons, and every ring's buttons for the kinds of city.
#include "tests/worldmap/WorldMapTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "battle/PvpBattle.h"
#include "city/FixWall.h"
#include "city/HeroTrain.h"
#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "login/LoginLayer2.h"
#include "manor/ManorLayer2.h"
#include "platform/engine/Platform.h"
#include "trade/AuctionTab.h"
#include "ui/PopBox.h"
#include "worldmap/CityInfoLayer.h"

using namespace worldmap_test;

namespace {

constexpr int kOwnCity = 20001;    // country 7's capital, the player's country
constexpr int kOtherCity = 21020;  // country 3
constexpr int kAlwaysOut = 20020;  // owned by country 7 in the fixture; moved to country 3 where it matters

// Drives the inner city with real taps on its buttons. It starts with the player's own capital
// selected and no connection; tests whose screens talk to the server call connect() themselves.
class InnerCityTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        g_currentSelectedCity.setId(kOwnCity);
    }

    // Building 0 is the default and opens no ring, so a plain enter() gives a city with nothing
    // open.
    InnerCity2* enter(int building = 0) {
        driver.runScene(InnerCity2::scene(building));
        driver.frame();
        return inner();
    }
    InnerCity2* inner() const { return dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag)); }
    // -1 covers both no ring and no inner city, because 0 is a valid building, the gate.
    int openRing() const {
        InnerCity2* city = inner();
        return city && city->getRing() ? city->getRing()->getBuilding() : -1;
    }
    // Scrolls the building into the middle of the window, as a player drags it there.
    void centre(InnerCity2* city, int n) {
        // Puts the building at x = 320, limited to the picture's edges. One at x = 100 would ask
        // for 220, which is cut to 0; one at x = 500 asks for -180. The clamp needs the picture to
        // be at least 640 wide.
        const float x = std::clamp(320.f - city->buildingPositions[static_cast<size_t>(n)].x,
                                   640.f - InnerCity2::kContentSide, 0.f);
        city->scrollView->setInnerContainerPosition(Vec2(x, 0));
    }
    // False when there is no inner city or no such button, so callers can assert on it. The
    // building is scrolled into view first, since a tap outside the window would hit nothing.
    bool tapBuilding(int n) {
        InnerCity2* city = inner();
        eng::ui::Button* b = city ? city->building(n) : nullptr;
        if (!b) return false;
        centre(city, n);
        return driver.tap(b);
    }
    bool tapRing(int tag) {
        InnerCity2* city = inner();
        SmallCityPopLayer* ring = city ? city->getRing() : nullptr;
        eng::ui::Button* b = ring ? ring->button(tag) : nullptr;
        if (!b) return false;
        // The ring sits at its building's position, so centring the building brings the ring's
        // buttons into the window too.
        centre(city, ring->getBuilding());
        return driver.tap(b);
    }
    // The building's ring, opened as the scene does at entry or, for the gate, by a tap.
    void enterRing(int building) {
        // Entering with 0 opens nothing, so the gate is the one building whose ring still needs a
        // tap.
        enter(building);
        if (building == InnerCity2::kGate) tapBuilding(building);
    }
    // The shown ring's buttons: tag to slot position.
    std::map<int, Vec2> ringButtons() const {
        // Keyed by tag, so the order in which the ring adds its buttons doesn't matter when maps
        // are compared. Empty when no ring is open.
        std::map<int, Vec2> out;
        if (InnerCity2* city = inner())
            if (SmallCityPopLayer* ring = city->getRing())
                for (eng::Node* n : ring->picture->getChildren()) out[n->getTag()] = n->getPosition();
        return out;
    }
    // Adds to the shared cache without clearing it; tests that loop over cases empty the list
    // first.
    void giveManor(int cityId) {
        auto manor = std::make_shared<Manor>();
        manor->id = 501;
        manor->city_id = cityId;
        manor->name = "Pine Hill";
        DataCacheManager::getInstance()->manorList.push_back(manor);
    }
    template <class T>
    T* onScene() const {
        // Searches the scene's direct children only and returns the first of the type, or null.
        for (eng::Node* n : scene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
};

// Covers all seven buildings, each on a fresh scene, and checks where the ring hangs as well as
// which one it is.
TEST_F(InnerCityTest, TheSceneOpensTheRingOfTheBuildingItWasAskedFor) {
    for (int building = 0; building <= 6; ++building) {
        SCOPED_TRACE(building);
        InnerCity2* city = enter(building);
        ASSERT_NE(city, nullptr);
        // The requested building is kept even for 0, where no ring appears, so this value alone
        // doesn't tell whether a ring is open.
        EXPECT_EQ(city->getOpenBuilding(), building);
        // 0 is the gate, yet opens nothing at entry.
        EXPECT_EQ(openRing(), building == 0 ? -1 : building);
        if (building != 0) {
            EXPECT_EQ(city->getRing()->getParent(), city->cityPicture);
            EXPECT_EQ(city->getRing()->getTag(), InnerCity2::kRingTag);
            EXPECT_EQ(city->getRing()->getLocalZOrder(), 100);
        }
        EXPECT_NE(scene()->getChildByTag(kTopMenuTag), nullptr);
        EXPECT_NE(scene()->getChildByTag(kTopLayerTag), nullptr);
    }
    // The view starts 96 px into the picture.
    EXPECT_FLOAT_EQ(inner()->scrollView->getInnerContainerPosition().x, -InnerCity2::kEnterShift);
}

TEST_F(InnerCityTest, TappingTheSameBuildingKeepsItsRingAndAnotherReplacesIt) {
    enter();
    ASSERT_TRUE(tapBuilding(InnerCity2::kMarket));
    SmallCityPopLayer* first = inner()->getRing();
    ASSERT_NE(first, nullptr);
    // Keeps the first ring alive after it is replaced; without it the later getParent() call could
    // read a destroyed object.
    eng::RefPtr<SmallCityPopLayer> keep(first);
    ASSERT_TRUE(tapBuilding(InnerCity2::kMarket));
    // Compares pointers and not building numbers, so closing the ring and opening an equal one
    // would fail.
    EXPECT_EQ(inner()->getRing(), first);
    ASSERT_TRUE(tapBuilding(InnerCity2::kBlacksmith));
    EXPECT_EQ(openRing(), InnerCity2::kBlacksmith);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(inner()->cityPicture->getChildrenCount(), 8u);  // seven buildings and one ring
}

// War is decided before the manor: with a war on, the player is refused whether or not there is a
// manor, and a ring that was open is closed.
TEST_F(InnerCityTest, TheFiefEntersTheManorOpensItsRingOrRefusesDuringAWar) {
    connect();
    struct Case {
        const char* name;
        bool manor, war;
        int ringBefore;
        int ringAfter;  // -1 none
        bool toManor, refused;
    };
    // The third case enters with the market's ring open and must end with none, which shows that
    // the refusal also clears another building's ring.
    const Case cases[] = {
        {"a manor, no war", true, false, -1, -1, true, false},
        {"no manor", false, false, -1, InnerCity2::kFief, false, false},
        {"war with the market's ring open", true, true, InnerCity2::kMarket, -1, false, true},
        {"war and no manor", false, true, -1, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one cache, so the manor given to an earlier case has to go before the
        // next one starts.
        DataCacheManager::getInstance()->manorList.clear();
        if (c.manor) giveManor(kOwnCity);
        city(kOwnCity)->war_flag = c.war ? 1 : 0;
        // Selected anew for each case, so that a visit to the manor scene in one case can't
        // influence the next.
        g_currentSelectedCity.setId(kOwnCity);
        // Turns "no ring" into building 0, the value that enters without opening one.
        enter(c.ringBefore == -1 ? 0 : c.ringBefore);
        ASSERT_TRUE(tapBuilding(InnerCity2::kFief));
        driver.frame();
        if (c.toManor) {
            auto* manor = dynamic_cast<ManorLayer2*>(scene()->getChildByTag(kManorTag));
            ASSERT_NE(manor, nullptr);
            EXPECT_EQ(manor->manorId, 501);
            EXPECT_FALSE(manor->guideMode);
            // The scene is now the manor, so the checks on the inner city's ring and pop-up don't
            // apply.
            continue;
        }
        ASSERT_NE(inner(), nullptr);
        EXPECT_EQ(openRing(), c.ringAfter);
        if (c.refused) {
            ASSERT_NE(popup(), nullptr);
            EXPECT_EQ(popup()->label->getString(), g_getText("enter_manor_err"));
            EXPECT_TRUE(popup()->isAutoClose);
        } else {
            EXPECT_EQ(popup(), nullptr);
        }
        // Removed by hand, so that the next case starts without a pop-up and doesn't count this
        // one as its own.
        if (popup()) popup()->removeFromParent();
    }
}

TEST_F(InnerCityTest, TheCornerButtonsLeaveForTheMapAndShowTheDetails) {
    enter();
    auto* info = dynamic_cast<eng::ui::Button*>(inner()->getChildByTag(InnerCity2::kCityInfoTag));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTitleText(), city(kOwnCity)->name + g_getText("city_info"));
    ASSERT_TRUE(driver.tap(info));
    CityInfoLayer* details = onScene<CityInfoLayer>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->cityId, kOwnCity);
    EXPECT_EQ(details->getLocalZOrder(), 107);
    // Taken away so that the next tap reaches the inner city's own button and not the details
    // lying over it.
    details->removeFromParent();

    eng::Node* toWorld = inner()->getChildByTag(InnerCity2::kToWorldTag);
    ASSERT_NE(toWorld, nullptr);
    // Lets the button be read after the tap even if the scene has already dropped it.
    eng::RefPtr<eng::Node> keep(toWorld);
    ASSERT_TRUE(driver.tap(toWorld));
    // Hidden at the tap, so a second tap during the scene change finds nothing to press.
    EXPECT_FALSE(toWorld->isVisible());
    driver.frame();
    EXPECT_NE(map(), nullptr);
}

// Two ways to have no usable city: nothing selected, and an id the city map doesn't hold. Both
// must fall back to the world map, even though a building was asked for.
TEST_F(InnerCityTest, WithoutACityTheCacheHoldsTheSceneIsTheWorldMap) {
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        g_currentSelectedCity.reset();
        if (selected) g_currentSelectedCity.setId(99999);  // not in the city map
        driver.runScene(InnerCity2::scene(4));
        driver.frame();
        EXPECT_EQ(inner(), nullptr);
        EXPECT_NE(map(), nullptr);
    }
}

// Compares the whole set of buttons, so an extra one fails as well as a missing one. Slots belong
// to the button and aren't closed up: without a manor 1022 is absent, yet 1025 stays in slot 4.
TEST_F(InnerCityTest, RingsShowTheirButtonsForTheCityAndThePlayer) {
    const auto& slot = g_circleButtonPositon;
    struct Case {
        const char* name;
        int cityId, owner;
        bool manor;
        int building;
        std::map<int, Vec2> buttons;
    };
    // The three gate cases belong together. The own gate shows five buttons, another country's
    // only 1000, and city 20020 keeps 1004 even when another country owns it.
    const Case cases[] = {
        {"own gate", kOwnCity, 7, false, 0,
         {{1001, slot[0]}, {1002, slot[2]}, {1004, slot[5]}, {1003, slot[3]}, {1000, slot[1]}}},
        {"other country's gate", kOtherCity, 3, false, 0, {{1000, slot[1]}}},
        {"city 20020's gate of another country", kAlwaysOut, 3, false, 0, {{1004, slot[5]}, {1000, slot[1]}}},
        {"recruit hall", kOtherCity, 3, false, 1, {{1006, slot[1]}, {1027, slot[0]}}},
        {"fief of another country", kOtherCity, 3, false, 2, {{1007, slot[1]}}},
        {"palace without a manor", kOwnCity, 7, false, 3, {{1012, slot[0]}, {1025, slot[4]}}},
        {"palace with a manor", kOwnCity, 7, true, 3, {{1012, slot[0]}, {1022, slot[1]}, {1025, slot[4]}}},
        {"military office", kOtherCity, 3, false, 4,
         {{1009, slot[0]}, {1008, slot[1]}, {1010, slot[2]}, {1011, slot[3]}, {1028, slot[4]}}},
        {"blacksmith", kOwnCity, 7, false, 5,
         {{1015, slot[0]}, {1014, slot[1]}, {1016, slot[2]}, {1024, slot[3]}, {1026, slot[4]}}},
        {"market", kOwnCity, 7, false, 6,
         {{1018, slot[0]}, {1017, slot[1]}, {1019, slot[2]}, {1020, slot[3]}, {1021, slot[4]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataCacheManager::getInstance()->manorList.clear();
        if (c.manor) giveManor(c.cityId);
        // Every case sets the owner itself, because the change stays in the shared city data, and
        // it does so before entering, when the ring picks its buttons.
        city(c.cityId)->owner_country = c.owner;
        g_currentSelectedCity.setId(c.cityId);
        enterRing(c.building);
        EXPECT_EQ(ringButtons(), c.buttons);
        SmallCityPopLayer* ring = inner()->getRing();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->picture->getPosition(), inner()->buildingPositions[static_cast<size_t>(c.building)]);
        EXPECT_EQ(ring->picture->getOpacity(), 100);
        for (const auto& b : c.buttons) {
            // Finds the button's row by tag to get its title key; a shown button without a row
            // fails the assertion below.
            const SmallCityPopLayer::Row* row = nullptr;
            for (const auto& r : SmallCityPopLayer::rows())
                if (r.tag == b.first) row = &r;
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(ring->button(b.first)->getTitleText(), g_getText(row->titleKey));
        }
    }
}

// The player does have a manor in this city, so the refusals rest on the country alone. The manor
// is also what makes button 1022 appear in the palace's ring.
TEST_F(InnerCityTest, ManorServicesRefuseOutsideTheOwnCountry) {
    giveManor(kOtherCity);
    city(kOtherCity)->owner_country = 3;
    g_currentSelectedCity.setId(kOtherCity);
    // Building to enter, then the ring button to tap; the expected text stands at the same index
    // in the next array.
    const std::pair<int, int> cases[] = {{2, 1007}, {3, 1012}, {3, 1022}};
    const char* texts[] = {"create_manor_err", "operation_limit", "operation_limit"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].second);
        enter(cases[i].first);
        // Counted before the tap, so that the later count of one more proves that no screen was
        // opened behind the pop-up.
        const size_t children = scene()->getChildrenCount();
        ASSERT_TRUE(tapRing(cases[i].second));
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(popup()->label->getString(), g_getText(texts[i]));
        EXPECT_TRUE(popup()->isAutoClose);
        EXPECT_EQ(scene()->getChildrenCount(), children + 1);  // the pop-up alone
        // A refusal leaves the ring open, unlike the fief's refusal in a war, which closes it.
        EXPECT_EQ(openRing(), cases[i].first);
    }
}

// Every row of the table, tapped in an own-country city where the player has a manor.
TEST_F(InnerCityTest, EveryRingButtonOpensItsScreenOrScene) {
    connect();
    // Together with the own country this makes every row's button visible, including 1022, which
    // needs a manor, and 1004, which needs the own gate or city 20020.
    giveManor(kAlwaysOut);
    g_currentSelectedCity.setId(kAlwaysOut);
    // Expected class by tag, compared by type name so that not every screen's header is needed
    // here.
    const std::map<int, std::string> screens = {
        {1001, "FixWall"},        {1002, "FixWall"},           {1003, "FixWall"},         {1000, "BeaconTower"},
        {1006, "RecuriHeroLayer"}, {1027, "ExchangeHero"},     {1007, "ManorCreate"},     {1012, "ManorPreview"},
        {1022, "ManorManager"},   {1025, "HeroTrain"},         {1015, "EQIdentifyLayer"}, {1014, "EQRebuildLayer"},
        {1016, "EQSthregthenLayer"}, {1024, "ResoveTab"},      {1026, "EQCompose"},       {1018, "ExchangeRes"},
        {1017, "ResBuy"},         {1019, "TransferFood"},      {1020, "GiveTab"},         {1021, "AuctionTab"},
    };
    // Tag to repair type. The two don't run in the same order: 1001 is type 2 and 1002 is type 1.
    const std::map<int, int> repairs = {{1001, 2}, {1002, 1}, {1003, 3}};
    // Tag to the battle's war type, for the four buttons of the military office that open the same
    // kind of scene.
    const std::map<int, int> modes = {{1009, 10}, {1008, 60}, {1010, 70}, {1011, 50}};
    std::set<int> walked;
    for (const SmallCityPopLayer::Row& row : SmallCityPopLayer::rows()) {
        SCOPED_TRACE(row.tag);
        walked.insert(row.tag);
        // Entered anew for every row, since the row before may have left for another scene or put
        // a screen over the ring.
        enterRing(row.building);
        ASSERT_TRUE(tapRing(row.tag));
        driver.frame();
        if (auto it = screens.find(row.tag); it != screens.end()) {
            eng::Node* opened = nullptr;
            for (eng::Node* n : scene()->getChildren())
                if (n->getTypeName() == it->second) opened = n;
            ASSERT_NE(opened, nullptr) << it->second;
            EXPECT_EQ(opened->getLocalZOrder(), 107);
            // HeroTrain, behind 1025, is the one screen here with a tag of its own, 127.
            EXPECT_EQ(opened->getTag(), row.tag == 1025 ? 127 : eng::Node::INVALID_TAG);
            // The gift window and the auction house draw above the top overlay.
            const std::map<int, float> above = {{1020, 1020.f}, {1021, 1021.f}};
            EXPECT_EQ(opened->getGlobalZOrder(), above.count(row.tag) ? above.at(row.tag) : 0.f);
            if (auto r = repairs.find(row.tag); r != repairs.end())
                EXPECT_EQ(dynamic_cast<FixWall*>(opened)->repairType, r->second);
            // The ring stays under the screen.
            EXPECT_EQ(openRing(), row.building);
        } else if (auto m = modes.find(row.tag); m != modes.end()) {
            PvpBattle* battle = onScene<PvpBattle>();
            ASSERT_NE(battle, nullptr);
            EXPECT_EQ(battle->warType, m->second);
        } else if (row.tag == 1028) {
            auto* battle = dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag));
            ASSERT_NE(battle, nullptr);
            EXPECT_EQ(battle->battleType, 20);
        } else {
            // Whatever no map names must be 1004, so a row added to the table without an
            // expectation here fails.
            EXPECT_EQ(row.tag, 1004);
            EXPECT_NE(dynamic_cast<CityOutLayer*>(scene()->getChildByTag(kCityOutTag)), nullptr);
        }
        // Clears a waiting overlay that the opened screen may have left, which could otherwise
        // take the next row's taps.
        MyListener::getInstance()->removeWaitingLayer();
    }
    // The set drops repeated tags, so equal sizes mean that each row has its own.
    EXPECT_EQ(walked.size(), SmallCityPopLayer::rows().size());  // no tag twice
}

}  // namespace

namespace {

TEST_F(InnerCityTest, ADragScrollsThePictureWithinItsEdges) {
    InnerCity2* city = enter();
    ASSERT_NE(city, nullptr);
    const Vec2 start = city->scrollView->getInnerContainerPosition();
    // The finger moves 250 px to the left, which pulls the picture left and lowers the container's
    // x.
    driver.drag(Vec2(250, 700), Vec2(0, 700), 10);  // clear of the buildings and the menu
    // Lets any movement after the release come to rest, so that the limit is checked on the final
    // position.
    driver.advance(1.0);
    const Vec2 moved = city->scrollView->getInnerContainerPosition();
    EXPECT_LT(moved.x, start.x);
    // The lower limit is the picture's right edge at the window's right edge; resting exactly
    // there is allowed.
    EXPECT_GE(moved.x, 640.f - InnerCity2::kContentSide);
}

// Each scene starts its own track as it enters, looping, only while the music switch is on.
TEST_F(InnerCityTest, TheMapAndTheCityStartTheirOwnMusicOnlyWhileItIsOn) {
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* music;
    };
    const Case cases[] = {
        {"world map", [this] { openMap(); }, "new/music/world.mp3"},
        {"inner city", [this] { enter(); }, "new/music/cityin.mp3"},
    };
    auto* audio = eng::SimpleAudioEngine::getInstance();
    for (const Case& c : cases)
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
            // Forgets the previous run's track, so that an "off" run can't find the music that the
            // "on" run before it started.
            audio->resetState();
            // Set before the scene opens, because the scene looks at the switch as it enters.
            gIsMusicOn = on;
            c.open();
            EXPECT_EQ(audio->getCurrentMusic(), on ? c.music : "");
            EXPECT_EQ(audio->isBackgroundMusicPlaying(), on);
            EXPECT_EQ(audio->isMusicLooping(), on);
        }
    // The switch is a global, so it is turned on again for the tests that run after this one.
    gIsMusicOn = true;
}

}  // namespace
