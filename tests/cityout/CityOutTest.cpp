// The map outside a city, driven as a player does against the loopback game server: the unit list,
// taps against drags, the move mode, the "city.action" pushes, the corner buttons and the guide.
#include "tests/cityout/CityOutTestSupport.h"

#include <climits>

#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "core/Hero.h"
#include "login/LoginLayer2.h"
#include "march/FightSupply.h"
#include "platform/base/Log.h"
#include "platform/engine/Platform.h"
#include "ui/ClippingGuide.h"

namespace {

using namespace cityout_test;

// A cell number is row * 25 + column, so cell 52 is row 2, column 2. The test takes the point of
// each of the 625 cells back through g_cityOutCellAt() and expects the same number.
TEST(CityOutTapInversion, EveryCellPointFallsBackIntoItsCell) {
    const TagBattleField f = cityOutField();
    for (int cell = 0; cell < 625; ++cell) {
        const Vec2 c = g_cityOutCellAt(f, CityBaseLayer::getPointByPos(f, cell));
        EXPECT_EQ(static_cast<int>(c.y) * 25 + static_cast<int>(c.x), cell) << cell;
    }
    // Along one height, 240 points to the right add two columns and two rows, since the grid lies
    // at a slant. Later tests tap (311, 903) for cell 52 and (10, 903) for a place outside the
    // grid.
    const struct {
        Vec2 point;
        int column, row;
    } cases[] = {{{311, 903}, 2, 2}, {{71, 903}, 0, 0}, {{10, 903}, -1, 0}};
    for (const auto& c : cases) {
        const Vec2 got = g_cityOutCellAt(f, c.point);
        // The cast cuts towards zero, so a column of -0.5 would read as 0 and pass for a cell on
        // the grid. Expecting -1 makes sure the function itself returns -1 or less.
        EXPECT_EQ(static_cast<int>(got.x), c.column) << c.point.x;
        EXPECT_EQ(static_cast<int>(got.y), c.row) << c.point.x;
    }
}

TEST_F(CityOutTest, SetUpAsksForTheListOnceAndShowsGatesMarkerAndCorners) {
    open(kForeign, 3, {});
    const auto asked = requests("city.sw_list_out");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->getInt("city_id"), kForeign);
    // Two more seconds must not bring a second request for the list.
    driver.advance(2);
    EXPECT_EQ(requests("city.sw_list_out").size(), 1u);
    CityOutLayer* o = out();
    ASSERT_NE(o->selectedMarker, nullptr);
    EXPECT_FALSE(o->selectedMarker->isVisible());
    // The marker hangs on the map node, so it scrolls along with the map, while the two corner
    // buttons are children of the layer itself.
    EXPECT_EQ(o->selectedMarker->getParent(), o->mapNode);
    EXPECT_NE(o->getChildByTag(CityOutLayer::kToCityTag), nullptr);
    EXPECT_NE(o->getChildByTag(CityOutLayer::kToWorldTag), nullptr);
    EXPECT_EQ(o->scrollView->getContainer()->getContentSize(), eng::Size(3000, 1800));
    EXPECT_NE(scene()->getChildByTag(kTopMenuTag), nullptr);
    EXPECT_NE(scene()->getChildByTag(kTopLayerTag), nullptr);
}

