// The world map's guide steps: both tables walked without widgets (in the design window and a
// taller, wider one), then the overlays, skips and chains on a running world map against the
// loopback game server.
#include "tests/worldmap/WorldMapTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <functional>

#include "city/InnerCity2.h"
#include "core/Hero.h"
#include "march/HeroToBattleTab.h"
#include "ui/ClippingGuide.h"

using namespace worldmap_test;

namespace {

using Facts = WorldMap2::GuideFacts;
using Entry = WorldMap2::GuideEntry;
using Action = WorldMap2::GuideAction;

// Two windows are used so that the anchoring of a hole shows. From the first to the second the
// width grows by 80 and the height by 144, and each expected hole coordinate moves by the whole
// growth, by half of it, or not at all, depending on the step.
const eng::Size kDesign(640, 1136);
const eng::Size kTall(720, 1280);

// A player with two heroes, the first at home, wearing nothing, with food short of its load.
Facts player(const std::string& code) {
    // The values are chosen so that no step is skipped by default: stamina 1000 is above the 900
    // that XSDL asks for, and food 10 is below the load of 100. A row then changes just the facts
    // it is about.
    Facts f;
    f.code = code;
    f.heroes = 2;
    f.firstHero = true;
    f.heroStatus = 10;
    f.heroFood = 10;
    f.heroLoad = 100;
    f.heroStamina = 1000;
    f.country = 7;
    f.capital = 20001;
    f.manorCity = 21020;
    f.leasshipS = 1;
    return f;
}

// The choice is a static function of the facts and the window size, so no scene, menu or server is
// needed. A row says what the guide does when the map opens: show an overlay, skip the step, act
// as if the overlay had already been tapped, or do nothing.
TEST(WorldMapGuideTables, TheFirstTableRowByRow) {
    struct Case {
        const char* name;
        const char* code;
        // Changes the default player before the choice is made. A row that needs no change passes
        // a function with an empty body, because calling an empty std::function would throw.
        std::function<void(Facts&)> set;
        Entry entry;
        int number;
        // The hole in the design window and in the taller one; girl-mode holes are the centre.
        Vec2 design, tall;
        const char* key;
        bool girl;
    };
    // Girl overlays sit 20 to the right of the middle: 640 / 2 + 20 = 340 and 1136 / 2 = 568 in
    // the first window, 720 / 2 + 20 = 380 and 1280 / 2 = 640 in the second.
    const Vec2 c1(340, 568), c2(380, 640);
    const Vec2 none;
    auto same = [](Facts&) {};
    // Several rows pin a boundary or the order of two tests. Stamina 899 skips and 900 does not;
    // gear already worn wins over an identified piece; and food 0 with load -1 still shows overlay
    // 49, although 0 is not below -1, so a bare comparison of food with load would wrongly skip
    // it.
    const Case cases[] = {
        {"ZMWJ one hero", "ZMWJ", [](Facts& f) { f.heroes = 1; }, Entry::Overlay, 34, c1, c2, "guide_recuri_hero", true},
        {"ZMWJ no hero", "ZMWJ", [](Facts& f) { f.heroes = 0; f.firstHero = false; }, Entry::Overlay, 34, c1, c2,
         "guide_recuri_hero", true},
        {"ZMWJ two heroes", "ZMWJ", same, Entry::Overlay, 48, Vec2(240, 825), Vec2(240, 825), "guide_recuri_hero4",
         false},
        {"ZMWJ two heroes, an unidentified piece", "ZMWJ", [](Facts& f) { f.unidentified = true; }, Entry::Skip, 0,
         none, none, "", false},
        {"CKYJ", "CKYJ", same, Entry::Overlay, 56, c1, c2, "guide_to_ckyj", true},
        {"BDCZ marching", "BDCZ", [](Facts& f) { f.heroStatus = 30; }, Entry::TapNow, 54, none, none, "", false},
        {"BDCZ at home", "BDCZ", same, Entry::Overlay, 54, c1, c2, "guide_to_bdcz", true},
        {"LQRW", "LQRW", same, Entry::Overlay, 52, c1, c2, "guide_to_lqrw", true},
        {"ZBJD wearing", "ZBJD", [](Facts& f) { f.heroWears = true; f.identified = true; }, Entry::Skip, 0, none, none,
         "", false},
        {"ZBJD an identified piece", "ZBJD", [](Facts& f) { f.identified = true; }, Entry::Overlay, 47,
         Vec2(410, 55), Vec2(490, -17), "guide_to_zbjd4", false},
        {"ZBJD nothing", "ZBJD", same, Entry::Overlay, 41, c1, c2, "guide_to_zbjd", true},
        {"JZJZ", "JZJZ", same, Entry::Overlay, 37, c1, c2, "guide_to_manor10", true},
        {"ZMXB", "ZMXB", same, Entry::Overlay, 51, c1, c2, "guide_to_zmxb", true},
        {"BDBZ", "BDBZ", same, Entry::Overlay, 39, c1, c2, "guide_to_bdbz", true},
        {"HJLZ", "HJLZ", same, Entry::Overlay, 40, c1, c2, "guide_to_hjlz", true},
        {"JRJT in an army group", "JRJT", [](Facts& f) { f.armyGroup = 12; }, Entry::Skip, 0, none, none, "", false},
        {"JRJT", "JRJT", same, Entry::Overlay, 42, c1, c2, "guide_to_jrjt", true},
        {"BDWT", "BDWT", same, Entry::Overlay, 53, c1, c2, "guide_to_bdwt", true},
        {"BDBG full", "BDBG", [](Facts& f) { f.heroFood = 100; }, Entry::Skip, 0, none, none, "", false},
        {"BDBG short", "BDBG", same, Entry::Overlay, 49, c1, c2, "guide_to_bdbg", true},
        {"BDBG no soldiers, no food", "BDBG", [](Facts& f) { f.heroFood = 0; f.heroLoad = -1; }, Entry::Overlay, 49,
         c1, c2, "guide_to_bdbg", true},
        {"ZYDH", "ZYDH", same, Entry::Overlay, 44, c1, c2, "guide_to_zydh", true},
        {"XSDL stamina 899", "XSDL", [](Facts& f) { f.heroStamina = 899; }, Entry::Skip, 0, none, none, "", false},
        {"XSDL stamina 900", "XSDL", [](Facts& f) { f.heroStamina = 900; }, Entry::Overlay, 45, c1, c2,
         "guide_to_xsdl", true},
        {"CKBZ", "CKBZ", same, Entry::Overlay, 46, c1, c2, "guide_to_ckbz", true},
        {"empty code", "", same, Entry::Nothing, 0, none, none, "", false},
        {"unknown code", "QQQQ", same, Entry::Nothing, 0, none, none, "", false},
        // A step that reads the first hero, for a player without heroes: nothing, nothing sent.
        {"BDCZ no hero", "BDCZ", [](Facts& f) { f.heroes = 0; f.firstHero = false; }, Entry::Nothing, 0, none, none,
         "", false},
        {"XSDL no hero", "XSDL", [](Facts& f) { f.heroes = 0; f.firstHero = false; }, Entry::Nothing, 0, none, none,
         "", false},
        {"ZBJD no hero", "ZBJD", [](Facts& f) { f.heroes = 0; f.firstHero = false; }, Entry::Nothing, 0, none, none,
         "", false},
        {"BDBG no hero", "BDBG", [](Facts& f) { f.heroes = 0; f.firstHero = false; }, Entry::Nothing, 0, none, none,
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a fresh player, so no row depends on the changes of the one before
        // it.
        Facts f = player(c.code);
        c.set(f);
        // The facts are the same for both windows and only the hole may differ, so the entry,
        // number, text and girl flag are expected unchanged the second time.
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const WorldMap2::GuideChoice got = WorldMap2::guideChoice(f, win);
            EXPECT_EQ(got.entry, c.entry);
            // The entry decides which parts of the choice are compared. A skip or nothing has no
            // hint to check, and the immediate tap below has only its number, which names the
            // overlay whose follow-up is run.
            if (c.entry == Entry::Skip || c.entry == Entry::Nothing) continue;
            EXPECT_EQ(got.hint.number, c.number);
            if (c.entry == Entry::TapNow) continue;
            EXPECT_EQ(got.hint.hole, hole) << win.width << "x" << win.height;
            EXPECT_EQ(got.hint.textKey, c.key);
            EXPECT_EQ(got.hint.girl, c.girl);
            // No row here expects an overlay on the map itself. That place is used by overlay 58,
            // which the second table reaches from 54.
            EXPECT_FALSE(got.hint.onMap);
        }
    }
}

// Covers the two taps between the girl and the march button: 54 centres the capital and leads to
// 55, and 55 opens the target city's ring and leads to 28. The country selects the hole, the text
// and the target.
TEST(WorldMapGuideTables, TheCapitalStepsForEachCountry) {
    struct Case {
        int country;
        // Written for the 640 wide window; the loop adds the shift for the wider one.
        Vec2 hole55;
        int target;
        // Only the height is listed, since the x of overlay 28's hole is 400 plus the shift in
        // every row.
        float ringY;
    };
    const Case cases[] = {
        {1, Vec2(405, 570), 6029, 515},   {3, Vec2(320, 900), 20037, 835}, {5, Vec2(250, 495), 34028, 515},
        {6, Vec2(325, 655), 5012, 515},   {7, Vec2(320, 250), 20003, 195}, {8, Vec2(245, 570), 34011, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        Facts f = player("BDCZ");
        f.country = c.country;
        // 1234 appears in no row, so finding it in the result shows that the city to centre comes
        // from the facts and not from a table by country.
        f.capital = 1234;
        for (const eng::Size& win : {kDesign, kTall}) {
            // These holes move by half of the extra width and keep their height: (720 - 640) / 2 =
            // 40, so country 7's hole at (320, 250) is expected at (360, 250).
            const float shift = (win.width - 640) / 2;
            const WorldMap2::GuideFollow on54 = WorldMap2::guideFollow(54, f, win);
            EXPECT_EQ(on54.action, Action::CentreThenOverlay);
            EXPECT_EQ(on54.city, 1234);
            EXPECT_EQ(on54.next.number, 55);
            EXPECT_EQ(on54.next.hole, Vec2(c.hole55.x + shift, c.hole55.y));
            // The country number ends the text key, so country 7 reads guide_to_bdcz7, while
            // overlay 28 below has one text for all the rows.
            EXPECT_EQ(on54.next.textKey, "guide_to_bdcz" + std::to_string(c.country));
            EXPECT_FALSE(on54.next.girl);
            const WorldMap2::GuideFollow on55 = WorldMap2::guideFollow(55, f, win);
            EXPECT_EQ(on55.action, Action::RingThenOverlay);
            EXPECT_EQ(on55.city, c.target);
            EXPECT_EQ(on55.next.number, 28);
            EXPECT_EQ(on55.next.hole, Vec2(400 + shift, c.ringY));
            EXPECT_EQ(on55.next.textKey, "guide_to_bdcz9");
        }
    }
    // A country the tables lack: the capital steps lead nowhere.
    Facts f = player("BDCZ");
    // The capital stays 20001 here, so it is the country alone that makes both steps end in
    // nothing.
    f.country = 2;
    EXPECT_EQ(WorldMap2::guideFollow(54, f, kDesign).action, Action::Nothing);
    EXPECT_EQ(WorldMap2::guideFollow(55, f, kDesign).action, Action::Nothing);
}

TEST(WorldMapGuideTables, TheSecondTableRowByRow) {
    struct Case {
        const char* name;
        int overlay;
        std::function<void(Facts&)> set;
        Action action;
        // The tag is read according to the action: the tag of a button for the menu actions and
        // the march, a building for entering a city, with 0 where no building is named.
        int tag, city;
        // 0 means that no overlay follows; the hole, key and flags of the row are then not
        // compared.
        int next;
        Vec2 design, tall;  // the next overlay's hole
        const char* key;
        bool girl, onMap;
    };
    const Vec2 none;
    auto same = [](Facts&) {};
    // The same overlay can lead to different results. 34 goes on to overlay 35 for the default
    // player, but enters city 20020 when leasshipS is 2 or createiveS is 1. Overlays 40, 45 and 49
    // each have a second row with their city set to 0, which must give nothing rather than an
    // attempt to enter a city with that id.
    const Case cases[] = {
        {"56 to the mail's overlay", 56, same, Action::Overlay, 0, 0, 57, Vec2(77, 1000), Vec2(77, 1000),
         "guide_to_ckyj1", false, false},
        {"57 the mail", 57, same, Action::MenuButton, 2001, 0, 0, none, none, "", false, false},
        {"51 to the manor list's overlay", 51, same, Action::Overlay, 0, 0, 50, Vec2(495, 55), Vec2(575, -17),
         "guide_to_zmxb4", false, false},
        {"50 the manor list", 50, same, Action::MenuButton, 15, 0, 0, none, none, "", false, false},
        {"53 to the hero list's overlay", 53, same, Action::Overlay, 0, 0, 47, Vec2(405, 55), Vec2(485, -17),
         "guide_to_zbjd4", false, false},
        {"47 the hero list", 47, same, Action::MenuButton, 16, 0, 0, none, none, "", false, false},
        {"54 marching: 58 on the map", 54, [](Facts& f) { f.heroStatus = 30; }, Action::Overlay, 0, 0, 58,
         Vec2(340, 568), Vec2(380, 640), "guide_to_bdcz12", true, true},
        {"58 to the hero list's overlay", 58, same, Action::Overlay, 0, 0, 47, Vec2(410, 55), Vec2(490, -17),
         "guide_to_zbjd4", false, false},
        {"28 the march", 28, same, Action::March, WorldMap2::kMarchTag, 0, 0, none, none, "", false, false},
        {"52 to the tasks' overlay", 52, same, Action::Overlay, 0, 0, 48, Vec2(240, 1005), Vec2(240, 1005),
         "guide_recuri_hero4", false, false},
        {"48 the tasks", 48, same, Action::HeadButton, 2003, 0, 0, none, none, "", false, false},
        {"39 to the manor list's overlay", 39, same, Action::Overlay, 0, 0, 50, Vec2(495, 55), Vec2(575, -17),
         "guide_to_zmxb4", false, false},
        {"34 without the sciences", 34, same, Action::SwitchThenOverlay, 0, 0, 35, Vec2(510, 50), Vec2(590, 50),
         "guide_clip_person", false, false},
        {"34 leadership 2", 34, [](Facts& f) { f.leasshipS = 2; }, Action::EnterCity, 1, 20020, 0, none, none, "",
         false, false},
        {"34 manor science", 34, [](Facts& f) { f.createiveS = 1; }, Action::EnterCity, 1, 20020, 0, none, none, "",
         false, false},
        {"35 the profile", 35, same, Action::MenuButton, 9, 0, 0, none, none, "", false, false},
        {"41 an unidentified piece", 41, [](Facts& f) { f.unidentified = true; }, Action::EnterCity, 5, 20020, 0,
         none, none, "", false, false},
        {"41 nothing to identify", 41, same, Action::Nothing, 0, 0, 0, none, none, "", false, false},
        {"43 the army group", 43, same, Action::MenuButton, 10, 0, 0, none, none, "", false, false},
        {"37 the manor girl", 37, same, Action::Overlay, 0, 0, 38, Vec2(340, 568), Vec2(380, 640), "guide_to_manor",
         true, false},
        {"38 to the manor list's overlay", 38, same, Action::Overlay, 0, 0, 50, Vec2(495, 55), Vec2(575, -17),
         "guide_to_zmxb4", false, false},
        {"40 the capital's military office", 40, same, Action::EnterCity, 4, 20001, 0, none, none, "", false, false},
        {"40 no capital", 40, [](Facts& f) { f.capital = 0; }, Action::Nothing, 0, 0, 0, none, none, "", false, false},
        {"42 the bars, then the army group", 42, same, Action::SwitchThenOverlay, 0, 0, 43, Vec2(420, 55),
         Vec2(500, 55), "guide_to_jrjt1", false, false},
        {"44 the market", 44, same, Action::EnterCity, 6, 20020, 0, none, none, "", false, false},
        {"45 the first manor's city", 45, same, Action::EnterCity, 0, 21020, 0, none, none, "", false, false},
        {"45 no manor", 45, [](Facts& f) { f.manorCity = 0; }, Action::Nothing, 0, 0, 0, none, none, "", false, false},
        {"46 to the hero list's overlay", 46, same, Action::Overlay, 0, 0, 47, Vec2(410, 55), Vec2(490, -17),
         "guide_to_zbjd4", false, false},
        {"49 the capital", 49, same, Action::EnterCity, 0, 20001, 0, none, none, "", false, false},
        {"49 no capital", 49, [](Facts& f) { f.capital = 0; }, Action::Nothing, 0, 0, 0, none, none, "", false, false},
        {"an unknown overlay", 99, same, Action::Nothing, 0, 0, 0, none, none, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an empty code, the result has to come from the number of the tapped overlay and the
        // other facts alone.
        Facts f = player("");
        c.set(f);
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const WorldMap2::GuideFollow got = WorldMap2::guideFollow(c.overlay, f, win);
            EXPECT_EQ(got.action, c.action);
            // Tag and city are compared in every row, also where they must be 0, so a stray value
            // in an action that does not use it makes the test fail.
            EXPECT_EQ(got.tag, c.tag);
            EXPECT_EQ(got.city, c.city);
            EXPECT_EQ(got.next.number, c.next);
            if (c.next == 0) continue;
            EXPECT_EQ(got.next.hole, hole) << win.width << "x" << win.height;
            EXPECT_EQ(got.next.textKey, c.key);
            EXPECT_EQ(got.next.girl, c.girl);
            EXPECT_EQ(got.next.onMap, c.onMap);
        }
    }
}

// ---- on a running world map ----

class WorldMapGuideTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        // Stored settings outlive a single test, and a true left by an earlier one would let
        // chatClosed() pass without the guide having run.
        eng::UserDefault::getInstance()->deleteValueForKey("isChatClose");
        connect();
    }
    // A hero of the player's list; the first one added is the first hero.
    std::shared_ptr<Hero> addHero(int id, int status = 10, int stamina = 1000) {
        // The defaults give a hero at home with enough stamina for the XSDL overlay, so a test
        // passes a status or stamina only when its step depends on it. Status 30 is a hero on the
        // march.
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->status = status;
        h->physical = stamina;
        h->city_id = 20001;
        DataCacheManager::getInstance()->heroList.push_back(h);
        return h;
    }
    // A null parent, a parent without a child of that tag and a child of another type all give
    // nullptr, so the result of mainMenu() can be passed in unchecked.
    ClippingGuide* guideOn(eng::Node* parent) const {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(WorldMap2::kGuideTag)) : nullptr;
    }
    // Counts by type among the direct children, because a lookup by tag returns one child and
    // could not show that two overlays were stacked. Unlike in guideOn(), the parent must not be
    // null.
    int guidesIn(eng::Node* parent) const {
        int n = 0;
        for (eng::Node* child : parent->getChildren()) n += dynamic_cast<ClippingGuide*>(child) ? 1 : 0;
        return n;
    }
    void tapGuide(eng::Node* parent) {
        ClippingGuide* g = guideOn(parent);
        // A failed assertion leaves only this helper, not the test that called it, so callers
        // check the next overlay themselves before they use it. The overlay is not touched after
        // the tap, which may have replaced it.
        ASSERT_NE(g, nullptr);
        driver.tapAt(g->guidePoint);
        driver.frame();
    }
    static bool chatClosed() { return eng::UserDefault::getInstance()->getBoolForKey("isChatClose", false); }
};

