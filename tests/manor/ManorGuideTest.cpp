// The manor's guide steps: the timer a code starts, the timed hints, the "JZJZ" building sequence
// and the table of what follows a tap, walked without widgets; then the building sequence on a
// running manor against the loopback game server, up to its hand-over to the resource overview.
#include "tests/manor/ManorTestSupport.h"

#include <functional>

#include "city/InnerCity2.h"
#include "manor/ManorInfoLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/WarnBox.h"
#include "core/SafeFormat.h"
#include "tests/support/common/GuideHole.h"
#include "ui/ClippingGuide.h"
#include "worldmap/ResourceLayer.h"

using namespace manor_test;

namespace {

using Facts = ManorLayer2::GuideFacts;
using Timer = ManorLayer2::GuideTimer;
using Parent = ManorLayer2::GuideParent;
using Seq = ManorLayer2::GuideSequence;
using Action = ManorLayer2::GuideAction;

// The table tests work out each hole for both window sizes. Most holes rise by 72 on the taller
// one, such as 505 to 577, but those of 2010, 2012 and 2014 sink by 72, from 150 to 78 or from 50
// to -22. A negative y in the tables is therefore intended.
const eng::Size kDesign(640, 1136);
const eng::Size kTall(640, 1280);  // (H - 1136) / 2 = 72

// The common starting point of the table cases: one manor, a capital that is not selected, and no
// food prop set. Each case then changes just the facts it is about. In the case names q is 10 with
// the queue prop held and 30 at the middle limit.
Facts jzjz(int q) {
    Facts f;
    f.code = "JZJZ";
    f.q = q;
    f.capital = 20020;
    f.manors = 1;
    f.leasshipS = 1;
    return f;
}

TEST(ManorGuideTables, TheCodeDecidesWhichTimerRuns) {
    struct Case {
        const char* name;
        std::function<void(Facts&)> set;
        Timer timer;
    };
    // For "JZJZ" q is weighed first: 10 gives the hint even with the capital selected, and 30
    // gives the sequence without a look at the city. At 20 the selected city decides between hint,
    // sequence and no timer.
    const Case cases[] = {
        {"queue prop held", [](Facts& f) { f.q = 10; }, Timer::Hint},
        {"queue prop held, capital selected", [](Facts& f) { f.q = 10; f.capitalSelected = true; }, Timer::Hint},
        {"first manor's city, q 20", [](Facts& f) { f.firstManorCitySelected = true; }, Timer::Hint},
        {"capital selected, q 20", [](Facts& f) { f.capitalSelected = true; }, Timer::Sequence},
        {"middle limit", [](Facts& f) { f.q = 30; }, Timer::Sequence},
        {"another city, q 20", [](Facts&) {}, Timer::None},
        {"ZMXB", [](Facts& f) { f.code = "ZMXB"; }, Timer::Hint},
        {"BDBZ", [](Facts& f) { f.code = "BDBZ"; }, Timer::Hint},
        {"HJLZ", [](Facts& f) { f.code = "HJLZ"; }, Timer::Hint},
        {"ZMWJ", [](Facts& f) { f.code = "ZMWJ"; }, Timer::None},
        {"no code", [](Facts& f) { f.code.clear(); }, Timer::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Facts are built anew for each case, so nothing set by one case reaches the next. A case
        // that leaves q alone runs with 20.
        Facts f = jzjz(20);
        c.set(f);
        EXPECT_EQ(ManorLayer2::guideTimer(f), c.timer);
    }
}

TEST(ManorGuideTables, TheTimedHints) {
    struct Case {
        const char* name;
        std::function<void(Facts&)> set;
        int number;
        Vec2 design, tall;
        const char* key;
        bool girl;
        Parent parent;
    };
    // The hole used by the hints with the girl. Its y is half the window height, 568 of 1136 and
    // 640 of 1280.
    const Vec2 c1(340, 568), c2(340, 640);
    const Case cases[] = {
        {"queue prop held", [](Facts& f) { f.q = 10; }, 30, c1, c2, "guide_to_jzjz6", true, Parent::Scene},
        {"first manor's city, q 20", [](Facts& f) { f.firstManorCitySelected = true; }, 2016, c1, c2,
         "guide_to_manor11", true, Parent::Scene},
        {"ZMXB", [](Facts& f) { f.code = "ZMXB"; }, 2004, Vec2(385, 395), Vec2(385, 467), "guide_to_zmxb1", false,
         Parent::Menu},
        {"BDBZ", [](Facts& f) { f.code = "BDBZ"; }, 2005, Vec2(385, 500), Vec2(385, 572), "guide_to_bdbz1", false,
         Parent::Menu},
        {"HJLZ", [](Facts& f) { f.code = "HJLZ"; }, 57, Vec2(610, 640), Vec2(610, 712), "guide_to_jzjz11", false,
         Parent::Menu},
        {"JZJZ elsewhere", [](Facts&) {}, 0, Vec2(), Vec2(), "", false, Parent::Menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facts f = jzjz(20);
        c.set(f);
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const ManorLayer2::GuideHint h = ManorLayer2::timedHint(f, win);
            EXPECT_EQ(h.number, c.number);
            // Number 0 means that no hint is due; the hole, text and parent then carry no meaning
            // and are not compared.
            if (c.number == 0) continue;
            EXPECT_EQ(h.hole, hole) << win.height;
            EXPECT_EQ(h.textKey, c.key);
            EXPECT_EQ(h.girl, c.girl);
            EXPECT_EQ(h.parent, c.parent);
        }
    }
}

// Places 1 to 11 empty unless built here; place 7's building at the level and end time given.
std::map<int, ManorBuilding> placesWith(std::initializer_list<int> built, int level7 = 1, int end7 = 0) {
    // Places 1 to 11 can be built on and 12 to 20 are waste land, so the sequence under test has
    // to stop at place 11 and not take a later place for an empty one.
    std::map<int, ManorBuilding> places;
    for (int n = 1; n <= 20; ++n) {
        ManorBuilding p;
        p.pos = n;
        p.bId = n <= 11 ? kEmptyLand : kWasteLand;
        places[n] = p;
    }
    // Place 7 takes the level and end time passed in; the other built places are idle at level 2.
    // Without 7 in the list both arguments have no effect. An end time such as kNow + 60 also sets
    // isBuild, so that the place counts as upgrading.
    for (int n : built) {
        places[n].bId = 30;
        places[n].lvl = n == 7 ? level7 : 2;
        places[n].endT = n == 7 ? end7 : 0;
        places[n].isBuild = n == 7 && end7 != 0;
    }
    return places;
}

TEST(ManorGuideTables, TheBuildingSequence) {
    struct Case {
        const char* name;
        std::function<void(Facts&)> set;
        std::map<int, ManorBuilding> places;
        Seq what;
        int number;
        Vec2 design, tall;
        const char* key;
        bool girl;
        Parent parent;
    };
    const Vec2 c1(340, 568), c2(340, 640);
    auto same = [](Facts&) {};
    // With the capital selected the search begins at place 9 instead of 7, so an empty 7 and 8 are
    // passed over.
    auto capital = [](Facts& f) { f.capitalSelected = true; };
    auto fed = [](Facts& f) { f.xzfn = true; };
    const Vec2 none;
    // The lowest empty place from the starting point wins, and its overlay is 1000 plus the place:
    // with just 8 built it is 1007. Once 7 to 11 stand, an idle place 7 at level 1 comes first
    // (2019), then a missing food prop (2013). With the prop, one manor and a known capital lead
    // to 2020 or straight into the capital, depending on createiveS; otherwise the step is
    // submitted.
    const Case cases[] = {
        {"nothing built", same, placesWith({}), Seq::Overlay, 1007, Vec2(160, 505), Vec2(160, 577), "guide_to_manor12",
         false, Parent::Menu},
        {"7 and 8 built, 9 empty", same, placesWith({7, 8}), Seq::Overlay, 1009, Vec2(420, 500), Vec2(420, 572),
         "guide_to_manor14", false, Parent::Menu},
        {"8 built, 7 empty", same, placesWith({8}), Seq::Overlay, 1007, Vec2(160, 505), Vec2(160, 577),
         "guide_to_manor12", false, Parent::Menu},
        {"capital selected: from place 9", capital, placesWith({}), Seq::Overlay, 1009, Vec2(420, 500), Vec2(420, 572),
         "guide_to_manor14", false, Parent::Menu},
        {"capital selected, 9 built", capital, placesWith({9}), Seq::Overlay, 1010, Vec2(285, 570), Vec2(285, 642),
         "guide_to_manor15", false, Parent::Menu},
        {"place 10 with q 20: the queue girl", [](Facts& f) { f.q = 20; }, placesWith({7, 8, 9}), Seq::Overlay, 2011,
         c1, c2, "guide_to_manor17", true, Parent::Layer},
        {"place 10 with q 30", same, placesWith({7, 8, 9}), Seq::Overlay, 1010, Vec2(285, 570), Vec2(285, 642),
         "guide_to_manor15", false, Parent::Menu},
        {"place 11", same, placesWith({7, 8, 9, 10}), Seq::Overlay, 1011, Vec2(145, 640), Vec2(145, 712),
         "guide_to_manor16", false, Parent::Menu},
        {"all built, 7 idle at level 1", same, placesWith({7, 8, 9, 10, 11}), Seq::Overlay, 2019, c1, c2,
         "guide_to_jzjz8", true, Parent::Layer},
        {"all built, 7 upgrading, no food prop", same, placesWith({7, 8, 9, 10, 11}, 1, kNow + 60), Seq::Overlay, 2013,
         Vec2(250, 1080), Vec2(250, 1152), "guide_to_jzjz2", false, Parent::Menu},
        {"all built, 7 at level 2, no food prop", same, placesWith({7, 8, 9, 10, 11}, 2), Seq::Overlay, 2013,
         Vec2(250, 1080), Vec2(250, 1152), "guide_to_jzjz2", false, Parent::Menu},
        {"food prop, one manor, science 0", fed, placesWith({7, 8, 9, 10, 11}, 2), Seq::CapitalHint, 2020, c1, c2,
         "guide_to_jzjz9", true, Parent::Scene},
        {"food prop, one manor, science 1", [](Facts& f) { f.xzfn = true; f.createiveS = 1; },
         placesWith({7, 8, 9, 10, 11}, 2), Seq::EnterCapital, 0, none, none, "", false, Parent::Menu},
        {"food prop, two manors", [](Facts& f) { f.xzfn = true; f.manors = 2; }, placesWith({7, 8, 9, 10, 11}, 2),
         Seq::Submit, 0, none, none, "", false, Parent::Menu},
        {"food prop, no capital", [](Facts& f) { f.xzfn = true; f.capital = 0; }, placesWith({7, 8, 9, 10, 11}, 2),
         Seq::Submit, 0, none, none, "", false, Parent::Menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base is q 30, at which place 10 gets its own overlay, 1010. The case that sets q to
        // 20 expects the girl of 2011 in its place.
        Facts f = jzjz(30);
        c.set(f);
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const ManorLayer2::GuideSequenceStep s = ManorLayer2::guideSequence(f, c.places, win);
            EXPECT_EQ(s.what, c.what);
            EXPECT_EQ(s.hint.number, c.number);
            // EnterCapital and Submit show no overlay, so there is no hint to compare beyond its
            // number.
            if (c.number == 0) continue;
            EXPECT_EQ(s.hint.hole, hole) << win.height;
            EXPECT_EQ(s.hint.textKey, c.key);
            EXPECT_EQ(s.hint.girl, c.girl);
            EXPECT_EQ(s.hint.parent, c.parent);
        }
    }
}

TEST(ManorGuideTables, WhatFollowsATap) {
    struct Case {
        const char* name;
        int number;
        std::function<void(Facts&)> set;
        // The level of the building on place 7, which decides what follows 1007: at 0 the ring's
        // building button 10 comes next, at 1 the upgrade button 51.
        int level7;
        Action action;
        // What the tag means depends on the action: a place number for TapPlace, a button of the
        // ring for RingButton, a button of the main menu for MenuButton. For Switch, Sequence and
        // Nothing it is 0.
        int tag;
        bool switchFirst, collapseFirst, touchEnd;
        // The overlay shown right after the tap, or 0 for none. After 40 and 51 it is 0 because
        // the sequence is worked out again once the server has answered, from the places as they
        // are then.
        int next;
        Vec2 design, tall;
        const char* key;
        bool girl;
        Parent parent;
    };
    const Vec2 c1(340, 568), c2(340, 640), none;
    auto same = [](Facts&) {};
    // The building steps form a chain: 1007 leads to 10, 10 to 1008, 1008 to 20, and so on to 40.
    // Overlay 30 is the fork, since q decides whether the bag (2012), the queue girl (2011) or
    // place 10 (1010) follows.
    const Case cases[] = {
        {"2016", 2016, same, 0, Action::Sequence, 0, false, false, false, 0, none, none, "", false, Parent::Menu},
        {"2019", 2019, same, 1, Action::Nothing, 0, false, false, false, 1007, Vec2(160, 505), Vec2(160, 577),
         "guide_to_manor9", false, Parent::Menu},
        {"2020", 2020, same, 0, Action::Switch, 0, true, false, false, 2014, Vec2(520, 50), Vec2(520, -22),
         "guide_clip_person1", false, Parent::Menu},
        {"1007 empty", 1007, same, 0, Action::TapPlace, 7, false, false, false, 10, Vec2(245, 465), Vec2(245, 537),
         "guide_to_manor4", false, Parent::Menu},
        {"1007 level 1", 1007, same, 1, Action::TapPlace, 7, false, false, false, 51, Vec2(160, 405), Vec2(160, 477),
         "guide_to_up", false, Parent::Menu},
        {"1008", 1008, same, 0, Action::TapPlace, 8, false, false, false, 20, Vec2(482, 370), Vec2(482, 442),
         "guide_to_manor5", false, Parent::Menu},
        {"1009", 1009, same, 0, Action::TapPlace, 9, false, false, false, 30, Vec2(415, 395), Vec2(415, 467),
         "guide_to_manor6", false, Parent::Menu},
        {"1010", 1010, same, 0, Action::TapPlace, 10, false, false, false, 50, Vec2(190, 635), Vec2(190, 707),
         "guide_to_manor8", false, Parent::Menu},
        {"1011", 1011, same, 0, Action::TapPlace, 11, false, false, false, 40, Vec2(220, 705), Vec2(220, 777),
         "guide_to_manor7", false, Parent::Menu},
        {"10", 10, same, 0, Action::RingButton, 10, false, false, false, 1008, Vec2(575, 415), Vec2(575, 487),
         "guide_to_manor13", false, Parent::Menu},
        {"20", 20, same, 0, Action::RingButton, 20, false, false, false, 1009, Vec2(420, 500), Vec2(420, 572),
         "guide_to_manor14", false, Parent::Menu},
        {"50", 50, same, 0, Action::RingButton, 50, false, false, false, 1011, Vec2(145, 640), Vec2(145, 712),
         "guide_to_manor16", false, Parent::Menu},
        {"40", 40, same, 0, Action::RingButton, 40, false, false, false, 0, none, none, "", false, Parent::Menu},
        {"51", 51, same, 0, Action::RingButton, 51, false, false, false, 0, none, none, "", false, Parent::Menu},
        {"30 with the prop", 30, [](Facts& f) { f.q = 10; }, 0, Action::Ring30, 30, false, true, false, 2012,
         Vec2(585, 150), Vec2(585, 78), "guide_to_package", false, Parent::Menu},
        {"30 with q 20", 30, [](Facts& f) { f.q = 20; }, 0, Action::Ring30, 30, false, false, false, 2011, c1, c2,
         "guide_to_manor17", true, Parent::Layer},
        {"30 with q 30", 30, same, 0, Action::Ring30, 30, false, false, false, 1010, Vec2(285, 570), Vec2(285, 642),
         "guide_to_manor15", false, Parent::Menu},
        {"2011", 2011, same, 0, Action::Switch, 0, true, false, false, 2010, Vec2(585, 150), Vec2(585, 78),
         "guide_to_shop", false, Parent::Menu},
        {"2010 the mall", 2010, same, 0, Action::MenuButton, 7, false, false, false, 0, none, none, "", false,
         Parent::Menu},
        {"2012 the bag", 2012, same, 0, Action::MenuButton, 6, false, false, false, 0, none, none, "", false,
         Parent::Menu},
        {"2013 the resources", 2013, same, 0, Action::HeadButton, 0, false, false, false, 0, none, none, "", false,
         Parent::Menu},
        {"2014 the profile", 2014, same, 0, Action::MenuButton, 9, false, false, false, 0, none, none, "", false,
         Parent::Menu},
        {"2015 without the sciences", 2015, same, 0, Action::Switch, 0, true, false, false, 2014, Vec2(520, 50),
         Vec2(520, -22), "guide_clip_person", false, Parent::Menu},
        {"2015 with leadership 2", 2015, [](Facts& f) { f.leasshipS = 2; }, 0, Action::Nothing, 0, false, false, false,
         57, Vec2(610, 640), Vec2(610, 712), "guide_to_jzjz11", false, Parent::Menu},
        {"2004 recruiting", 2004, same, 0, Action::LayerButton, 2004, false, false, true, 0, none, none, "", false,
         Parent::Menu},
        {"2005 troops", 2005, same, 0, Action::LayerButton, 2005, false, false, true, 0, none, none, "", false,
         Parent::Menu},
        {"57 to the city", 57, same, 0, Action::LayerButton, 57, false, false, false, 0, none, none, "", false,
         Parent::Menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facts f = jzjz(30);
        c.set(f);
        for (const auto& [win, hole] : {std::pair{kDesign, c.design}, std::pair{kTall, c.tall}}) {
            const ManorLayer2::GuideFollow got = ManorLayer2::guideFollow(c.number, f, c.level7, win);
            EXPECT_EQ(got.action, c.action);
            EXPECT_EQ(got.tag, c.tag);
            EXPECT_EQ(got.switchFirst, c.switchFirst);
            EXPECT_EQ(got.collapseFirst, c.collapseFirst);
            EXPECT_EQ(got.touchEnd, c.touchEnd);
            EXPECT_EQ(got.next.number, c.next);
            if (c.next == 0) continue;
            EXPECT_EQ(got.next.hole, hole) << win.height;
            EXPECT_EQ(got.next.textKey, c.key);
            EXPECT_EQ(got.next.girl, c.girl);
            EXPECT_EQ(got.next.parent, c.parent);
        }
    }
}

// ---- on a running manor ----

class ManorGuideTest : public ManorTest {
protected:
    // The base fixture must be set up first, as the lines after it change the city, user and manor
    // it provides. Tests that need another start override these values before they open the manor.
    void SetUp() override {
        ManorTest::SetUp();
        // The capital of country 7 is city 20020 here, not the manor's city.
        city(kCity)->type = 20;
        // At leadership 2 a tap on 2015 would lead to 57; with 1 it leads to 2014, which the test
        // with two manors relies on.
        UserInfo::getInstance()->leasshipS = 1;
        UserInfo::getInstance()->fresh_code = "JZJZ";
        atMiddleLimit();
        int next = 900;
        // The lambda is mutable so that it can count up its own copy of next: the first building
        // gets id 900, the second 901. Buildings put up in one test thus have different ids.
        answer("manor_b.build", [next](sfs::SFSObjectPtr& p) mutable { p->putInt("mb_id", next++); });
        answer("manor_b.upgrade", nullptr);
    }
    // A manor prop other than 30: the first manor's queue is at the middle limit (q = 30).
    static void atMiddleLimit() {
        auto prop = std::make_shared<PropertyUsed>();
        prop->prop_id = 31;
        manor()->prop = prop;
    }
    ClippingGuide* guideOn(eng::Node* parent) const {
        // A missing parent, no child under the tag and a child of another type all give null, so
        // callers can try one parent after another.
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(ManorLayer2::kGuideTag)) : nullptr;
    }
    // The shown overlay, wherever it lies.
    ClippingGuide* shown() const {
        // The first overlay found is returned, in the order menu, scene, layer. A second one on a
        // later parent would go unnoticed here, which is why tests also check guides().
        if (ClippingGuide* g = guideOn(mainMenu())) return g;
        if (ClippingGuide* g = guideOn(scene())) return g;
        return guideOn(layer());
    }
    // Counts by type and not by tag, so two overlays under the same parent are both seen. The
    // menu, scene and layer must exist, since their children are read without a null check.
    int guides() const {
        int n = 0;
        for (eng::Node* parent : {static_cast<eng::Node*>(mainMenu()), static_cast<eng::Node*>(scene()),
                                  static_cast<eng::Node*>(layer())})
            for (eng::Node* child : parent->getChildren()) n += dynamic_cast<ClippingGuide*>(child) ? 1 : 0;
        return n;
    }
    // Passes the tap straight to clipCallBack with a throwaway button that carries the step as its
    // tag. The hole's position plays no part, so this proves the order of steps; the tests that
    // use driver.tapAt prove the geometry. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void tapGuide(int number) {
        ClippingGuide* g = shown();
        ASSERT_NE(g, nullptr) << number;
        ASSERT_EQ(g->step, number);
        eng::RefPtr<eng::ui::Button> b(eng::ui::Button::create());
        b->setTag(number);
        layer()->clipCallBack(b.get(), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    // Goes through one building: the overlay of the place opens its ring, then the overlay of the
    // ring's button, whose tag is the kind, sends the order. The argument nth is the running
    // number of "manor_b.build" requests in the test, so five buildings in a row pass 1 to 5.
    void buildOn(int pos, int kind, size_t nth) {
        tapGuide(1000 + pos);
        ASSERT_NE(ring(), nullptr);
        EXPECT_EQ(ring()->placeTag, 1000 + pos);
        tapGuide(kind);
        ASSERT_TRUE(roundTrip("manor_b.build", nth));
        // The newest request is the one just sent; earlier buildings of the same test are still in
        // the list.
        auto sent = requests("manor_b.build").back();
        EXPECT_EQ(sent->getInt("position"), pos);
        EXPECT_EQ(sent->getInt("building_id"), kind);
        driver.frame();
    }
};

TEST_F(ManorGuideTest, TheBuildingSequenceEndsAtTheResourceOverview) {
    answerInfo({});
    openManor();
    driver.frame();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 1007);
    EXPECT_EQ(shown()->getParent(), mainMenu());
    buildOn(7, 10, 1);
    buildOn(8, 20, 2);
    buildOn(9, 30, 3);
    buildOn(10, 50, 4);
    buildOn(11, 40, 5);
    // Place 11 is built: the sequence runs again and finds place 7 at work.
    EXPECT_TRUE(layer()->place(7)->isBuild);
    ASSERT_NE(shown(), nullptr);
    // The fresh building on place 7 is still at work, so the upgrade step 2019 is passed over, and
    // without the food prop the sequence points at the resources.
    EXPECT_EQ(shown()->step, 2013);
    EXPECT_EQ(guides(), 1);
    tapGuide(2013);
    EXPECT_NE(mainMenu()->getChildByTag(TopMenu::kResourceScreenTag), nullptr);
    // Opening the resource overview does not finish the step: the code is not submitted here.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
}

// The guide's skip button and the manor's name button both stand at the screen's top right, the
// skip over the name button's left part: a tap where both lie is the skip's (its question), and the
// manor's information does not open under the guide.
TEST_F(ManorGuideTest, WhereTheSkipLiesOverTheManorsNameButtonATapSkips) {
    answerInfo({});
    openManor();
    driver.frame();
    ClippingGuide* g = shown();
    ASSERT_NE(g, nullptr);
    eng::Node* skip = g->getChildByName("guideSkip");
    eng::Node* name = layer()->getChildByName("root") ? layer()->getChildByName("root")->getChildByName("btnManorInfo") : nullptr;
    ASSERT_NE(skip, nullptr);
    ASSERT_NE(name, nullptr);
    const eng::Rect s = testsupport::windowBox(*skip), n = testsupport::windowBox(*name);
    EXPECT_EQ(eng::Vec2(s.getMidX(), s.getMidY()), eng::Vec2(550, 1046));
    EXPECT_EQ(eng::Vec2(n.getMidX(), n.getMidY()), eng::Vec2(590, 1016));
    // The tap proves something only if the point lies in both boxes. Should the layout move either
    // button, this fails first instead of letting the test pass without an overlap.
    ASSERT_TRUE(n.containsPoint(eng::Vec2(560, 1020)) && s.containsPoint(eng::Vec2(560, 1020)));
    driver.tapAt(eng::Vec2(560, 1020));
    driver.frame();
    auto* question = dynamic_cast<WarnBox*>(scene()->getChildByTag(kWarnBoxTag));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->label->getString(), g_getText("pass_guide_warm"));
    // The scene's children are searched by type, so the information layer would be found under
    // whatever tag it was added.
    for (eng::Node* child : scene()->getChildren()) EXPECT_EQ(dynamic_cast<ManorInfoLayer*>(child), nullptr);
}

// The building sequence asked for while "manor.info" is still under way shows nothing and sends
// nothing; the reply's own refresh then points at the first empty place of the real places.
TEST_F(ManorGuideTest, ASequenceDueBeforeTheInfoReplyWaitsForThePlaces) {
    // With 7 and 8 built the right answer is 1009. A sequence worked out before the reply could
    // not know of them, so the step tells the two apart.
    answerInfo({{7, 10, 1}, {8, 20, 1}});
    sceneRuns_ = false;  // the server holds "manor.info"
    driver.runScene(ManorLayer2::scene(kManor, false));
    ASSERT_TRUE(pumpUntil([&] { return requests("manor.info").size() == 1; }));
    ASSERT_FALSE(layer()->placesLoaded);
    // As a screen closing over the manor asks for the next hint.
    layer()->freshClipGuide();
    // A few frames give an overlay shown too early the chance to appear before its absence is
    // checked.
    driver.advanceFrames(3);
    EXPECT_EQ(guides(), 0);
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    sceneRuns_ = true;
    ASSERT_TRUE(pumpUntil([&] { return layer()->placesLoaded; }));
    driver.advanceFrames(2);
    ASSERT_NE(shown(), nullptr);
    // Still a single overlay: the early request left nothing behind that shows up next to the one
    // from the reply.
    EXPECT_EQ(shown()->step, 1009);
    EXPECT_EQ(guides(), 1);
}

TEST_F(ManorGuideTest, AnIdleFirstBuildingIsUpgradedThenTheFoodPropDecides) {
    struct Case {
        const char* name;
        bool xzfn;
        int science;
        int next;  // overlay after the upgrade; 0: the inner city of the capital
    };
    const Case cases[] = {
        {"no food prop", false, 0, 2013},
        {"food prop, manor science 0", true, 0, 2020},
        {"food prop, manor science 1", true, 1, 0},
    };
    // Requests pile up over the cases, as the fixture is set up once per test. The count therefore
    // runs on, and case two waits for the second upgrade.
    size_t upgrades = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo::getInstance()->xzfn = c.xzfn ? std::make_shared<PropertyUsed>() : nullptr;
        UserInfo::getInstance()->createiveS = c.science;
        // Each case has to start in the manor's own city. Entering the capital changes the
        // selection to 20020, and with the capital selected the sequence would begin at place 9.
        g_currentSelectedCity.setId(kCity);
        // Places 7 to 11 are built and 7 is idle at level 1, the one state that asks for the
        // upgrade. The entries are place, kind and level.
        answerInfo({{7, 30, 1}, {8, 20, 2}, {9, 30, 2}, {10, 50, 2}, {11, 40, 2}});
        openManor();
        driver.frame();
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->step, 2019);
        EXPECT_EQ(shown()->getParent(), layer());
        EXPECT_TRUE(shown()->girlMode);
        tapGuide(2019);
        tapGuide(1007);
        ASSERT_NE(ring(), nullptr);
        tapGuide(SmallManorPopLayer::kUpgradeTag);
        ASSERT_TRUE(roundTrip("manor_b.upgrade", ++upgrades));
        driver.frame();
        // With the food prop and science 1 there is no overlay to look for: the sequence selects
        // the capital and opens its inner city at the fief.
        if (c.next == 0) {
            auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag));
            ASSERT_NE(inner, nullptr);
            EXPECT_TRUE(g_currentSelectedCity.is(20020));
            EXPECT_EQ(inner->getOpenBuilding(), InnerCity2::kFief);
            continue;
        }
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->step, c.next);
        if (c.next == 2020) {
            EXPECT_EQ(shown()->getParent(), scene());
            tapGuide(2020);
            // The tap on 2020 has to unfold the menu, because the next step, 2014, points at one
            // of its buttons.
            EXPECT_TRUE(mainMenu()->isExpanded());
            ASSERT_NE(shown(), nullptr);
            EXPECT_EQ(shown()->step, 2014);
        }
        EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    }
}