// Checks which records become units, how units that share a cell are stacked, and that a later
// list adds to the map without replacing what is there.
TEST_F(CityOutTest, UnitListAddsUsableRecordsOwnOnTopOfTheirCell) {
    const struct {
        const char* what;
        // Each string is one list, with "!" between its records. The third case mixes two good
        // records with a short one, one whose id is not a number, and two with cells 625 and -1,
        // outside the range 0 to 624.
        std::vector<std::string> lists;
        std::vector<int> ids;
    } cases[] = {
        {"no lines", {}, {}},
        {"empty lists skipped", {"", rec(1, "Ann", 10), ""}, {1}},
        {"unusable records skipped",
         {rec(2, "Ann", 10) + "!2,short,3!x3,H,3,0,Ann,10,1,5,1!4,H,3,0,Ann,625,1,5,1!5,H,3,0,Ann,-1,1,5,1!" +
          rec(6, "Bob", 11)},
         {2, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(kForeign, 3, c.lists);
        std::vector<int> ids;
        // unitArrays holds the units grouped by cell, so the ids come out cell by cell: unit 2 on
        // cell 10 before unit 6 on cell 11.
        for (auto& e : out()->unitArrays)
            for (auto& u : e.second) ids.push_back(u->id);
        EXPECT_EQ(ids, c.ids);
    }

    // Three on one cell: the own unit shows whatever the times say.
    open(kForeign, 3, {rec(7, "Ann", 52, 3, 900) + "!" + rec(8, "Me", 52, 7, 100) + "!" + rec(9, "Bob", 52, 3, 500)});
    // The last in the list is on top. Units 9 and 7 follow their times, 500 before 900, while the
    // own unit 8 comes last although its time of 100 is the lowest.
    EXPECT_EQ(idsOn(52), (std::vector<int>{9, 7, 8}));
    Unit* top = out()->getTopUnitByPosition(52);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id, 8);
    // Of the units on one cell just the top one is visible; the covered ones stay in the list with
    // their nodes hidden.
    EXPECT_TRUE(top->node->isVisible());
    EXPECT_FALSE(out()->getUnitById(7)->node->isVisible());
    // The tag is the hero id times ten plus the country: 8 * 10 + 7 = 87.
    EXPECT_EQ(top->node->getTag(), 87);
    EXPECT_EQ(out()->getTopUnitByPosition(53), nullptr);
    EXPECT_EQ(out()->getUnitById(99), nullptr);

    // A second list only adds.
    eng::VariantMap reply{{"cmd", "city.sw_list_out"},
                          {"params", eng::VariantMap{{"lines", 1}, {"list0", rec(10, "Ann", 60)}}}};
    // The callback takes a hand-made reply here and returns true for its own command; the last
    // line shows it leaves another command alone.
    EXPECT_TRUE(out()->heroListServerCallback(&reply));
    EXPECT_NE(out()->getUnitById(7), nullptr);
    EXPECT_NE(out()->getUnitById(10), nullptr);
    eng::VariantMap other{{"cmd", "city.sw_move"}, {"params", eng::VariantMap{}}};
    EXPECT_FALSE(out()->heroListServerCallback(&other));
}

TEST_F(CityOutTest, ListWithAMessageShowsItAndAddsNothing) {
    // The scene is started by hand because this reply holds a message, and the answer must be in
    // place before the layer asks for the list.
    if (!server) connect();
    answer("city.sw_list_out", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "busy");
        p->putInt("lines", 1);
        p->putUtfString("list0", rec(1, "Ann", 10));
    });
    city(kForeign)->owner_country = 3;
    g_currentSelectedCity.setId(kForeign);
    driver.runScene(CityOutLayer::createScene());
    driver.frame();
    ASSERT_TRUE(roundTrip("city.sw_list_out"));
    EXPECT_EQ(popupText(), "busy");
    // The reply also holds a usable record, so an empty map proves that the message stops the
    // reading of the list.
    EXPECT_TRUE(out()->unitArrays.empty());
}

// A "lines" count far past the keys the reply holds reads the lines that are there, at once.
TEST_F(CityOutTest, ALinesCountPastTheRepliesKeysReadsTheLinesThere) {
    if (!server) connect();
    answer("city.sw_list_out", [](sfs::SFSObjectPtr& p) {
        // A loop that trusted this count would run about two billion times. The reply holds one
        // list, which must still be read.
        p->putInt("lines", INT_MAX);
        p->putUtfString("list0", rec(1, "Ann", 10));
    });
    city(kForeign)->owner_country = 3;
    g_currentSelectedCity.setId(kForeign);
    // Starts before the scene runs, so that it catches the line logged when the list arrives.
    eng::LogCapture log;
    driver.runScene(CityOutLayer::createScene());
    driver.frame();
    ASSERT_TRUE(roundTrip("city.sw_list_out"));
    ASSERT_NE(out(), nullptr);
    EXPECT_NE(out()->getUnitById(1), nullptr);
    // The two keys are "lines" and "list0"; the log names both the claimed count and what the
    // reply holds.
    EXPECT_TRUE(log.contains("city.sw_list_out: 2147483647 lines in a reply of 2 keys"));
}