TEST_F(WorldMapGuideTest, EveryRefreshClosesTheChatAndShowsOneOverlayOnTheMenu) {
    addHero(1);
    WorldMap2* m = openMap();
    EXPECT_TRUE(chatClosed()) << "an empty code still writes the flag";
    EXPECT_EQ(guideOn(mainMenu()), nullptr);
    // Opening the map has already run the guide once; the calls below are further runs on the same
    // map.
    EXPECT_EQ(m->guideRefreshes, 1);

    UserInfo::getInstance()->fresh_code = "JZJZ";
    // Set back to false so that the true read below must come from these refreshes and not from
    // the opening of the map.
    eng::UserDefault::getInstance()->setBoolForKey("isChatClose", false);
    m->freshClipGuide();
    m->freshClipGuide();
    EXPECT_TRUE(chatClosed());
    ClippingGuide* g = guideOn(mainMenu());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 37);
    EXPECT_EQ(g->getLocalZOrder(), GuideStep::kZOrder);
    EXPECT_EQ(guidesIn(mainMenu()), 1) << "a second refresh replaces the overlay";
    // JZJZ shows an overlay and is not skipped, so nothing may be reported to the server.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());

    // The girl, the manor girl, then the hole over the manor list's button.
    tapGuide(mainMenu());
    ASSERT_NE(guideOn(mainMenu()), nullptr);
    EXPECT_EQ(guideOn(mainMenu())->step, 38);
    tapGuide(mainMenu());
    ASSERT_NE(guideOn(mainMenu()), nullptr);
    EXPECT_EQ(guideOn(mainMenu())->step, 50);
}