TEST_F(ManorGuideTest, TheFoodPropWithTwoManorsSubmitsTheStep) {
    // A second manor turns the outcome from the capital's hint into a submit, which goes out on
    // opening the manor, without a tap.
    auto second = std::make_shared<Manor>();
    second->id = 502;
    second->city_id = 21020;
    cache()->manorList.push_back(second);
    UserInfo::getInstance()->xzfn = std::make_shared<PropertyUsed>();
    // The reply's next code replaces "JZJZ" at once, and the overlay seen afterwards, 2015,
    // already belongs to "ZMWJ".
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "ZMWJ"); });
    answerInfo({{7, 30, 2}, {8, 20, 2}, {9, 30, 2}, {10, 50, 2}, {11, 40, 2}});
    openManor();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "JZJZ");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "ZMWJ");
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 2015);
    EXPECT_EQ(shown()->getParent(), layer());
    tapGuide(2015);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 2014);
}

TEST_F(ManorGuideTest, AManorInTheCapitalStartsItsSequenceAtPlaceNine) {
    // Exchanges the types set up by the fixture, which makes the manor's city the capital of its
    // country. Both have to change, or the country would not have exactly one city of the
    // capital's type.
    city(kCity)->type = 10;
    city(20020)->type = 20;
    manor()->prop = nullptr;  // q = 20
    answerInfo({});
    openManor();
    driver.advance(0.2);
    // The first manor lies in the selected city and the queue has room: the girl first.
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 2016);
    EXPECT_EQ(shown()->getParent(), scene());
    // A tap on 2016 starts the building sequence. As the selected city is the capital, it begins
    // at 1009 although place 7 is empty.
    tapGuide(2016);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 1009);
}