TEST_F(CityOutTest, TapSelectsDragScrollsEvenFromAUnit) {
    // Cell 26 is row 1, column 1.
    open(kForeign, 3, {rec(1, "Ann", 26)});
    answer("city.sw_info", nullptr);
    CityOutLayer* o = out();
    Unit* unit = o->getUnitById(1);

    // A tap on the ground: the touched cell, nothing selected.
    tapMap(Vec2(311, 903));
    // touchedCell holds the column in x and the row in y, so this is cell 52.
    EXPECT_EQ(o->touchedCell, Vec2(2, 2));
    EXPECT_EQ(o->selectedUnit, nullptr);

    // A tap on the unit selects it and shows the marker.
    driver.tapAt(unitCentre(unit));
    EXPECT_EQ(o->selectedUnit, unit);
    EXPECT_TRUE(o->selectedMarker->isVisible());
    ASSERT_TRUE(roundTrip("city.sw_info"));

    // The ground again, clear of the unit's menu: the selection goes.
    const Vec2 ground(320, o->touchPoint.y > 568 ? 350 : 850);
    driver.tapAt(ground);
    EXPECT_EQ(o->selectedUnit, nullptr);
    EXPECT_FALSE(o->selectedMarker->isVisible());

    const struct {
        const char* what;
        // Applied to x and y alike, so a step of 5 moves the touch about 7.1 points and a step of
        // 6 about 8.5. The limit between a tap and a drag lies between the two.
        float step;
        bool onUnit;
        bool drag;
    } cases[] = {
        {"5 points a step on the ground is a tap", 5, false, false},
        {"6 points a step on the ground is a drag", 6, false, true},
        {"5 points a step on a unit is a tap", 5, true, false},
        {"6 points a step on a unit drags the map", 6, true, true},
    };
    o->btnCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    if (o->menuLayer) o->menuLayer->removeFromParent();
    o->menuLayer = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a selection and with a plain layer in the menu's place, so what
        // follows can only come from its own touch.
        o->selectedUnit = nullptr;
        auto* menu = eng::Layer::create();
        o->addChild(menu, CityOutLayer::kMenuTag, CityOutLayer::kMenuTag);
        o->menuLayer = menu;
        const Vec2 before = o->scrollView->getContentOffset();
        // The unit's place is worked out anew for each case because an earlier drag has scrolled
        // the map, whereas the ground point is fixed in the window.
        moveTouch(c.onUnit ? unitCentre(unit) : ground, Vec2(-c.step, -c.step), 1);
        EXPECT_EQ(o->isDragging, c.drag);
        // A drag removes the menu and leaves nothing with its tag. After a tap a child with the
        // tag remains, be it the plain layer or a menu that took its place.
        EXPECT_EQ(o->getChildByTag(CityOutLayer::kMenuTag) == nullptr, c.drag);
        EXPECT_EQ(o->selectedUnit == unit, c.onUnit && !c.drag);
        if (c.drag) EXPECT_NE(o->scrollView->getContentOffset(), before);
        // This is the second info request of the test; the first came from the tap before the
        // table.
        if (c.onUnit && !c.drag) ASSERT_TRUE(roundTrip("city.sw_info", 2));
        if (!c.drag && o->menuLayer) {
            // Removing the node does not clear the layer's pointer to it, so the two are reset
            // together.
            o->menuLayer->removeFromParent();
            o->menuLayer = nullptr;
        }
        // Gives the map time to stop moving, so the next case compares offsets from a state of
        // rest.
        driver.advance(2);
    }
    // A longer drag from the unit scrolls the map by about as much.
    const Vec2 before = o->scrollView->getContentOffset();
    moveTouch(unitCentre(unit), Vec2(-20, -10), 5);
    driver.advance(2);
    // Five steps of 20 points make 100 to the left. The check asks for more than 50, which leaves
    // room for the part of the touch spent before it counts as a drag.
    EXPECT_LT(o->scrollView->getContentOffset().x, before.x - 50);
    EXPECT_EQ(o->selectedUnit, nullptr);
}

}  // namespace

