// The inner city's guide steps: both tables walked without widgets (in the design window and a
// taller one), then the preparations and the taps on a running inner city.
#include "tests/worldmap/WorldMapTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <functional>

#include "city/FixWall.h"
#include "city/QuicklyRH.h"
#include "city/RecuriHeroLayer.h"
#include "core/Hero.h"
#include "platform/engine/Sprite.h"
#include "tests/connection/PlayerState.h"
#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "manor/ManorCreate.h"
#include "ui/ClippingGuide.h"

using namespace worldmap_test;

namespace {

using Facts = InnerCity2::GuideFacts;
using Prep = InnerCity2::GuidePrep;
using Action = InnerCity2::GuideAction;

// Window the first-table points are written for; its middle is y = 568, the height at which the
// girl's overlays sit.
const eng::Size kDesign(640, 1136);
const eng::Size kTall(640, 1280);  // d = 72

// Calls the table function directly, so no scene or server is needed. Each row is checked in both
// windows: most holes rise by 72 in the tall one (400 becomes 472), while the holes at y = 55 drop
// by 72 to -17.
TEST(InnerCityGuideTables, TheFirstTableRowByRow) {
    struct Case {
        const char* name;
        const char* code;
        std::function<void(Facts&)> set;
        Prep prep;
        // Compared only when the preparation is OpenRing. In the other rows the 0 is a filler,
        // although 0 is also the gate.
        int building;
        int step;
        Vec2 design, tall;
        const char* key;
        bool girl;
    };
    // For rows that need nothing beyond the starting facts, which are the code and leadership 1.
    auto same = [](Facts&) {};
    // The girl's hole follows the middle of the window: 1136 / 2 = 568 and 1280 / 2 = 640.
    const Vec2 c1(340, 568), c2(340, 640);
    const Case cases[] = {
        {"ZMWJ without the sciences", "ZMWJ", same, Prep::None, 0, 1032, c1, c2, "guide_recuri_hero6", true},
        {"ZMWJ leadership 2", "ZMWJ", [](Facts& f) { f.leasshipS = 2; }, Prep::None, 0, 1006, Vec2(370, 400),
         Vec2(370, 472), "guide_recuri_hero1", false},
        {"ZMWJ manor science 1", "ZMWJ", [](Facts& f) { f.createiveS = 1; }, Prep::None, 0, 1006, Vec2(370, 400),
         Vec2(370, 472), "guide_recuri_hero1", false},
        {"HJLZ", "HJLZ", same, Prep::None, 0, 1009, Vec2(347, 690), Vec2(347, 762), "guide_to_hjlz1", false},
        {"ZBJD identified", "ZBJD", [](Facts& f) { f.identified = true; }, Prep::None, 0, 1036, Vec2(410, 55),
         Vec2(410, -17), "guide_to_zbjd4", false},
        {"ZBJD nothing identified", "ZBJD", same, Prep::OpenRing, InnerCity2::kBlacksmith, 1015, Vec2(215, 420),
         Vec2(215, 492), "guide_to_zbjd1", false},
        {"JZJZ", "JZJZ", same, Prep::RightEdge, 0, 1007, Vec2(140, 315), Vec2(140, 387), "guide_to_jzjz4", false},
        {"ZYDH", "ZYDH", same, Prep::None, 0, 1018, Vec2(380, 200), Vec2(380, 272), "guide_to_zydh1", false},
        {"XSDL", "XSDL", same, Prep::OpenRing, InnerCity2::kGate, 1001, Vec2(70, 245), Vec2(70, 317), "guide_to_xsdl1",
         false},
        {"JRJT", "JRJT", same, Prep::SwitchBars, 0, 1030, Vec2(410, 55), Vec2(410, -17), "guide_to_jrjt1", false},
        {"BDBG", "BDBG", same, Prep::OpenRing, InnerCity2::kGate, 1004, Vec2(70, 460), Vec2(70, 532), "guide_to_bdbg6",
         false},
        {"LQRW", "LQRW", same, Prep::None, 0, 1034, c1, c2, "guide_to_lqrw", true},
        {"BDWT", "BDWT", same, Prep::None, 0, 1037, c1, c2, "guide_to_bdwt", true},
        {"BDCZ", "BDCZ", same, Prep::None, 0, 7, Vec2(610, 512), Vec2(610, 584), "guide_to_world", false},
        {"CKYJ", "CKYJ", same, Prep::None, 0, 1038, Vec2(77, 1000), Vec2(77, 1072), "guide_to_ckyj1", false},
        {"CKBZ", "CKBZ", same, Prep::None, 0, 1039, c1, c2, "guide_to_ckbz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facts f;
        f.code = c.code;
        // Set before the row's own change, so that a row can override it. "ZMWJ" gives step 1032
        // with leadership 1, and 1006 once leadership is 2 or the manor science is 1.
        f.leasshipS = 1;
        c.set(f);
        // Pairs each window with the hole expected in it, so one body checks both columns of the
        // row.
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const InnerCity2::GuidePlacement p = InnerCity2::guidePlacement(f, win);
            ASSERT_TRUE(p.shown);
            EXPECT_EQ(p.prep, c.prep);
            if (c.prep == Prep::OpenRing) EXPECT_EQ(p.building, c.building);
            EXPECT_EQ(p.hint.step, c.step);
            EXPECT_EQ(p.hint.hole, hole) << win.height;
            EXPECT_EQ(p.hint.textKey, c.key);
            EXPECT_EQ(p.hint.girl, c.girl);
        }
    }
    // Codes without a row show no guide: the empty code, two codes the table doesn't hold, and a
    // lower-case "zmwj", which proves that the match is case-sensitive.
    for (const char* code : {"", "ZMXB", "BDBZ", "zmwj"}) {
        Facts f;
        f.code = code;
        EXPECT_FALSE(InnerCity2::guidePlacement(f, kDesign).shown) << code;
    }
}

// Maps a tapped step to what it does and to the overlay that follows. Most ring steps press the
// button with their own number, but the tags of the menu and head buttons differ from the step, as
// in 1030 to 10 or 1036 to 16.
TEST(InnerCityGuideTables, TheSecondTableRowByRow) {
    struct Case {
        int step;
        Action action;
        int tag;
        // Step of the following overlay; 0 means the chain ends here and the hole, text and girl
        // columns are not compared.
        int next;
        Vec2 design, tall;
        const char* key;
        bool girl;
    };
    const Vec2 none;
    // The hole after 1033 stays at (510, 50) in both windows, unlike the others. Steps 1037 and
    // 1039 both lead to 1036, but with x = 405 and x = 410, so the two rows can't be merged.
    const Case cases[] = {
        {1001, Action::RingButton, 1001, 0, none, none, "", false},
        {1004, Action::RingButton, 1004, 0, none, none, "", false},
        {1006, Action::RingButton, 1006, 0, none, none, "", false},
        {1007, Action::RingButton, 1007, 0, none, none, "", false},
        {1009, Action::RingButton, 1009, 0, none, none, "", false},
        {1015, Action::RingButton, 1015, 0, none, none, "", false},
        {1018, Action::RingButton, 1018, 0, none, none, "", false},
        {1030, Action::MenuButton, 10, 0, none, none, "", false},
        {1031, Action::MenuButton, 9, 0, none, none, "", false},
        {1032, Action::Overlay, 0, 1033, Vec2(340, 568), Vec2(340, 640), "guide_recuri_hero7", true},
        {1033, Action::SwitchThenOverlay, 0, 1031, Vec2(510, 50), Vec2(510, 50), "guide_clip_person", false},
        {1034, Action::Overlay, 0, 1035, Vec2(240, 1005), Vec2(240, 1077), "guide_recuri_hero4", false},
        {1035, Action::HeadButton, 2003, 0, none, none, "", false},
        {1036, Action::MenuButton, 16, 0, none, none, "", false},
        {1037, Action::SwitchBackThenOverlay, 0, 1036, Vec2(405, 55), Vec2(405, -17), "guide_to_zbjd4", false},
        {1038, Action::MenuButton, 2001, 0, none, none, "", false},
        {1039, Action::SwitchBackThenOverlay, 0, 1036, Vec2(410, 55), Vec2(410, -17), "guide_to_zbjd4", false},
        {7, Action::ToWorld, 0, 0, none, none, "", false},
        {1002, Action::Nothing, 0, 0, none, none, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const InnerCity2::GuideFollow f = InnerCity2::guideFollow(c.step, win);
            EXPECT_EQ(f.action, c.action);
            EXPECT_EQ(f.tag, c.tag);
            EXPECT_EQ(f.next.step, c.next);
            // Moves on to the next window, since a step without a follower has no hint worth
            // comparing.
            if (c.next == 0) continue;
            EXPECT_EQ(f.next.hole, hole) << win.height;
            EXPECT_EQ(f.next.textKey, c.key);
            EXPECT_EQ(f.next.girl, c.girl);
        }
    }
}

// ---- on a running inner city ----

constexpr int kOwnCity = 20001;

// Runs the guide on a real scene. The tests enter with a fresh code, read the overlay from the
// main menu, and then either call the overlay's callback through tapGuide or touch the screen at
// the hole.
class InnerCityGuideTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        g_currentSelectedCity.setId(kOwnCity);
        // Leadership 1 selects the girl's chain for "ZMWJ". The recruit test raises it to 2 to get
        // the ring step instead.
        UserInfo::getInstance()->leasshipS = 1;
        connect();
    }
    InnerCity2* enter(const std::string& code, int building = 0) {
        // Must come before the scene is built, because the guide that the scene shows on entry is
        // chosen from this code.
        UserInfo::getInstance()->fresh_code = code;
        driver.runScene(InnerCity2::scene(building));
        driver.frame();
        return inner();
    }
    InnerCity2* inner() const { return dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag)); }
    // The overlay hangs on the main menu, not on the city layer, so a search among the city's
    // children would miss it. Gives null when there is no menu or no overlay.
    ClippingGuide* guide() const {
        TopMenu* menu = mainMenu();
        return menu ? dynamic_cast<ClippingGuide*>(menu->getChildByTag(InnerCity2::kGuideTag)) : nullptr;
    }
    // Counts by type and not by tag, because a lookup by tag returns a single child and would hide
    // a second overlay. Needs a main menu on the scene.
    int guides() const {
        int n = 0;
        for (eng::Node* child : mainMenu()->getChildren()) n += dynamic_cast<ClippingGuide*>(child) ? 1 : 0;
        return n;
    }
    // The overlay's callback, as the overlay calls it.
    void tapGuide(int step) {
        // These assertions leave only this helper, and the calling test goes on. Checking the step
        // here also proves that the previous tap put up the right overlay.
        ClippingGuide* g = guide();
        ASSERT_NE(g, nullptr) << step;
        ASSERT_EQ(g->step, step);
        // The callback reads the step from the sender's tag, so a bare button is enough. The
        // reference holds it during the call, since it has no parent.
        auto b = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
        b->setTag(step);
        inner()->clipCallBack(b.get(), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    template <class T>
    T* onScene() const {
        // Looks only at the scene's direct children and returns the first match, so a screen
        // nested deeper is not found.
        for (eng::Node* n : scene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
    // -1 stands for no ring or no inner city; 0 can't be used for that, because it is the gate.
    int openRing() const { return inner() && inner()->getRing() ? inner()->getRing()->getBuilding() : -1; }
};

// Every case enters with building 0, which opens no ring by itself, so a ring found here was
// opened by the guide's preparation.
TEST_F(InnerCityGuideTest, ThePreparationsOpenARingJumpToTheRightEdgeOrSwitchTheBars) {
    struct Case {
        const char* code;
        // "JZJZ" expects no ring although its step 1007 is a ring button: its preparation only
        // scrolls the picture.
        int ring;  // -1 none
        bool rightEdge;
        bool expanded;
        int step;
    };
    const Case cases[] = {
        {"XSDL", InnerCity2::kGate, false, false, 1001},
        {"BDBG", InnerCity2::kGate, false, false, 1004},
        {"ZBJD", InnerCity2::kBlacksmith, false, false, 1015},
        {"JZJZ", -1, true, false, 1007},
        {"JRJT", -1, false, true, 1030},
        {"HJLZ", -1, false, false, 1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        InnerCity2* city = enter(c.code);
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(openRing(), c.ring);
        // Position of the container when the picture's right edge meets the window's right edge.
        // It is the lowest x the scroll view may reach.
        const float right = 640.f - InnerCity2::kContentSide;
        if (c.rightEdge)
            EXPECT_FLOAT_EQ(city->scrollView->getInnerContainerPosition().x, right);
        else
            EXPECT_FLOAT_EQ(city->scrollView->getInnerContainerPosition().x, -InnerCity2::kEnterShift);
        EXPECT_EQ(mainMenu()->isExpanded(), c.expanded);
        ASSERT_NE(guide(), nullptr);
        EXPECT_EQ(guide()->step, c.step);
        EXPECT_EQ(guide()->getLocalZOrder(), GuideStep::kZOrder);
        // Asks for the guide again while one is already showing; the old overlay has to be
        // replaced or kept, not joined by a second.
        city->freshClipGuide();
        EXPECT_EQ(guides(), 1) << "at most one inner-city overlay";
    }
}

// Runs each code with the bars collapsed and expanded. Both must end collapsed: a switch made
// without looking at the state would expand bars that were already collapsed.
TEST_F(InnerCityGuideTest, TheHeroListStepsSwitchTheBarsBackOnlyWhenSwitched) {
    for (const char* code : {"BDWT", "CKBZ"}) {
        for (bool expanded : {false, true}) {
            SCOPED_TRACE(std::string(code) + (expanded ? " expanded" : " collapsed"));
            enter(code);
            // The call toggles the bars. They start collapsed for both codes, so one call expands
            // them, which the next assertion confirms.
            if (expanded) mainMenu()->callMenuSwitch(nullptr);
            ASSERT_EQ(mainMenu()->isExpanded(), expanded);
            const int step = std::string(code) == "BDWT" ? 1037 : 1039;
            tapGuide(step);
            EXPECT_FALSE(mainMenu()->isExpanded());
            ASSERT_NE(guide(), nullptr);
            EXPECT_EQ(guide()->step, 1036);
            // Both codes arrive at step 1036, so only x tells which row placed the hole: 405 after
            // 1037, 410 after 1039.
            EXPECT_EQ(guide()->guidePoint.x, step == 1037 ? 405 : 410);
        }
    }
}

// Follows 1032 to 1033 to 1031. The second tap has to expand the bars before it puts up the last
// overlay.
TEST_F(InnerCityGuideTest, TheGirlChainWithoutTheSciencesLeadsToTheProfileEntry) {
    enter("ZMWJ");
    ASSERT_NE(guide(), nullptr);
    EXPECT_TRUE(guide()->girlMode);
    tapGuide(1032);
    tapGuide(1033);
    EXPECT_TRUE(mainMenu()->isExpanded());
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 1031);
    EXPECT_EQ(guide()->guidePoint, Vec2(510, 50));
}

TEST_F(InnerCityGuideTest, TheRoadRepairOpensFromTheGatesHole) {
    answer("city.status", nullptr);
    enter("XSDL");
    ASSERT_EQ(guide()->step, 1001);
    // A touch at the hole's point instead of a direct callback, so this also checks that the
    // overlay takes the touch and reports its step.
    driver.tapAt(guide()->guidePoint);
    driver.frame();
    EXPECT_EQ(guide(), nullptr);
    EXPECT_NE(onScene<FixWall>(), nullptr);
}

TEST_F(InnerCityGuideTest, TheToWorldHoleLeavesForTheWorldMap) {
    enter("BDCZ");
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, InnerCity2::kToWorldTag);
    tapGuide(InnerCity2::kToWorldTag);
    // tapGuide has already run one frame; this second one gives the scene change time to finish
    // before the new scene is searched.
    driver.frame();
    EXPECT_NE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)), nullptr);
}