namespace {
// The main menu's button of that tag a player sees: it and every parent visible, on the screen.
eng::Node* shownButton(eng::Node* root, int tag) {
    const eng::Rect screen(0, 0, 640, 1136);
    for (eng::Node* child : root->getChildren()) {
        // Passing over a hidden child also passes over everything below it, which is how a button
        // under a hidden parent is refused. The visibility of the root itself is not looked at.
        if (!child->isVisible()) continue;
        const bool button = dynamic_cast<eng::MenuItem*>(child) || dynamic_cast<eng::ui::Button*>(child);
        // Tag, kind and place must all fit, though lying partly on the screen is enough. A button
        // with the right tag that is off the screen does not end the search: its children and
        // siblings are still tried.
        if (child->getTag() == tag && button && screen.intersectsRect(testsupport::windowBox(*child))) return child;
        if (eng::Node* found = shownButton(child, tag)) return found;
    }
    return nullptr;
}
}  // namespace

// After each step's girl, the hole lies on the main menu's button it names, as the menu is drawn.
TEST_F(WorldMapGuideTest, EachHoleAfterTheGirlLiesOnItsMenuButton) {
    addHero(1);
    WorldMap2* m = openMap();
    struct Case {
        const char* code;
        int hole;    // the overlay after the girl
        int button;  // the menu button it names
    };
    // Overlay 47 is reached from two codes with slightly different holes, x 405 after BDWT and 410
    // after CKBZ, and both must lie on button 16.
    const Case cases[] = {{"ZMXB", 50, 15}, {"BDWT", 47, 16}, {"CKBZ", 47, 16}, {"CKYJ", 57, TopMenu::kMailButtonTag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UserInfo::getInstance()->fresh_code = c.code;
        m->freshClipGuide();
        tapGuide(mainMenu());
        ClippingGuide* g = guideOn(mainMenu());
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->step, c.hole);
        EXPECT_TRUE(testsupport::holeOn(g, shownButton(mainMenu(), c.button)));
        // One map and one menu serve the whole loop, so the overlay is removed before the next
        // code is set.
        GuideStep::dismiss(mainMenu(), WorldMap2::kGuideTag);
    }
}