namespace {

TEST_F(CityOutTest, MoveModeSendsOneMoveAndAnyMovePushEndsIt) {
    open(kForeign, 3, {rec(1, "Me", 26, 7) + "!" + rec(2, "Ann", 160)});
    CityOutLayer* o = out();
    Unit* mine = o->getUnitById(1);
    driver.tapAt(unitCentre(mine));
    ASSERT_EQ(o->selectedUnit, mine);
    o->isMoving = true;  // the unit menu's move button

    tapMap(CityBaseLayer::getPointByPos(o->battleField, 26) + Vec2(2, 2));  // its own cell
    tapMap(Vec2(10, 903));                                                    // outside the grid
    driver.frame();
    // Neither the unit's own cell nor a point outside the grid is a valid target: nothing is sent,
    // and the mode and the selection stay for another try.
    EXPECT_TRUE(requests("city.sw_move").empty());
    EXPECT_TRUE(o->isMoving);
    EXPECT_EQ(o->selectedUnit, mine);

    answer("city.sw_move", nullptr);
    tapMap(Vec2(311, 903));  // cell 52
    ASSERT_TRUE(pumpUntil([&] { return requests("city.sw_move").size() == 1; }));
    auto sent = requests("city.sw_move")[0];
    EXPECT_EQ(sent->getInt("cs_id"), 1);
    EXPECT_EQ(sent->getInt("pos"), 52);
    // Sending clears the selection but keeps the mode and the marker until the server speaks. In
    // this state the next tap neither sends a second move nor selects anything.
    EXPECT_EQ(o->selectedUnit, nullptr);
    EXPECT_TRUE(o->isMoving);
    EXPECT_TRUE(o->selectedMarker->isVisible());
    tapMap(Vec2(400, 500));
    driver.advance(0.5);
    EXPECT_EQ(requests("city.sw_move").size(), 1u);

    // The push of another unit's move ends the mode too.
    pushAction("move", "2,161");
    EXPECT_FALSE(o->isMoving);
    EXPECT_FALSE(o->selectedMarker->isVisible());
    EXPECT_EQ(o->getUnitById(2)->cell, 161);
    EXPECT_EQ(o->getUnitById(2)->node->getPosition(), o->getUnitById(2)->getPoint());
    // The unit must leave the list of its old cell as well as join the new one, or later taps on
    // cell 160 would still find it.
    EXPECT_EQ(idsOn(160), std::vector<int>{});
    EXPECT_EQ(idsOn(161), std::vector<int>{2});
    // The player's own unit has not moved: its new cell comes with a push about that unit, not
    // with the request.
    EXPECT_EQ(o->getUnitById(1)->cell, 26);
}

TEST_F(CityOutTest, RefusedMoveShowsTheMessageAndEndsMoveMode) {
    open(kForeign, 3, {rec(1, "Me", 26, 7)});
    CityOutLayer* o = out();
    driver.tapAt(unitCentre(o->getUnitById(1)));
    o->isMoving = true;
    answer("city.sw_move", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no road"); });
    tapMap(Vec2(311, 903));
    // Waits for the popup instead of the request, since the request is recorded before the reply
    // has had its effect.
    ASSERT_TRUE(pumpUntil([&] { return !popupText().empty(); }));
    EXPECT_EQ(popupText(), "no road");
    EXPECT_FALSE(o->isMoving);
    EXPECT_FALSE(o->selectedMarker->isVisible());
    EXPECT_EQ(o->getUnitById(1)->cell, 26);
}

// In each case the selected unit 1 lies on top of unit 2 when it is taken away or changed. The
// test then checks the map, the selection, the unit beneath it and the cached hero.
TEST_F(CityOutTest, PushesKeepMapSelectionAndCacheInStep) {
    const struct {
        const char* what;
        const char* type;
        const char* action;
        bool ownHero;
        bool cacheCleared;
    } cases[] = {
        {"own hero home", "sub", "", true, true},
        {"own hero to a battle", "sub", "to_battle", true, false},
        {"another player's unit", "sub", "", false, false},
        {"changed", "change", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache outlives the scene, so a hero from the case before has to go first.
        DataCacheManager::getInstance()->heroList.clear();
        open(kForeign, 3, {rec(1, c.ownHero ? "Me" : "Ann", 26, c.ownHero ? 7 : 3, 200) + "!" + rec(2, "Bob", 26)});
        CityOutLayer* o = out();
        HeroPtr hero = c.ownHero ? ownHero(1) : nullptr;
        if (hero) hero->map_point = 26;
        driver.tapAt(unitCentre(o->getUnitById(1)));
        ASSERT_EQ(o->selectedUnit, o->getUnitById(1));
        const std::string value = std::string(c.type) == "change" ? rec(1, "Me", 30, 7) : "1";
        pushAction(c.type, value, c.action);
        EXPECT_EQ(o->selectedUnit, nullptr);
        if (std::string(c.type) == "change") {
            ASSERT_NE(o->getUnitById(1), nullptr);
            EXPECT_EQ(o->getUnitById(1)->cell, 30);
            // Unit 1 has moved on to cell 30, so unit 2, hidden until now, becomes the top of cell
            // 26 and must be shown.
            EXPECT_EQ(idsOn(26), std::vector<int>{2});
            EXPECT_TRUE(o->getUnitById(2)->node->isVisible());
        } else {
            EXPECT_EQ(o->getUnitById(1), nullptr);
            // The node is looked up by its tag, 17 for the own unit and 13 for the other, to make
            // sure the picture is gone along with the entry in the list.
            EXPECT_EQ(o->mapNode->getChildByTag(1 * 10 + (c.ownHero ? 7 : 3)), nullptr);
            EXPECT_TRUE(o->getUnitById(2)->node->isVisible());
        }
        if (hero) {
            // Just the plain "sub" resets the hero: status 10 and zeros. A unit that leaves with
            // "to_battle" keeps its hero's values. After the "change" the unit is on cell 30, yet
            // the cached map_point is still 26.
            EXPECT_EQ(hero->status, c.cacheCleared ? 10 : 3);
            EXPECT_EQ(hero->soilder_num, c.cacheCleared ? 0 : 300);
            EXPECT_EQ(hero->soilder_type, c.cacheCleared ? 0 : 2);
            EXPECT_EQ(hero->city_id, c.cacheCleared ? 0 : kForeign);
            EXPECT_EQ(hero->map_point, c.cacheCleared ? 0 : 26);
            EXPECT_EQ(hero->mandated, !c.cacheCleared);
        }
    }
}

TEST_F(CityOutTest, AddPushAndPushesAboutUnknownOrShortUnitsChangeNothing) {
    open(kForeign, 3, {rec(1, "Ann", 26)});
    CityOutLayer* o = out();
    pushAction("add", rec(5, "Bob", 40));
    ASSERT_NE(o->getUnitById(5), nullptr);
    EXPECT_EQ(o->getUnitById(5)->cell, 40);
    // The pushes name an unknown unit, lack a field, give cell 625 just past the last one, are
    // empty or have an unknown type. They run one after another on the same map, so unit 1 has to
    // survive them all.
    for (const auto& p : std::vector<std::pair<const char*, std::string>>{
             {"sub", "77"}, {"move", "77,3"}, {"change", rec(77, "Bob", 3)}, {"move", "1"}, {"move", "1,625"},
             {"change", "1,short"}, {"add", "9,short"}, {"sub", ""}, {"other", "1"}}) {
        SCOPED_TRACE(std::string(p.first) + " " + p.second);
        pushAction(p.first, p.second);
        ASSERT_NE(o->getUnitById(1), nullptr);
        EXPECT_EQ(o->getUnitById(1)->cell, 26);
        EXPECT_EQ(o->getUnitById(77), nullptr);
        EXPECT_EQ(o->getUnitById(9), nullptr);
    }
    eng::VariantMap other{{"cmd", "city.sw_list_out"}, {"params", eng::VariantMap{}}};
    // Both handlers return false for a command that is not theirs.
    EXPECT_FALSE(o->cityActionServerCallback(&other));
    EXPECT_FALSE(o->moveActionServerCallback(&other));
}

TEST_F(CityOutTest, AHeroIdWhosePictureTagWouldOverflowIsRefused) {
    // The tag is id * 10 + country and must fit an int. 214748364 with country 7 gives exactly
    // 2147483647, and country 8 is one too many. On the negative side, country -8 gives exactly
    // -2147483648.
    const struct {
        int id, country;
        bool fits;
    } cases[] = {{214748364, 7, true}, {214748364, 8, false}, {214748365, 0, false},
                 {-214748364, -8, true}, {-214748364, -9, false}, {2147483647, 1, false}};
    for (const auto& c : cases) EXPECT_EQ(Unit::tagFits(c.id, c.country), c.fits) << c.id << " " << c.country;

    open(kForeign, 3, {rec(214748364, "Ann", 26, 7) + "!" + rec(214748365, "Bob", 27, 3) + "!" +
                       rec(300000000, "Cid", 28, 3) + "!" + rec(2, "Dan", 29, 3)});
    CityOutLayer* o = out();
    Unit* edge = o->getUnitById(214748364);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->node->getTag(), 2147483647);
    EXPECT_EQ(o->getUnitById(214748365), nullptr);
    EXPECT_EQ(o->getUnitById(300000000), nullptr);
    // A refused record does not end the reading of the list: unit 2 comes last and is still added.
    EXPECT_NE(o->getUnitById(2), nullptr);
    pushAction("add", rec(214748370, "Eve", 30, 3));
    // The "add" push applies the same limit as the list: 214748370 * 10 is 2147483700, which is
    // too large.
    EXPECT_EQ(o->getUnitById(214748370), nullptr);
    // The unit at the edge is still found from its tag.
    driver.tapAt(unitCentre(edge));
    EXPECT_EQ(o->selectedUnit, edge);
}

TEST_F(CityOutTest, GroundMenuOnlyInAnOwnedCity) {
    for (int owner : {0, 3}) {
        SCOPED_TRACE(owner);
        open(kForeign, owner, {});
        // A plain layer stands where an open menu would be, so the pointer tells afterwards
        // whether it was kept or replaced.
        auto* menu = eng::Layer::create();
        out()->addChild(menu, CityOutLayer::kMenuTag, CityOutLayer::kMenuTag);
        out()->menuLayer = menu;
        tapMap(Vec2(400, 500));
        // Without an owner the open menu stays; with one the ground menu replaces it.
        EXPECT_NE(out()->getChildByTag(CityOutLayer::kMenuTag), nullptr);
        EXPECT_EQ(out()->menuLayer == menu, owner == 0);
    }
}

TEST_F(CityOutTest, CornerButtonsLeadWhereTheCityAllowsAndLeavingTellsTheServer) {
    // The second row shows that city 20020 leads inside although its owner is not the player's
    // country, while the same button in the foreign city goes to the world map.
    const struct {
        const char* what;
        int cityId;
        int owner;
        int tag;
        int reached;
    } cases[] = {
        {"own country to the inner city", kHome, 7, CityOutLayer::kToCityTag, kInnerCityTag},
        {"city 20020 to the inner city", 20020, 3, CityOutLayer::kToCityTag, kInnerCityTag},
        {"a foreign city to the world map", kForeign, 3, CityOutLayer::kToCityTag, kWorldMapTag},
        {"the world map button", kHome, 7, CityOutLayer::kToWorldTag, kWorldMapTag},
    };
    // The recorded requests add up over the cases, so each one waits for one more than the last.
    size_t quits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.cityId, c.owner, {});
        // A scene change elsewhere selects another city just before the scene goes.
        eng::Node* button = out()->getChildByTag(c.tag);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(driver.tap(button));
        // Done between the tap and the frames that change the scene. The quit message must name
        // the city the layer was opened for, so a layer that read the global selection at that
        // moment would send the wrong id.
        g_currentSelectedCity.setId(kForeign == c.cityId ? kHome : kForeign);
        // The old layer has to be gone, not just covered, which the check for kCityOutTag below
        // confirms after these two frames.
        driver.frame();
        driver.frame();
        ASSERT_NE(scene()->getChildByTag(c.reached), nullptr);
        EXPECT_EQ(scene()->getChildByTag(kCityOutTag), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return requests("city.quit_city").size() == quits + 1; }));
        EXPECT_EQ(requests("city.quit_city").back()->getInt("city_id"), c.cityId);
        ++quits;
    }
}