TEST_F(ManorGuideTest, TheQueuePropsOverlayHasNoRingAndLeadsToTheBag) {
    // Holding this prop makes q 10, and that takes precedence over the middle limit which the
    // fixture's manor prop sets.
    auto held = std::make_shared<UserPro>();
    held->record_id = 9;
    held->prop_id = 20;
    held->count = 1;
    cache()->addToUserPropertys(held);
    answerInfo({});
    openManor();
    driver.advance(0.2);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 30);
    EXPECT_EQ(shown()->getParent(), scene());
    // The menu is unfolded beforehand so that the tap has something to fold: step 30 with the prop
    // collapses it before it points at the bag.
    mainMenu()->callMenuSwitch(nullptr);
    ASSERT_TRUE(mainMenu()->isExpanded());
    tapGuide(30);
    // Overlay 30 normally presses a button of an open ring. Here it was shown without one, so the
    // tap must neither open a ring nor send a building order.
    EXPECT_EQ(ring(), nullptr);
    EXPECT_TRUE(requests("manor_b.build").empty());
    EXPECT_FALSE(mainMenu()->isExpanded());
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 2012);
}

// A player follows the highlight: every fixed hole of the sequence lies on the place or the ring
// button it names, as the manor is drawn at that step, and a tap on the hole goes on.
TEST_F(ManorGuideTest, EveryFixedHoleLiesOnTheWidgetItNames) {
    answerInfo({});
    openManor();
    driver.frame();
    // The holes are fixed points in the window, so a ring that scrolled the map would shift the
    // places away from the holes that follow. The position is compared after each tap.
    const Vec2 mapBefore = layer()->scrollView->getInnerContainerPosition();
    struct Step {
        int number;
        int place;  // the place button named, or 0 for the open ring's button of that number
    };
    // Places and ring buttons alternate, and each tap has to bring up the next entry by itself.
    // The taps go through the hole's centre, so a hole beside its widget breaks the chain.
    const Step steps[] = {{1007, 7}, {10, 0}, {1008, 8}, {20, 0}, {1009, 9}, {30, 0},
                          {1010, 10}, {50, 0}, {1011, 11}, {40, 0}};
    size_t builds = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        driver.advance(0.6);  // an opened ring has grown to its size
        ClippingGuide* g = shown();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->step, s.number);
        eng::Node* named = s.place ? static_cast<eng::Node*>(layer()->placeButton(s.place))
                                   : static_cast<eng::Node*>(ringButton(s.number));
        EXPECT_TRUE(testsupport::holeOn(g, named));
        driver.tapAt(testsupport::holeCentre(*g));
        driver.frame();
        // Only a ring button sends an order. The reply has to be in before the next turn of the
        // loop, which expects the overlay of the following place.
        if (s.place == 0) {
            ASSERT_TRUE(roundTrip("manor_b.build", ++builds));
        }
        driver.frame();
        EXPECT_EQ(layer()->scrollView->getInnerContainerPosition(), mapBefore) << "the guide's rings leave the map";
    }
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->step, 2013);
    EXPECT_TRUE(testsupport::holeOn(shown(), mainMenu()->headBar));
}