// A new player state brings the map in through a fade: the overlay goes on the map's own menu,
// though the running scene is the fade until it ends.
TEST_F(WorldMapGuideTest, AMapThatFadesInShowsItsOverlay) {
    // CKYJ shows its overlay without needing a hero, so none is added.
    UserInfo::getInstance()->fresh_code = "CKYJ";
    eng::Scene* mapScene = WorldMap2::createScene(0);
    driver.runScene(eng::TransitionFade::create(0.5f, mapScene));
    // Long enough for the opening map to have run the guide, and still inside the fade of 0.5
    // seconds.
    driver.advance(0.2);
    auto* menu = mapScene->getChildByTag<TopMenu>(kTopMenuTag);
    ASSERT_NE(guideOn(menu), nullptr);
    EXPECT_EQ(guideOn(menu)->step, 56);
    // This makes 0.7 seconds in all, past the end of the fade. The overlay must survive the moment
    // when the map's scene takes over.
    driver.advance(0.5);
    EXPECT_EQ(scene(), mapScene);
    EXPECT_NE(guideOn(mainMenu()), nullptr);
}

TEST_F(WorldMapGuideTest, WithoutAMainMenuNothingIsShown) {
    UserInfo::getInstance()->fresh_code = "JZJZ";
    auto* scene = eng::Scene::create();
    // The scene is put together by hand with the map alone, as createScene() would add the main
    // menu too.
    WorldMap2* m = WorldMap2::create(0);
    scene->addChild(m, 0, kWorldMapTag);
    driver.runScene(scene);
    driver.advance(0.2);
    // The written flag proves that the guide did run, so the missing overlays below are not due to
    // a timer that has yet to fire.
    EXPECT_TRUE(chatClosed());
    EXPECT_EQ(guideOn(m), nullptr);
    EXPECT_EQ(guidesIn(scene), 0);
}