// "JZJZ" in the capital: the fief's hole opens manor creation, with or without the fief's ring.
TEST_F(InnerCityGuideTest, TheFiefsHoleOpensManorCreation) {
    // The gate's 0 opens nothing on entry, so that pass has no ring and the callback must open
    // manor creation without a ring button to press. The fief's pass has the ring on show.
    for (int building : {InnerCity2::kGate, InnerCity2::kFief}) {
        SCOPED_TRACE(building);
        enter("JZJZ", building);
        EXPECT_EQ(openRing(), building == InnerCity2::kFief ? building : -1);
        if (building == InnerCity2::kFief) {
            driver.advance(0.6);  // the ring has grown to its size
            // The ring is placed by the scene and the hole by the guide's table, so this catches
            // either of them moving away from the other.
            EXPECT_TRUE(testsupport::holeOn(guide(), inner()->getRing()->button(1007)));
        }
        tapGuide(1007);
        EXPECT_EQ(guide(), nullptr);
        EXPECT_NE(onScene<ManorCreate>(), nullptr);
    }
}

// Sends tag 1002 while the overlay shows 1034, which is why tapGuide, with its check of the step,
// can't be used. 1002 is also a ring button that opens FixWall, so the test checks that no such
// screen appears.
TEST_F(InnerCityGuideTest, AStepWithoutARowOnlyRemovesTheOverlay) {
    enter("LQRW");
    ASSERT_NE(guide(), nullptr);
    auto b = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
    b->setTag(1002);
    inner()->clipCallBack(b.get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(guide(), nullptr);
    EXPECT_EQ(onScene<FixWall>(), nullptr);
    EXPECT_NE(inner(), nullptr);
}

// "ZMWJ" across the scenes: the world map's girl leaves for the recruit hall's ring, whose hole
// opens the hall; the hall's draw and take report the step, and the next code's first overlay
// points at the hall's close button.
TEST_F(InnerCityGuideTest, TheRecruitStepRunsFromTheWorldMapThroughTheHallsTake) {
    for (const char* p : {"new/public/life.png", "new/pic/skill/7.png", "new/pic/hero_head/default.png",
                          "new/public/probablity.png", "new/city_in/yjzj.png"})
        picture(p, 80, 80);
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::create("new/pic/skill/7.png", eng::Rect(0, 0, 64, 64)), "shengji_mingjiang.png");
    eng::UserDefault::getInstance()->setIntegerForKey(QuicklyRH::kTimesKey, 10);
    UserInfo* u = UserInfo::getInstance();
    // With leadership 2 "ZMWJ" leads to the ring's button 1006; the fixture's 1 would start the
    // girl's chain at 1032.
    u->leasshipS = 2;
    u->copper = 1000;
    u->recru_times = 15;
    auto draws = std::make_shared<UserPro>();
    draws->record_id = 1;
    draws->prop_id = RecuriHeroLayer::kDrawProp;
    draws->count = 2;
    DataCacheManager::getInstance()->addToUserPropertys(draws);
    auto hero = std::make_shared<Hero>();
    hero->id = 1;
    DataCacheManager::getInstance()->heroList.push_back(hero);
    // Fills the drawn hero's record. The answer is run when the request arrives, so the draw can
    // be tapped at any later point.
    auto candidate = [](sfs::SFSObjectPtr& p) {
        p->putInt("id", 501);
        for (const char* k : {"kungfu", "intell", "leadership", "tough"}) p->putInt(k, 50);
        for (const char* k : {"infantry_trend", "horse_trend", "engineer_trend", "politic_trend", "characters"})
            p->putInt(k, 1);
        p->putUtfString("name", "Wu");
        p->putUtfString("image", "plain");
    };
    answer("user_swordman.last_cry_out", nullptr);
    answer("user_swordman.cry_out", candidate);
    answer("user_swordman.confirm_recru",
           [](sfs::SFSObjectPtr& p) { p->putUtfString("hero", conntest::heroRecord(7001, 20, 20001, 100)); });
    // The answer carries the next code. The wait near the end watches for it to reach the player's
    // data.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "ZMXB"); });

    u->fresh_code = "ZMWJ";
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.2);
    auto* girl = dynamic_cast<ClippingGuide*>(mainMenu()->getChildByTag(WorldMap2::kGuideTag));
    ASSERT_NE(girl, nullptr);
    // The world map numbers its steps on its own and keeps its overlay under its own tag, so
    // guide() would not be the right lookup here.
    EXPECT_EQ(girl->step, 34);
    driver.tapAt(girl->guidePoint);
    driver.frame();
    ASSERT_NE(inner(), nullptr);
    // The fixture selected 20001, so 20020 shows that the tap on the world map changed the city.
    EXPECT_TRUE(g_currentSelectedCity.is(20020));
    // The inner city's row for "ZMWJ" has no preparation, so this ring comes from the building the
    // scene was entered with.
    EXPECT_EQ(openRing(), InnerCity2::kRecruitHall);
    tapGuide(1006);
    auto* hall = onScene<RecuriHeroLayer>();
    ASSERT_NE(hall, nullptr);
    // Keeps the hall valid for the later lookups on it, whatever the scene does with it meanwhile.
    eng::RefPtr<RecuriHeroLayer> keep(hall);
    ASSERT_TRUE(roundTrip("user_swordman.last_cry_out"));
    driver.frame();

    // The hall's own overlays: the girl, the draw, the girl, the take.
    auto hallGuide = [&](eng::Node* parent) {
        // The parent matters: the girl's overlays hang on the scene, the draw's and the take's on
        // the hall itself, all under one tag.
        return dynamic_cast<ClippingGuide*>(parent->getChildByTag(RecuriHeroLayer::kGuideTag));
    };
    auto tapHall = [&](eng::Node* parent) {
        ClippingGuide* g = hallGuide(parent);
        ASSERT_NE(g, nullptr);
        // Waits out a pop-up that would lie over the hole. The overlay was looked up before the
        // wait, so it has to outlive it.
        if (popup()) driver.advance(2.1);
        driver.tapAt(g->guidePoint);
        driver.frame();
    };
    // Each tap puts up the next overlay, and the draw's and the take's answers must arrive before
    // the following tap. Changing this order leaves tapHall without an overlay to find.
    tapHall(scene());
    tapHall(hall);
    ASSERT_TRUE(roundTrip("user_swordman.cry_out"));
    tapHall(scene());
    tapHall(hall);
    ASSERT_TRUE(roundTrip("user_swordman.confirm_recru"));
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    // The report shows no waiting overlay: wait for its answer itself.
    EXPECT_TRUE(pumpUntil([&] { return u->fresh_code == "ZMXB"; }));
    driver.frame();
    // The report must name the finished step, "ZMWJ", although the player's code has already moved
    // on to "ZMXB" by now.
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "ZMWJ");
    EXPECT_NE(hallGuide(scene()), nullptr) << "the next code's first overlay";
}

}  // namespace