TEST_F(CityOutTest, MusicBackKeyAndTheGuideStep) {
    auto* audio = eng::SimpleAudioEngine::getInstance();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Clears what the pass before or another test left playing, so the music found below was
        // started by this scene.
        audio->resetState();
        gIsMusicOn = on;
        open(kForeign, 3, {});
        EXPECT_EQ(audio->getCurrentMusic() == "new/music/cityout.mp3", on);
        if (on) EXPECT_TRUE(audio->isMusicLooping());
    }

    driver.pressBack();
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("quit_game_ask"));
    warnBox()->removeFromParent();

    // The overlays' texts are shipped (a missing key would show as itself).
    for (const char* key : {"guide_to_bdbg1", "guide_to_bdbg2"}) EXPECT_NE(g_getText(key), key);
    // Set before the scene opens, because the guide is expected as soon as the layer is there.
    UserInfo::getInstance()->fresh_code = "BDBG";
    open(kForeign, 3, {});
    auto* guide = dynamic_cast<ClippingGuide*>(out()->getChildByTag(CityOutLayer::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step, 112);
    EXPECT_EQ(guide->getLocalZOrder(), 500);
    // The callback is called directly with a node that carries the step's number as its tag, in
    // place of a tap on the guide's button.
    auto* b112 = eng::Node::create();
    b112->setTag(112);
    out()->clipCallBack(b112, eng::ui::TOUCH_EVENT_ENDED);
    guide = dynamic_cast<ClippingGuide*>(out()->getChildByTag(CityOutLayer::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step, 110);
    // Step 112 replaces the guide with step 110 and also sets the touch point to a fixed place, as
    // if the player had tapped there.
    EXPECT_EQ(out()->touchPoint, Vec2(331, 303));
    auto* b110 = eng::Node::create();
    b110->setTag(110);
    out()->clipCallBack(b110, eng::ui::TOUCH_EVENT_ENDED);
    // Step 110 is the last: the guide goes away and the layer itself stays.
    EXPECT_EQ(out()->getChildByTag(CityOutLayer::kGuideTag), nullptr);
    ASSERT_NE(out(), nullptr);
    // The step opens the food supply on the main menu, as the ground menu's supply button does.
    eng::Node* menu = scene()->getChildByTag(kTopMenuTag);
    ASSERT_NE(menu, nullptr);
    FightSupply* supply = nullptr;
    for (eng::Node* child : menu->getChildren())
        if (auto* f = dynamic_cast<FightSupply*>(child)) supply = f;
    ASSERT_NE(supply, nullptr);
    // The order and the top-level state match what the ground menu's supply button gives, so both
    // ways lead to the same kind of dialog.
    EXPECT_EQ(supply->getLocalZOrder(), 1000);
    EXPECT_FALSE(supply->isNested);
}

TEST_F(CityOutTest, InnerCityGateOpensTheCityOutside) {
    innerCityPictures();
    connect();
    // 7 is the player's own country in these tests, so the inner city opened here is one of the
    // player's own.
    city(kHome)->owner_country = 7;
    g_currentSelectedCity.setId(kHome);
    driver.runScene(InnerCity2::scene(0));
    driver.frame();
    auto* inner = scene()->getChildByTag<InnerCity2>(kInnerCityTag);
    ASSERT_NE(inner, nullptr);
    inner->btnCallBack(inner->building(InnerCity2::kGate), eng::ui::TOUCH_EVENT_ENDED);
    // The ring of buttons appears after the gate building is pressed, so it has to be fetched
    // after that call.
    ASSERT_NE(inner->getRing(), nullptr);
    eng::Node* gate = inner->getRing()->button(1004);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(driver.tap(gate));
    driver.frame();
    ASSERT_NE(out(), nullptr);
    // The layer outside takes over the city whose gate was used.
    EXPECT_EQ(out()->cityId, kHome);
}

}  // namespace