TEST_F(WorldMapGuideTest, ASkipSubmitsOnTheNextFrameAndTheNextCodeRunsTheGuideAgain) {
    // Stamina 899 is one short of the 900 that XSDL needs for its overlay, which makes the step a
    // skip.
    addHero(1, 10, 899);
    UserInfo::getInstance()->fresh_code = "XSDL";
    // The answer is set before the scene runs, because a skip sends its request without waiting
    // for a tap.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "CKYJ"); });
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.1);
    driver.frame();
    EXPECT_EQ(guideOn(mainMenu()), nullptr);
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "XSDL");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "CKYJ");
    ASSERT_NE(guideOn(mainMenu()), nullptr);
    EXPECT_EQ(guideOn(mainMenu())->step, 56);
    // The code in the reply leads to an overlay and not to another skip, so the count stays at
    // one.
    EXPECT_EQ(requests("game_user.submit_fresh_code").size(), 1u);
}

TEST_F(WorldMapGuideTest, ARefusedSubmissionKeepsTheCodeAndShowsNothing) {
    // Belonging to an army group makes JRJT a skip, so the step is submitted as soon as the map
    // opens.
    UserInfo::getInstance()->army_group_id = 5;
    UserInfo::getInstance()->fresh_code = "JRJT";
    // A reply with a message and no next_code counts as a refusal: the text is shown and the code
    // stays.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "not now"); });
    openMap();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "JRJT");
    EXPECT_EQ(popupText(), "not now");
    EXPECT_EQ(guideOn(mainMenu()), nullptr);
    // Since the code is kept, another run of the guide would submit it again. The extra second
    // gives such a repeat time to show up in the count.
    driver.advance(1.0);
    EXPECT_EQ(requests("game_user.submit_fresh_code").size(), 1u);
}