TEST_F(ManorGuideTest, TheUpgradeAndTroopHolesLieOnTheirButtons) {
    struct Case {
        const char* code;
        std::vector<Listed> built;
        int number;
        // Looked up when called and not when the table is built, since the ring and the layer of a
        // case do not exist until its manor is open.
        std::function<eng::Node*()> named;
    };
    const Case cases[] = {
        {"JZJZ", {{7, 30, 1}, {8, 20, 2}, {9, 30, 2}, {10, 50, 2}, {11, 40, 2}}, SmallManorPopLayer::kUpgradeTag,
         [this] { return ringButton(SmallManorPopLayer::kUpgradeTag); }},
        {"ZMXB", {{6, 60, 1}}, 2004, [this] { return ringButton(2004); }},
        {"BDBZ", {{6, 60, 1}}, 2005, [this] { return ringButton(2005); }},
        {"HJLZ", {{6, 60, 1}}, 57, [this] { return layer()->getChildByTag(57); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UserInfo::getInstance()->fresh_code = c.code;
        g_currentSelectedCity.setId(kCity);
        answerInfo(c.built);
        openManor();
        // Lets the timed hint come due; 0.2 seconds are enough for the codes used here.
        driver.advance(0.2);
        // The upgrade button is two taps away: 2019 leads to place 7, and the tap on that place
        // opens the ring. For the other codes the hole is there without a tap.
        if (c.number == SmallManorPopLayer::kUpgradeTag) {
            ASSERT_NE(shown(), nullptr);
            ASSERT_EQ(shown()->step, 2019);
            driver.tapAt(testsupport::holeCentre(*shown()));
            driver.frame();
            ASSERT_NE(shown(), nullptr);
            ASSERT_EQ(shown()->step, 1007);
            EXPECT_TRUE(testsupport::holeOn(shown(), layer()->placeButton(7)));
            driver.tapAt(testsupport::holeCentre(*shown()));
            driver.frame();
        }
        driver.advance(0.6);
        ASSERT_NE(shown(), nullptr);
        ASSERT_EQ(shown()->step, c.number);
        EXPECT_TRUE(testsupport::holeOn(shown(), c.named()));
    }
}

TEST_F(ManorGuideTest, TheTroopStepsPointAtPlaceSixsButtons) {
    struct Case {
        const char* code;
        int number;
    };
    // The three codes share one manor with kind 60 on place 6, so the code alone decides the step.
    // The overlay is looked for on the main menu and not through shown(), because its parent is
    // part of what is checked.
    for (const Case& c : {Case{"ZMXB", 2004}, Case{"BDBZ", 2005}, Case{"HJLZ", 57}}) {
        SCOPED_TRACE(c.code);
        UserInfo::getInstance()->fresh_code = c.code;
        answerInfo({{6, 60, 1}});
        openManor();
        driver.advance(0.2);
        ASSERT_NE(guideOn(mainMenu()), nullptr);
        EXPECT_EQ(guideOn(mainMenu())->step, c.number);
        EXPECT_EQ(guides(), 1);
    }
}

}  // namespace
