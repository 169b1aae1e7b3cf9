// The city repair as a player uses it from the gate's ring: the figures of the rules, the times
// from a hero's stamina, the slider's cap, the two check boxes, the order and its reply with the
// cache updates, the refusals, and the road's guide step "XSDL".
#include "tests/worldmap/WorldMapTestSupport.h"

#include <climits>

#include "city/FixWall.h"
#include "city/InnerCity2.h"
#include "city/RepairRules.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"

using namespace worldmap_test;

namespace {

// SetUp selects this city, hero() places its heroes in it, and an order must carry it as city_id.
constexpr int kOwnCity = 20001;

TEST(RepairRules, EffectFollowsTheServersOrderOfSteps) {
    struct Case {
        int times, leadership, intelligence, politic, soldiers, skill, kind;
        bool doubled;
        int effect;
    };
    // Rows three and four differ only in the doubling: 69 becomes 138, so the factor covers the
    // whole result, skill share included. The INT_MAX rows use the same step: 1073742023 still
    // fits an int, but its double, 2147484046, is past 2147483647 and must come back as INT_MAX.
    // Zero times stay 0 even when doubled.
    const Case cases[] = {
        {1, 100, 50, 0, 1000, 0, 0, false, 8},
        {2, 300, 50, 5, 800, 0, 0, false, 28},
        {2, 300, 50, 5, 800, 708, 30, false, 69},
        {2, 300, 50, 5, 800, 708, 30, true, 138},
        {0, 300, 50, 5, 800, 0, 0, true, 0},
        {-1, 300, 50, 5, 800, 0, 0, false, 0},
        // troops at the ends of the int range: the effect stops at the ends
        {100, 0, 0, 0, INT_MAX, 0, 0, false, 1073742023},
        {100, 0, 0, 0, INT_MAX, 0, 0, true, INT_MAX},
        {1000, 0, 0, 0, INT_MAX, 0, 0, false, INT_MAX},
        {1000, 0, 0, 0, INT_MIN, 0, 0, false, INT_MIN},
    };
    for (const Case& c : cases) {
        // A failing row is named only by its expected effect. 0 and INT_MAX each stand in two
        // rows, so look at the other values in the failure as well.
        SCOPED_TRACE(c.effect);
        repair_rules::HeroFigures h{c.leadership, c.intelligence, c.politic, c.soldiers, c.skill, c.kind};
        EXPECT_EQ(repair_rules::effect(h, c.times, c.doubled), c.effect);
    }
}

TEST(RepairRules, ExperienceBandsLeaveFourHundredToFiveHundredFlat) {
    // Up to 200 the pairs fit 5 a point. Above 500 they fit 2.5 a point with the fraction dropped:
    // 501 gives 1752 from 1752.5, and 1000 gives 1750 + 1250 = 3000. From there 200 more points
    // add only 150, so the slope falls once more.
    const std::pair<int, int> cases[] = {{0, 0},       {1, 5},       {200, 1000},  {400, 1750}, {450, 1750},
                                         {500, 1750},  {501, 1752},  {1000, 3000}, {1200, 3150}};
    for (const auto& c : cases) EXPECT_EQ(FixWall::getExper(c.first), c.second) << c.first;
    // The addition of a timed prop: 30 %.
    EXPECT_EQ(repair_rules::experience(200, 30), 1300);
    // Without an addition the plain band value comes back, 8 x 5 = 40. The line before it is 1000
    // x 130 / 100 = 1300.
    EXPECT_EQ(repair_rules::experience(8, 0), 40);
    EXPECT_EQ(repair_rules::experience(INT_MAX, 100), INT_MAX);  // stops at the end of the range
}

TEST(RepairRules, TimesCopperAndTheCityCap) {
    // A time costs 100 stamina, and the choice holds one affordable time back: 1099 / 100 is 10,
    // less one is 9. The result does not go below 0, which is why 150 and 199 both give 0.
    const std::pair<int, int> times[] = {{0, 0}, {150, 0}, {199, 0}, {200, 1}, {1000, 9}, {1099, 9}};
    for (const auto& c : times) EXPECT_EQ(repair_rules::timesOnChoice(c.first), c.second) << c.first;
    // Copper is troops x times / 40 with the fraction dropped: 1000 x 3 / 40 = 75, and 39 / 40 =
    // 0. The product needs a wider type than int, because 2000000000 x 10 does not fit although
    // the result does.
    EXPECT_EQ(repair_rules::copper(1000, 3), 75);
    EXPECT_EQ(repair_rules::copper(39, 1), 0);
    EXPECT_EQ(repair_rules::copper(2000000000, 10), 500000000);  // no overflow on the way
    EXPECT_EQ(repair_rules::copper(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(repair_rules::copper(INT_MIN, INT_MAX), INT_MIN);
    // 9995 + 20 would be 10015, so the cap of 10000 applies. The third line adds past INT_MAX: a
    // sum that wrapped to a negative number would slip under the cap, so the limit has to hold for
    // the true sum.
    EXPECT_EQ(repair_rules::raisedCityValue(9995, 20), 10000);
    EXPECT_EQ(repair_rules::raisedCityValue(100, 20), 120);
    EXPECT_EQ(repair_rules::raisedCityValue(2147483600, 100), 10000);
}

class FixWallTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        g_currentSelectedCity.setId(kOwnCity);
        UserInfo* u = UserInfo::getInstance();
        // Leaves no guide step pending, so these tests meet the bare screen. FixWallGuideTest sets
        // its step after this SetUp has run.
        u->fresh_code.clear();
        u->copper = 10000;
        u->silver = 1000;
        u->reputation = 5;
        first = hero(11, 1000);
        // With these figures one time has effect 8, as in the first row of the effect table.
        // Changing them shifts the expected texts of the screen tests.
        first->leadership = 100;
        first->intell = 50;
        first->soilder_num = 1000;
        hero(12, 150);
        hero(13, 1000)->status = 30;  // away: not offered
    }
    // Appends to the shared hero list, so the order of calls is the order of the strip. The list
    // holds the same object as the returned pointer: a field changed through the pointer, as SetUp
    // does with the status of hero 13, is what the screen reads later.
    HeroPtr hero(int id, int stamina) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "H" + std::to_string(id);
        h->image = "h1";
        h->status = 20;
        h->city_id = kOwnCity;
        h->physical = stamina;
        DataCacheManager::getInstance()->heroList.push_back(h);
        return h;
    }
    // Starts the main scene anew on each call, so a test that loops over kinds gets a new screen
    // each time. The caches are not reset here; a loop that changes them must restore them itself.
    FixWall* open(int kind) {
        runMainScene();
        FixWall* s = FixWall::create(kind);
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    void slide(FixWall* s, int percent) {
        // Both steps are needed here: the percent is set first, then the handler is called
        // directly with the change event, so that it works on the new value.
        s->slider->setPercent(percent);
        s->sliderPercentChanged(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    }
    void choose(FixWall* s, int id) {
        eng::Node* b = s->heroStrip->getChildByTag(id);
        // A fatal assertion leaves only this helper, not the calling test, which goes on with the
        // hero chosen before.
        ASSERT_NE(b, nullptr);
        s->headBtnEndTouchEvent(b, eng::ui::TOUCH_EVENT_ENDED);
    }
    static std::string shown(eng::ui::Text* t) { return t->getString(); }
    HeroPtr first;
};

TEST_F(FixWallTest, EachKindLoadsItsLayoutAndShowsItsEffectText) {
    // Kind 7 has no layout of its own and stands for the fallback: whatever is neither 1 nor 2
    // gets the layout of kind 3.
    const std::pair<int, const char*> kinds[] = {{1, "txtDefence"}, {2, "txtTraffic"}, {3, "txtDefence"}, {7, "txtDefence"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.first);
        FixWall* s = open(k.first);
        EXPECT_EQ(s->effectText->getName(), k.second);
        EXPECT_EQ(FixWall::layoutFile(k.first), k.first == 1 ? "new/fix_wall.json"
                                                 : k.first == 2 ? "new/fix_road.json" : "new/fix_safe.json");
        EXPECT_NE(s->closeButton, nullptr);
    }
}

TEST_F(FixWallTest, TheStripChoosesTheFirstWaitingHeroAndTheTimesFollowItsStamina) {
    FixWall* s = open(2);
    // Hero 13 has stamina enough but is missing because of its status; hero 12 is offered although
    // it has no time on choice.
    EXPECT_EQ(s->heroStrip->heroes, (std::vector<int>{11, 12}));
    EXPECT_EQ(s->heroId, 11);
    // 1000 stamina: 9 times, the slider at 90 %.
    EXPECT_EQ(shown(s->timesText), "9");
    EXPECT_EQ(s->slider->getPercent(), 90);
    // The slider still allows the tenth time.
    slide(s, 100);
    EXPECT_EQ(shown(s->timesText), "10");
    EXPECT_EQ(shown(s->consumeText), "1000");
    // 150 stamina: 0 times on choice, the slider allows 1 and no more.
    choose(s, 12);
    EXPECT_EQ(shown(s->timesText), "0");
    EXPECT_EQ(s->slider->getPercent(), 0);
    EXPECT_EQ(shown(s->consumeText), "0");
    // 60 % asks for six times, but 150 / 100 allows one. The handle must go back to 10 % as well,
    // or it would disagree with the text.
    slide(s, 60);
    EXPECT_EQ(shown(s->timesText), "1");
    EXPECT_EQ(s->slider->getPercent(), 10);
}

TEST_F(FixWallTest, FiguresFollowTheTimesAndBothCheckBoxes) {
    FixWall* s = open(1);
    slide(s, 10);
    struct Case {
        bool doubled, spared;
        const char *effect, *consume, *noConsume, *effectSilver, *experience;
    };
    // One time costs 100 stamina, or 10 silver when stamina is spared; doubling costs 10 silver
    // more. The experience follows the doubled effect, 5 x 16 = 80, while the copper stays at 1000
    // x 1 / 40 = 25 in each row.
    const Case cases[] = {
        {false, false, "8", "100", "0", "0", "40"},
        {true, false, "16", "100", "0", "10", "80"},
        {false, true, "8", "0", "10", "0", "40"},
        {true, true, "16", "0", "10", "10", "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + c.consume);
        s->effectBox->setSelected(c.doubled);
        s->staminaBox->setSelected(c.spared);
        // Only the effect box reports a change, though both boxes were set. The handler therefore
        // has to read both states and work out all the figures again.
        s->selectedEvent(s->effectBox, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
        EXPECT_EQ(shown(s->effectText), c.effect);
        EXPECT_EQ(shown(s->reputationText), c.effect);
        EXPECT_EQ(shown(s->consumeText), c.consume);
        EXPECT_EQ(shown(s->noConsumeText), c.noConsume);
        EXPECT_EQ(shown(s->effectSilverText), c.effectSilver);
        EXPECT_EQ(shown(s->experienceText), c.experience);
        EXPECT_EQ(shown(s->copperText), "25");
        EXPECT_EQ(shown(s->staminaText), "1000");
        EXPECT_EQ(shown(s->troopText), "1000");
    }
}

TEST_F(FixWallTest, WithoutAHeroNothingMovesAndConfirmRefuses) {
    // The list must be empty before open(), since the screen picks its hero when it comes up.
    DataCacheManager::getInstance()->heroList.clear();
    connect();
    FixWall* s = open(1);
    EXPECT_EQ(s->heroId, 0);
    slide(s, 50);
    EXPECT_EQ(s->slider->getPercent(), 0);
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    EXPECT_EQ(popupText(), g_getText("fix_err"));
    // Gives an order wrongly sent the time to reach the server; without the wait the empty list
    // would prove little.
    driver.advance(0.2);
    EXPECT_TRUE(requests("city.fix_wall").empty());
}

TEST_F(FixWallTest, ZeroTimesAreRefusedLocally) {
    connect();
    FixWall* s = open(1);
    choose(s, 12);
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    EXPECT_EQ(popupText(), g_getText("fix_err"));
    driver.advance(0.2);
    EXPECT_TRUE(requests("city.fix_wall").empty());
}

TEST_F(FixWallTest, AnOrderUpdatesTheCityThePlayerAndTheHero) {
    connect();
    struct Case {
        int kind;
        bool spared, serverSilver;
        int stamina, copper, silver, cityValue;
    };
    // Three times with 1000 troops: copper shown 75, consumed 75 / 4 = 18 without "silver".
    const Case cases[] = {
        {1, false, false, 700, 10000 - 18, 1000, 10000},
        {2, true, false, 1000, 10000 - 18, 1000 - 30, 10000},
        {3, false, true, 700, 10000 - 940, 1000 - 950, 10000},
    };
    // The city value would be 9995 + 20 = 10015 and stops at 10000. Three times take 300 stamina,
    // or 30 silver when spared. In the last row the reply names its own costs, and those replace
    // the local 18 copper.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CityPtr city = g_currentSelectedCity.get();
        ASSERT_NE(city, nullptr);
        // City, player and hero outlive the round, so what the previous order changed is put back
        // before the next one.
        city->defence = city->traffic = city->safe = 9995;
        UserInfo* u = UserInfo::getInstance();
        u->copper = 10000;
        u->silver = 1000;
        u->reputation = 5;
        first->physical = 1000;
        // The answer runs later than this line, so it captures a copy rather than a reference to
        // the row.
        const bool serverSilver = c.serverSilver;
        answer("city.fix_wall", [serverSilver](sfs::SFSObjectPtr& p) {
            p->putInt("value", 20);
            p->putInt("reputation", 8);
            if (serverSilver) {
                p->putInt("copper", 940);
                p->putInt("silver", 950);
            }
        });
        FixWall* s = open(c.kind);
        slide(s, 30);
        s->staminaBox->setSelected(c.spared);
        s->selectedEvent(s->staminaBox, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
        // Requests pile up over the rounds; waiting for one more than before keeps an earlier
        // round's order from passing for this one.
        const size_t before = requests("city.fix_wall").size();
        ASSERT_TRUE(driver.tapWidget(s->confirmButton));
        ASSERT_TRUE(roundTrip("city.fix_wall", before + 1));
        sfs::SFSObjectPtr sent = requests("city.fix_wall").back();
        EXPECT_EQ(sent->getInt("city_id"), kOwnCity);
        EXPECT_EQ(sent->getInt("sum"), 3);
        EXPECT_EQ(sent->getInt("type"), c.kind);
        EXPECT_EQ(sent->getInt("c_swordman"), 11);
        EXPECT_FALSE(sent->getBool("double_effect"));
        EXPECT_EQ(sent->getBool("need_physical"), !c.spared);
        const int value = c.kind == 1 ? city->defence : c.kind == 2 ? city->traffic : city->safe;
        EXPECT_EQ(value, c.cityValue);
        EXPECT_EQ(u->reputation, 13);
        EXPECT_EQ(first->physical, c.stamina);
        EXPECT_EQ(u->copper, c.copper);
        EXPECT_EQ(u->silver, c.silver);
        EXPECT_EQ(popupText(), g_getText("fix_success"));
        // Set anew from the remaining stamina; the screen stays open.
        EXPECT_EQ(shown(s->timesText), std::to_string(repair_rules::timesOnChoice(c.stamina)));
        EXPECT_TRUE(onStage(s));
        s->removeFromParent();
    }
}

TEST_F(FixWallTest, AnErrorReplyChangesNothing) {
    connect();
    answer("city.fix_wall", [](sfs::SFSObjectPtr& p) {
        // The reply carries a message and a value together: the message decides, and the value
        // must not reach the city.
        p->putUtfString("message", "no stamina");
        p->putInt("value", 20);
    });
    CityPtr city = g_currentSelectedCity.get();
    city->defence = 100;
    FixWall* s = open(1);
    slide(s, 20);
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    ASSERT_TRUE(roundTrip("city.fix_wall"));
    EXPECT_EQ(popupText(), "no stamina");
    EXPECT_EQ(city->defence, 100);
    EXPECT_EQ(first->physical, 1000);
    EXPECT_EQ(UserInfo::getInstance()->copper, 10000);
}

// A reply at the edge of the int range: the totals stop at its ends rather than overflow.
TEST_F(FixWallTest, RepliesAtTheEdgeOfTheRangeKeepTheTotalsInRange) {
    connect();
    struct Case {
        int reputation, silver, wantReputation, wantSilver;
    };
    // Silver is subtracted, so 1000 - INT_MIN would overflow and stops at INT_MAX. The second row
    // stays within the range, 5 + INT_MIN and 1000 - INT_MAX, and must come out exact.
    const Case cases[] = {{INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MAX, INT_MIN + 5, 1000 - INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reputation);
        UserInfo* u = UserInfo::getInstance();
        u->reputation = 5;
        u->silver = 1000;
        first->physical = 1000;
        answer("city.fix_wall", [c](sfs::SFSObjectPtr& p) {
            p->putInt("value", INT_MAX);
            p->putInt("reputation", c.reputation);
            p->putInt("copper", 0);
            p->putInt("silver", c.silver);
        });
        FixWall* s = open(1);
        slide(s, 30);
        const size_t before = requests("city.fix_wall").size();
        ASSERT_TRUE(driver.tapWidget(s->confirmButton));
        ASSERT_TRUE(roundTrip("city.fix_wall", before + 1));
        EXPECT_EQ(u->reputation, c.wantReputation);
        EXPECT_EQ(u->silver, c.wantSilver);
        EXPECT_EQ(popupText(), g_getText("fix_success"));
        s->removeFromParent();
    }
}

class FixWallGuideTest : public FixWallTest {
protected:
    void SetUp() override {
        FixWallTest::SetUp();
        UserInfo::getInstance()->fresh_code = "XSDL";
        for (const char* p : {"clip_slider_hand", "clip_slider1", "gundongtiao", "gundongtiao2", "gundongtiao3"})
            picture(std::string("new/public/") + p + ".png", 200, 30);
    }
    ClippingGuide* guide(FixWall* s) const { return dynamic_cast<ClippingGuide*>(s->getChildByTag(FixWall::kGuideTag)); }
    // Searches depth first and returns the first slider found, or null when the subtree has none.
    static eng::ui::Slider* sliderIn(eng::Node* n) {
        if (auto* s = dynamic_cast<eng::ui::Slider*>(n)) return s;
        for (eng::Node* c : n->getChildren())
            if (eng::ui::Slider* s = sliderIn(c)) return s;
        return nullptr;
    }
};

TEST_F(FixWallGuideTest, LeadsFromTheGuidesSliderThroughTheOrderToTheClose) {
    connect();
    answer("city.fix_wall", [](sfs::SFSObjectPtr& p) {
        p->putInt("value", 6);
        p->putInt("reputation", 6);
    });
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "LQRW"); });
    FixWall* s = open(2);
    // The last tap takes the screen off the stage. This reference keeps the object alive, so that
    // onStage(s) can still be asked at the end.
    eng::RefPtr<FixWall> keep(s);
    // The screen's slider is hidden under the guide's own.
    ASSERT_NE(guide(s), nullptr);
    EXPECT_EQ(guide(s)->step, FixWall::kGuideSliderStep);
    EXPECT_FALSE(s->slider->isVisible());
    eng::ui::Slider* guideSlider = sliderIn(guide(s));
    ASSERT_NE(guideSlider, nullptr);
    // 20 % is not yet past the mark.
    guideSlider->setPercent(20);
    guide(s)->sliderPercentChanged(guideSlider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(guide(s)->step, FixWall::kGuideSliderStep);
    // The first step above 20 % moves the guide on. The value has to pass to the screen's own
    // slider, which had opened at 90 % for a hero with 1000 stamina.
    guideSlider->setPercent(30);
    guide(s)->sliderPercentChanged(guideSlider, eng::ui::SLIDER_PERCENTCHANGED);
    ASSERT_NE(guide(s), nullptr);
    EXPECT_EQ(guide(s)->step, FixWall::kGuideConfirmStep);
    EXPECT_TRUE(s->slider->isVisible());
    EXPECT_EQ(s->slider->getPercent(), 30);
    EXPECT_EQ(shown(s->timesText), "3");
    // The confirm hole sends the order; the step is reported a frame after the reply.
    driver.tapAt(guide(s)->guidePoint);
    ASSERT_TRUE(roundTrip("city.fix_wall"));
    // Checked before the next frame on purpose: the order's reply has been handled, but the report
    // must not have left yet.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    driver.frame();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "XSDL");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "LQRW");
    ASSERT_NE(guide(s), nullptr);
    EXPECT_EQ(guide(s)->step, FixWall::kGuideCloseStep);
    driver.advance(3.0);  // the success pop-up closes itself
    driver.tapAt(guide(s)->guidePoint);
    driver.advance(1.0);
    EXPECT_FALSE(onStage(s));
}

}  // namespace