TEST_F(WorldMapGuideTest, AMissingLookupShowsNothingAndSendsNothing) {
    struct Case {
        const char* code;
        int overlay;  // tapped after the first overlay; 0: the first overlay itself is absent
        bool heroes;
        int country;
    };
    const Case cases[] = {
        {"XSDL", 0, false, 7},  // no first hero
        {"BDCZ", 54, true, 2},  // a country without capital steps
        {"HJLZ", 40, true, 2},  // no capital
        {"BDBG", 49, true, 2},
        {"XSDL", 45, true, 7},  // no manor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The rows share one data cache, so a hero added for one row would otherwise be found by a
        // row that needs the lookup to fail.
        DataCacheManager::getInstance()->heroList.clear();
        DataCacheManager::getInstance()->manorList.clear();
        if (c.heroes) addHero(1);
        UserInfo::getInstance()->country_id = c.country;
        UserInfo::getInstance()->fresh_code = c.code;
        openMap();
        if (c.overlay == 0) {
            EXPECT_EQ(guideOn(mainMenu()), nullptr);
        } else {
            ASSERT_NE(guideOn(mainMenu()), nullptr);
            EXPECT_EQ(guideOn(mainMenu())->step, c.overlay);
            tapGuide(mainMenu());
            // One more frame, so that a change of scene asked for by the tap would have happened
            // before the map is looked for.
            driver.frame();
            EXPECT_NE(map(), nullptr) << "the scene stays";
            EXPECT_EQ(guideOn(mainMenu()), nullptr);
            EXPECT_EQ(guidesIn(map()), 0);
        }
        EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    }
}

TEST_F(WorldMapGuideTest, AMarchingFirstHeroGetsTheOverlayOnTheMapThenTheHeroList) {
    addHero(1, 30);
    // With a marching hero this code acts as if 54 had been tapped, and the follow-up of 54 is
    // then 58, so the player never sees 54 itself.
    UserInfo::getInstance()->fresh_code = "BDCZ";
    WorldMap2* m = openMap();
    EXPECT_EQ(guideOn(mainMenu()), nullptr);
    ClippingGuide* g = guideOn(m);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 58);
    EXPECT_TRUE(g->girlMode);
    tapGuide(m);
    // The chain changes its parent here: 58 leaves the map and 47 appears on the main menu, so
    // both places are checked.
    EXPECT_EQ(guideOn(m), nullptr);
    ClippingGuide* next = guideOn(mainMenu());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->step, 47);
    EXPECT_EQ(next->guidePoint, Vec2(410, 55));
}

// "BDCZ": the girl, the capital, the target city's ring, then its march button opens the marching
// dialog for that city.
TEST_F(WorldMapGuideTest, TheMarchChainEndsInTheMarchingDialogForTheTargetCity) {
    addHero(1);
    selectCity(20003, 0);
    // Cleared so that 20003, when it is found selected further down, must have been selected by
    // the guide.
    g_currentSelectedCity.reset();
    answer("city.status", nullptr);
    UserInfo::getInstance()->fresh_code = "BDCZ";
    WorldMap2* m = openMap();
    ASSERT_NE(guideOn(mainMenu()), nullptr);
    EXPECT_EQ(guideOn(mainMenu())->step, 54);
    tapGuide(mainMenu());
    ClippingGuide* at55 = guideOn(mainMenu());
    ASSERT_NE(at55, nullptr);
    EXPECT_EQ(at55->step, 55);
    EXPECT_EQ(at55->guidePoint, Vec2(320, 250));
    // The tap on 54 centres the capital, so the expected offset is worked out from the grid place
    // of 20001 and not from the target city 20003.
    const Vec2 capitalOffset = g_mapCentringOffset(city(20001)->x, city(20001)->y, eng::Director::getInstance()->getWinSize());
    EXPECT_EQ(m->getScrollView()->getContentOffset(), capitalOffset);

    tapGuide(mainMenu());
    EXPECT_TRUE(g_currentSelectedCity.is(20003));
    ASSERT_NE(m->getRing(), nullptr) << "the target city's ring opens";
    ClippingGuide* at28 = guideOn(mainMenu());
    ASSERT_NE(at28, nullptr);
    EXPECT_EQ(at28->step, 28);
    // Country 7's row in the capital table gives the height 195, and x stays 400 because this
    // window needs no shift.
    EXPECT_EQ(at28->guidePoint, Vec2(400, 195));
    ASSERT_TRUE(roundTrip("city.status"));  // the ring asks for the city's state first

    // The last tap stands for a press on the march button, which opens the dialog and closes the
    // ring.
    tapGuide(mainMenu());
    auto* march = dynamic_cast<HeroToBattleTab*>(scene()->getChildByTag(kHeroToBattleTag));
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(m->getRing(), nullptr);
}

TEST_F(WorldMapGuideTest, EnteringTheRecruitHallLeavesForTheInnerCity) {
    addHero(1);
    // A value of 2 lets overlay 34 enter the city at once instead of leading to 35. The single
    // hero matters too, since with two heroes ZMWJ would choose overlay 48.
    UserInfo::getInstance()->leasshipS = 2;
    UserInfo::getInstance()->fresh_code = "ZMWJ";
    openMap();
    ASSERT_NE(guideOn(mainMenu()), nullptr);
    EXPECT_EQ(guideOn(mainMenu())->step, 34);
    tapGuide(mainMenu());
    driver.frame();
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag));
    ASSERT_NE(inner, nullptr);
    // The hall is entered in 20020 and not in the capital 20001, so the selected city has to
    // change along with the scene.
    EXPECT_TRUE(g_currentSelectedCity.is(20020));
    EXPECT_EQ(inner->getOpenBuilding(), InnerCity2::kRecruitHall);
}

}  // namespace
