// The troops page of the hero information window and its pop-ups (the effect tip, the mandate and
// batch mandate pop-ups, the batch pills), driven as a player would against the loopback server.
#include "HeroTestSupport.h"
#include "ui/ScreenLayout.h"

#include <climits>

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "hero/HeroInfoBatchMandate.h"
#include "hero/HeroInfoBatchPill.h"
#include "hero/HeroInfoMandateTip.h"
#include "hero/HeroInfoTip.h"
#include "login/CodeMaps.h"
#include "tests/support/common/GuideHole.h"
#include "manor/ManorLayer2.h"
#include "ui/ChooseBox.h"
#include "ui/MallBuy.h"

using namespace hero_test;

namespace {

// The tests pin the server clock to this value and write end times as offsets from it, so a
// countdown such as 25:01:01 comes out exact however long the run takes.
constexpr int kNow = 2000000;
constexpr int kCity = 20020;

// Base fixture for the troops page and its pop-ups. It adds soldier types, a catalogue of pills
// and the mandate prop to what HeroTest sets up. The batch mandate and batch pill fixtures below
// derive from it, so a change to the seeded data reaches their tests too.
class HeroTroopsTest : public HeroTest {
protected:
    // The base SetUp runs first and the troop data goes on top. The code maps are filled here
    // because tests read g_swordmanStrategyMap.begin() without checking for an empty map.
    void SetUp() override {
        HeroTest::SetUp();
        g_serverTime_sec = kNow;
        g_fillCodeMaps();
        for (int t = 1; t <= 3; ++t) {
            auto s = std::make_shared<Soilder>();
            s->id = t;
            s->type = t;
            // With one food per soldier and fight, the expected number of fights is simply food
            // divided by soldiers, rounded down: 350 food for 100 soldiers gives 3.
            s->consume = 1;
            cache()->soilderMap[t] = s;
            picture("new/city_in/soilder" + std::to_string(t) + ".png", 80, 80);
        }
        // Five kinds of pill with three grades each: ids 100 to 102, 110 to 112 and so on up to
        // 140 to 142. The tens choose the kind and the last digit the grade. Each name contains
        // its id, so a wrong pill shows up in a failed text comparison.
        for (int base : {100, 110, 120, 130, 140})
            for (int g = 0; g < 3; ++g) catalogue(base + g, 20, "pill" + std::to_string(base + g));
        catalogue(305, 20, "mandate order");
        for (const char* p : {"new/public/plus.png", "new/public/tick.png"}) picture(p, 30, 30);
    }
    // Describes a prop without giving the player any; units come from own(). The info text is
    // built from the name, and the effect tip test relies on that form, as in "pill140 info".
    static void catalogue(int id, int type, const std::string& name) {
        auto p = std::make_shared<Property>();
        p->id = id;
        p->type = type;
        p->name = name;
        p->info = name + " info";
        cache()->propertyMap[id] = p;
    }
    // Puts an entry with the given count straight into the player's props, with no purchase and no
    // request to the server.
    static void own(int propId, int count) {
        auto s = std::make_shared<UserPro>();
        s->prop_id = propId;
        s->count = count;
        cache()->addToUserPropertys(s);
    }
    // Gives 0 both for a missing entry and for an entry with count 0. Tests that care whether the
    // entry itself was removed ask the cache for a null pointer instead.
    static int owned(int propId) {
        UserProPtr s = cache()->getUserPropertyByProId(propId);
        return s ? s->count : 0;
    }
    // A stationed hero with troops of type 1 (one food a fight per soldier).
    static HeroPtr addTroops(int id, int soldiers, int food, int status = 20) {
        HeroPtr h = addHero(id);
        // Status decides what the pages offer: heroes with 20 or 30 are listed in the batch
        // mandate pop-up, while 10 keeps a hero out and is also the status left after a dismissal.
        h->status = status;
        h->city_id = kCity;
        h->soilder_type = 1;
        h->soilder_num = soldiers;
        h->food = food;
        return h;
    }
    HeroInfo2* troops(HeroInfoTab* w) { return page<HeroInfo2>(w); }
    // Calls the page's touch handler directly with a throwaway button that carries just the tag,
    // so the real button need not be visible or reachable by a tap. The RefPtr keeps that button
    // alive during the call, and the frame afterwards lets the result take place.
    void tapTag(HeroInfo2* p, int tag) {
        auto b = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
        b->setTag(tag);
        p->btnEndTouchEvent(b.get(), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
};

// ---- troops page ----

TEST_F(HeroTroopsTest, HeroWithoutTroopsShowsZeroAndEveryEffectButtonPressed) {
    // No troops, food, pills or mandate are given to this hero, so the page has to show its empty
    // state throughout.
    HeroPtr h = addHero(1);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    ASSERT_NE(p, nullptr);
    // Leadership 40 x 20 + kungfu 30 x 10.
    EXPECT_EQ(p->soldierNumText1->getString(), "0/1100");
    EXPECT_EQ(p->roundText->getString(), "0");
    EXPECT_EQ(p->content->getChildByTag(HeroInfo2::kSoldierPictureTag), nullptr);
    EXPECT_EQ(p->recognText->getString(), "0");
    EXPECT_EQ(p->buttons[HeroInfo2::kRecognTag - 1]->getTitleText(), textOf("set_recogn"));
    // Pressed means the effect is off. Tags count from 1 and the button array from 0, hence the
    // tag - 1 here and in the other tests.
    for (int tag = 1; tag <= 6; ++tag) EXPECT_TRUE(p->buttons[tag - 1]->isSelected()) << tag;
    // A tap on a pill's button opens its tip and leaves the pressed looks.
    ASSERT_TRUE(driver.tapWidget(p->buttons[HeroInfo2::kLifeTag - 1]));
    EXPECT_NE(popupOn<HeroInfoTip>(w), nullptr);
    for (int tag = 1; tag <= 5; ++tag) EXPECT_TRUE(p->buttons[tag - 1]->isSelected()) << tag;
}

TEST_F(HeroTroopsTest, ThePageStandsBelowTheTabsAndTheHeroStripWithTitledButtons) {
    addTroops(1, 100, 350);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    // Finds the lowest bottom edge among the four tabs. Taking the minimum keeps the check valid
    // even if the tabs do not share one height.
    float below = g_worldBox(w->tabButton(1)).getMinY();
    for (int tab = 2; tab <= 4; ++tab) below = std::min(below, g_worldBox(w->tabButton(tab)).getMinY());
    for (eng::Node* n : p->content->getChildren()) {
        auto* widget = dynamic_cast<eng::ui::Widget*>(n);
        // Plain nodes and hidden widgets are skipped, since they cannot cover the tabs for the
        // player.
        if (!widget || !widget->isVisible()) continue;
        SCOPED_TRACE(n->getName());
        // The comparison is strict: a widget whose top edge just touches the bottom of the tabs
        // fails as well.
        EXPECT_LT(g_worldBox(n).getMaxY(), below);
    }
    // The pill buttons' pictures carry their words; the others need a title.
    for (int tag = HeroInfo2::kMandateTag + 1; tag <= 11; ++tag)
        EXPECT_FALSE(p->buttons[tag - 1]->getTitleText().empty()) << p->buttons[tag - 1]->getName();
}

TEST_F(HeroTroopsTest, TroopsPictureFightsPillAndMandateLooks) {
    HeroPtr h = addTroops(1, 100, 350);
    h->mandated = true;
    h->recogn = 40;
    h->morale = 77;
    // The hero stores the key of the strategy map, and the page has to show the value that belongs
    // to it.
    h->strategy = g_swordmanStrategyMap.begin()->first;
    h->prop_slot3 = std::make_shared<PropertyUsed>();  // attack
    h->prop_slot3->prop_id = 110;
    // The end lies 100 seconds ahead of the pinned clock, so the attack pill still counts as
    // active and its button must lose the pressed look.
    h->prop_slot3->end_time = kNow + 100;
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    EXPECT_EQ(p->soldierNumText->getString(), "100");
    EXPECT_EQ(p->foodText->getString(), "350");
    // 350 food / (100 soldiers x 1 food) = 3.5, and the half fight is dropped.
    EXPECT_EQ(p->roundText->getString(), "3");
    EXPECT_EQ(p->moraleText->getString(), "77");
    EXPECT_EQ(p->goalText->getString(), g_swordmanStrategyMap.begin()->second);
    EXPECT_EQ(p->recognText->getString(), "40");
    EXPECT_EQ(p->recognText->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(p->buttons[HeroInfo2::kRecognTag - 1]->getTitleText(), textOf("get_recogn"));
    ASSERT_NE(p->content->getChildByTag(HeroInfo2::kSoldierPictureTag), nullptr);
    // False marks a running effect. Attack is on through slot 3 and the mandate through the hero's
    // flag; the other four are off. The order is that of the button tags, which differs from the
    // slot numbers: slot 3 belongs to tag 4.
    const bool pressed[6] = {true, true, true, false, true, false};  // morale, life, defence, attack, exp, mandate
    for (int tag = 1; tag <= 6; ++tag) EXPECT_EQ(p->buttons[tag - 1]->isSelected(), pressed[tag - 1]) << tag;
    // The arrows beside the troop count.
    EXPECT_EQ(p->leftArrow->getPosition(), Vec2(p->soldierNumText->getPositionX() + 120, p->soldierNumText1->getPositionY()));
    EXPECT_EQ(p->rightArrow->getTag(), HeroInfo2::kRightArrowTag);
}

TEST_F(HeroTroopsTest, EffectTipPerKind) {
    HeroPtr h = addTroops(1, 10, 10);
    // life (slot 2) and morale (slot 5) are active.
    h->prop_slot2 = std::make_shared<PropertyUsed>();
    h->prop_slot2->prop_id = 131;
    // 90061 seconds are 25 x 3600 + 60 + 1, shown as 25:01:01. The value is above one day on
    // purpose, to prove that hours run past 24 and do not wrap.
    h->prop_slot2->end_time = kNow + 90061;
    h->prop_slot5 = std::make_shared<PropertyUsed>();
    h->prop_slot5->prop_id = 140;
    h->prop_slot5->end_time = kNow - 5;  // over before the server's notice came
    // Kinds are numbered like the page's buttons and not like the slots: kind 1 reads slot 5 and
    // kind 2 reads slot 2. Kinds 3 to 5 have no pill running here.
    struct Case {
        int kind;
        const char* effect;  // nullptr: the layout's text
        const char* time;
    } cases[] = {{1, "pill140 info", "00:00:00"}, {2, "pill131 info", "25:01:01"}, {3, nullptr, nullptr},
                 {4, nullptr, nullptr}, {5, nullptr, nullptr}};
    HeroInfoTab* w = open(1, 0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The tip is built without a parent, so this RefPtr is what keeps it alive while its texts
        // are read.
        eng::RefPtr<HeroInfoTip> tip(HeroInfoTip::create(1, c.kind));
        EXPECT_TRUE(tip->isNested);
        EXPECT_EQ(tip->addText->getString(), c.kind == 1 ? textOf("soldier_morale_add") : "丹药加成");
        // When no pill of the kind is running, the tip writes nothing and the layout's own text
        // stays, which is empty for the effect and 00:00:00 for the time.
        EXPECT_EQ(tip->effectText->getString(), c.effect ? c.effect : "");
        EXPECT_EQ(tip->timeText->getString(), c.time ? c.time : "00:00:00");
    }
    // Its button opens the batch pills over the window and closes the tip.
    ASSERT_TRUE(driver.tapWidget(troops(w)->buttons[HeroInfo2::kMoraleTag - 1]));
    HeroInfoTip* tip = popupOn<HeroInfoTip>(w);
    ASSERT_NE(tip, nullptr);
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(tip->useButton));
    HeroInfoBatchPill* pills = popupOn<HeroInfoBatchPill>(w);
    ASSERT_NE(pills, nullptr);
    EXPECT_EQ(pills->heroId, 1);
    // The tip takes a moment to go, so its absence is checked a second later, while the batch
    // pills were expected directly after the tap.
    driver.advance(1);
    EXPECT_EQ(popupOn<HeroInfoTip>(w), nullptr);
}

// The two outer cases press an arrow at the end of the list, where order and selection must stay.
// The two inner ones swap hero 2 with its left or right neighbour.
TEST_F(HeroTroopsTest, ArrowsMoveTheHeroInTheOrderButNotPastTheEnds) {
    connect();
    answer("user_swordman.move_serial", [](sfs::SFSObjectPtr& p) {
        // The server echoes the asked direction.
        p->putInt("face", 0);
    });
    struct Case {
        int hero;
        int arrow;
        std::vector<int> order;
    } cases[] = {{1, HeroInfo2::kLeftArrowTag, {1, 2, 3}},
                 {3, HeroInfo2::kRightArrowTag, {1, 2, 3}},
                 {2, HeroInfo2::kLeftArrowTag, {2, 1, 3}},
                 {2, HeroInfo2::kRightArrowTag, {1, 3, 2}}};
    // Requests pile up over the cases, so the count runs on: roundTrip waits for the n-th one and
    // its content is at index n - 1.
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hero << " " << c.arrow);
        cache()->heroList.clear();
        for (int id : {1, 2, 3}) addHero(id);
        const int face = c.arrow == HeroInfo2::kLeftArrowTag ? -1 : 1;
        // The reply handler is set again for each case because the reply's direction has to agree
        // with the arrow being tapped.
        answer("user_swordman.move_serial", [face](sfs::SFSObjectPtr& p) { p->putInt("face", face); });
        HeroInfoTab* w = open(c.hero, 0, 2);
        HeroInfo2* p = troops(w);
        // Read before the tap, because the reply moves the selection along with the hero.
        const int before = w->picker()->selectedIndex;
        ASSERT_TRUE(driver.tapWidget(c.arrow == HeroInfo2::kLeftArrowTag ? p->leftArrow : p->rightArrow));
        ASSERT_TRUE(roundTrip("user_swordman.move_serial", ++n));
        EXPECT_EQ(requests("user_swordman.move_serial")[n - 1]->getInt("face"), face);
        EXPECT_EQ(requests("user_swordman.move_serial")[n - 1]->getInt("id"), c.hero);
        std::vector<int> order;
        for (const HeroPtr& h : cache()->heroList) order.push_back(h->id);
        EXPECT_EQ(order, c.order);
        // The selection follows the hero and stays within 0 to 2. Hero 1 going left gives 0 - 1,
        // held at 0; hero 3 going right gives 2 + 1, held at 2; hero 2 going left gives 1 - 1 = 0.
        const int expected = std::max(0, std::min(2, before + face));
        EXPECT_EQ(w->picker()->selectedIndex, expected);
        // The window has to go before the hero list is cleared and a new window is opened for the
        // next case.
        w->removeFromParent();
    }
}

TEST_F(HeroTroopsTest, AMoveReplyWithAMessageChangesAndShowsNothing) {
    connect();
    // The reply holds a valid direction as well as a message. The message must win: had the
    // direction been followed, hero 1 would end up second.
    answer("user_swordman.move_serial", [](sfs::SFSObjectPtr& p) {
        p->putInt("face", 1);
        p->putUtfString("message", "no");
    });
    for (int id : {1, 2}) addHero(id);
    HeroInfoTab* w = open(1, 0, 2);
    ASSERT_TRUE(driver.tapWidget(troops(w)->rightArrow));
    ASSERT_TRUE(roundTrip("user_swordman.move_serial"));
    // A refused move is silent, so both the order and the absence of a pop-up are checked.
    EXPECT_EQ(cache()->heroList[0]->id, 1);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(HeroTroopsTest, StrategyChosenInTheChooserIsSentAndShown) {
    connect();
    answer("user_swordman.strategy", nullptr);
    HeroPtr h = addTroops(1, 10, 10);
    auto first = g_swordmanStrategyMap.begin();
    // Needs at least two entries in the strategy map. The second is chosen so that the hero's
    // value really changes.
    auto second = std::next(first);
    h->strategy = first->first;
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    ASSERT_TRUE(driver.tapWidget(p->buttons[HeroInfo2::kGoalTag - 1]));
    ChooseBox* box = nullptr;
    // The chooser hangs directly on the window, among its other children, and is told apart by its
    // type.
    for (eng::Node* n : w->getChildren())
        if (auto* b = dynamic_cast<ChooseBox*>(n)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), HeroInfo2::kChooserZOrder);
    EXPECT_EQ(box->selectedKey, first->first);
    // The chooser reports the choice through the tag of the tapped button, so a plain button
    // tagged with the wanted key is enough to drive the page's callback.
    auto chosen = eng::RefPtr<eng::ui::Button>(eng::ui::Button::create());
    chosen->setTag(second->first);
    p->chooseBoxCallBack(chosen.get());
    ASSERT_TRUE(roundTrip("user_swordman.strategy"));
    // The strategy's key is sent, while the page shows its text once the reply is in.
    EXPECT_EQ(requests("user_swordman.strategy")[0]->getInt("strategy"), second->first);
    EXPECT_EQ(requests("user_swordman.strategy")[0]->getInt("sw_id"), 1);
    EXPECT_EQ(popupText(), textOf("hero_strategy_succ"));
    EXPECT_EQ(p->goalText->getString(), second->second);
    EXPECT_EQ(h->strategy, second->first);
}

// Setting recognition takes two requests: an inquiry whose hint fills the question box, and the
// order itself once that is confirmed. Taking it back needs a single request, because its question
// is a local text.
TEST_F(HeroTroopsTest, RecognitionIsSetAfterTheHintAndTakenBack) {
    connect();
    answer("user_swordman.set_recogn_inquiry", [](sfs::SFSObjectPtr& p) { p->putUtfString("hint", "Pay 50?"); });
    answer("user_swordman.set_recogn", [](sfs::SFSObjectPtr& p) { p->putInt("need_num", 50); });
    // The 45 differs from the 50 paid, so the test can tell whether the gold comes from the reply
    // or from the hero's own value.
    answer("user_swordman.get_recogn", [](sfs::SFSObjectPtr& p) { p->putInt("get_num", 45); });
    HeroPtr h = addTroops(1, 10, 10);
    UserInfo::getInstance()->gold = 200;
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    eng::ui::Button* recogn = p->buttons[HeroInfo2::kRecognTag - 1];
    ASSERT_TRUE(driver.tapWidget(recogn));
    ASSERT_TRUE(roundTrip("user_swordman.set_recogn_inquiry"));
    ASSERT_TRUE(warnBox());
    EXPECT_EQ(warnBox()->label->getString(), "Pay 50?");
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.set_recogn"));
    // 200 gold less the reply's need_num of 50. The same number becomes the hero's recognition and
    // turns the text green.
    EXPECT_EQ(UserInfo::getInstance()->gold, 150);
    EXPECT_EQ(h->recogn, 50);
    EXPECT_EQ(p->recognText->getString(), "50");
    EXPECT_EQ(p->recognText->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(recogn->getTitleText(), textOf("get_recogn"));

    // Taking it back asks first, then credits what the server gives.
    driver.advance(3);
    ASSERT_TRUE(driver.tapWidget(recogn));
    ASSERT_TRUE(warnBox());
    EXPECT_EQ(warnBox()->label->getString(), textOf("get_recogn_ask"));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.get_recogn"));
    EXPECT_EQ(requests("user_swordman.get_recogn")[0]->getInt("id"), 1);
    // 150 + 45 = 195. Crediting the hero's recognition of 50 would have given 200.
    EXPECT_EQ(UserInfo::getInstance()->gold, 195);
    EXPECT_EQ(h->recogn, 0);
    EXPECT_EQ(p->recognText->getString(), "0");
    EXPECT_EQ(p->recognText->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(recogn->getTitleText(), textOf("set_recogn"));
}

// The second wording is expected just when the hero is in a city with status 20 and the player has
// no manor there. Each of the other cases changes one of these three conditions and must get the
// first wording.
TEST_F(HeroTroopsTest, DismissalQuestionByCityStatusAndManor) {
    struct Case {
        int city;
        int status;
        bool manor;
        const char* key;
    } cases[] = {{kCity, 20, false, "hero_dismiss_ask2"}, {kCity, 20, true, "hero_dismiss_ask"},
                 {kCity, 30, false, "hero_dismiss_ask"},  {0, 20, false, "hero_dismiss_ask"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        cache()->heroList.clear();
        cache()->manorList.clear();
        HeroPtr h = addTroops(1, 10, 10, c.status);
        // Replaces the city set by addTroops, so that the last case has a hero in no city.
        h->city_id = c.city;
        if (c.manor) cache()->createManor(9, kCity);
        HeroInfoTab* w = open(1, 0, 2);
        ASSERT_TRUE(driver.tapWidget(troops(w)->buttons[HeroInfo2::kDismissTag - 1]));
        ASSERT_TRUE(warnBox());
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(textOf(c.key), {h->name}));
        // The box is removed without an answer, so no dismissal is sent and the hero is untouched.
        warnBox()->removeFromParent();
        w->removeFromParent();
    }
}

// A dismissal changes up to four places: the player's food, the hero, the manor in the hero's city
// and the manor screen if it is the one being shown. The cases vary which of the last two exist,
// and the final one checks the sum against the top of the int range.
TEST_F(HeroTroopsTest, DismissalReturnsFoodAndTroopsToTheManorAndItsOpenScreen) {
    enum Screen { OwnManorShown, OtherManorShown, NoManor };
    struct Case {
        Screen screen;
        int manorBefore;
        int manorTroops;  // after; -1 without a manor
        int screenStock;  // type 1 on the open manor screen after; -1 without a screen
    } cases[] = {{OwnManorShown, 500, 500 + 120, 7 + 120},
                 {OtherManorShown, 500, 500 + 120, 7},
                 {NoManor, 500, -1, -1},
                 {OtherManorShown, INT_MAX, INT_MAX, 7}};  // the manor's troops stop at the end of the range
    connect();
    answer("manor.dismiss", nullptr);
    answer("manor.info", [](sfs::SFSObjectPtr& p) {
        auto soldiers = sfs::SFSArray::newInstance();
        auto o = sfs::SFSObject::newInstance();
        o->putInt("type", 1);
        o->putInt("sum", 7);
        soldiers->addSFSObject(o);
        // The key must keep this spelling: the screen's stock of 7, on which the later sums are
        // built, is read from it.
        p->putSFSArray("soliders", soldiers);
        p->putSFSArray("bulidings", sfs::SFSArray::newInstance());
    });
    // Two counters are needed because the case without a manor opens no manor screen and so sends
    // no manor.info.
    size_t n = 0, info = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        cache()->heroList.clear();
        cache()->manorList.clear();
        HeroPtr h = addTroops(1, 120, 300);
        h->mandated = true;
        h->map_point = 44;
        // Set again in every case, so that the expected food is 1000 + 300 = 1300 each time and
        // does not grow from case to case.
        UserInfo::getInstance()->food = 1000;
        ManorPtr manor;
        if (c.screen != NoManor) {
            manor = cache()->createManor(9, kCity);
            manor->troops = c.manorBefore;
            // A second manor in another city. Its screen can be open while the troops go to manor
            // 9, and must then keep its own stock.
            cache()->createManor(8, 21020);
        }
        menu = nullptr;
        HeroInfoTab* w = open(1, 0, 2);
        ManorLayer2* screen = nullptr;
        if (c.screen != NoManor) {
            screen = ManorLayer2::create(c.screen == OwnManorShown ? 9 : 8, false);
            scene()->addChild(screen, 0, kManorTag);
            // The stock has to arrive before the dismissal. A late reply could overwrite the added
            // troops, and the 7 + 120 would have no firm base.
            ASSERT_TRUE(roundTrip("manor.info", ++info));
            ASSERT_EQ(screen->soldiers[1], 7);
        }
        HeroInfo2* p = troops(w);
        ASSERT_TRUE(driver.tapWidget(p->buttons[HeroInfo2::kDismissTag - 1]));
        confirmWarnBox();
        ASSERT_TRUE(roundTrip("manor.dismiss", ++n));
        EXPECT_EQ(requests("manor.dismiss")[n - 1]->getInt("csId"), 1);
        EXPECT_EQ(UserInfo::getInstance()->food, 1300);
        EXPECT_EQ(h->soilder_num, 0);
        EXPECT_EQ(h->soilder_type, 0);
        EXPECT_EQ(h->city_id, 0);
        EXPECT_EQ(h->map_point, 0);
        // The hero comes back idle and cleared: no troops, food, city, map point or mandate may
        // stay behind.
        EXPECT_EQ(h->status, 10);
        EXPECT_EQ(h->food, 0);
        EXPECT_FALSE(h->mandated);
        EXPECT_EQ(p->soldierNumText1->getString(), "0/1100");
        EXPECT_EQ(p->content->getChildByTag(HeroInfo2::kSoldierPictureTag), nullptr);
        if (manor) {
            // 500 + 120 = 620 in the normal cases. With INT_MAX before, adding 120 would overflow,
            // so the value must stay at INT_MAX.
            EXPECT_EQ(manor->troops, c.manorTroops);
        }
        if (screen) {
            // The screen of manor 9 goes from 7 to 127. That of manor 8 stays at 7, although manor
            // 9 received the troops behind it.
            EXPECT_EQ(screen->soldiers[1], c.screenStock);
            screen->removeFromParent();
        }
    }
}

// The guide is a chain of three: the first hangs on the scene, the second on the window and the
// third on the pop-up. Tapping the hole removes one and brings up the next, so the order of the
// steps matters.
TEST_F(HeroTroopsTest, GuideStepBdwtLeadsFromThePageToTheMandatePopup) {
    UserInfo::getInstance()->fresh_code = "BDWT";
    addTroops(1, 10, 10);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfo2* p = troops(w);
    ClippingGuide* first = guide(scene(), HeroInfo2::kGuideTag);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->step, 13);
    tapHole(first);
    EXPECT_EQ(scene()->getChildByTag(HeroInfo2::kGuideTag), nullptr);
    // The same tag is used on a different parent, which is why the parent is passed to guide().
    ClippingGuide* second = guide(w, HeroInfo2::kGuideTag);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->step, 6);
    tapHole(second);
    EXPECT_EQ(w->getChildByTag(HeroInfo2::kGuideTag), nullptr);
    HeroInfoMandateTip* tip = popupOn<HeroInfoMandateTip>(w);
    ASSERT_NE(tip, nullptr);
    ClippingGuide* third = guide(tip, HeroInfoMandateTip::kGuideTag);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(testsupport::holeOn(third, tip->openButton));
    (void)p;
}

// ---- mandates ----

TEST_F(HeroTroopsTest, MandatePopupSwitchesOnForOnePropAndOff) {
    connect();
    // A null handler adds nothing to the reply. Without a message in it, the client takes the
    // order as accepted.
    answer("user_swordman.mandated", nullptr);
    HeroPtr h = addTroops(1, 10, 10);
    own(305, 1);
    HeroInfoTab* w = open(1, 0, 2);
    ASSERT_TRUE(driver.tapWidget(troops(w)->buttons[HeroInfo2::kMandateTag - 1]));
    HeroInfoMandateTip* tip = popupOn<HeroInfoMandateTip>(w);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isNested);
    EXPECT_EQ(tip->stateText->getString(), textOf("mandate_closed"));
    // The button names the state it leads to, so its title is the opposite of the state text above
    // it.
    EXPECT_EQ(tip->openButton->getTitleText(), textOf("mandate_opened"));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(tip->openButton));
    ASSERT_TRUE(roundTrip("user_swordman.mandated"));
    EXPECT_TRUE(requests("user_swordman.mandated")[0]->getBool("mandated"));
    EXPECT_EQ(requests("user_swordman.mandated")[0]->getInt("sw_id"), 1);
    EXPECT_EQ(popupText(), textOf("mandate_succ"));
    EXPECT_TRUE(h->mandated);
    // A mandate lasts 43200 seconds, which is twelve hours, counted from the server clock.
    EXPECT_EQ(h->mandate_end, kNow + 43200);
    // The last unit went, and its entry with it.
    EXPECT_EQ(cache()->getUserPropertyByProId(305), nullptr);
    // The troops page was built anew and shows the mandate on.
    EXPECT_FALSE(troops(w)->buttons[HeroInfo2::kMandateTag - 1]->isSelected());
    driver.advance(1);
    EXPECT_EQ(popupOn<HeroInfoMandateTip>(w), nullptr);

    // Open again: mandated, with the time left; switching off takes no prop.
    g_serverTime_sec = kNow + 3600;
    driver.advance(3);
    ASSERT_TRUE(driver.tapWidget(troops(w)->buttons[HeroInfo2::kMandateTag - 1]));
    // The first pop-up has closed by now, so the old pointer must not be used and the new one is
    // looked up.
    tip = popupOn<HeroInfoMandateTip>(w);
    EXPECT_EQ(tip->stateText->getString(), textOf("mandate_opened"));
    EXPECT_EQ(tip->timeText->getString(), "11:00:00");
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(tip->openButton));
    ASSERT_TRUE(roundTrip("user_swordman.mandated", 2));
    EXPECT_FALSE(requests("user_swordman.mandated")[1]->getBool("mandated"));
    EXPECT_FALSE(h->mandated);
    // Switching off clears the end time along with the flag, so no old countdown can remain.
    EXPECT_EQ(h->mandate_end, 0);
}

TEST_F(HeroTroopsTest, MandateErrorKeepsThePopupAndTheHero) {
    connect();
    answer("user_swordman.mandated", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "refused"); });
    HeroPtr h = addTroops(1, 10, 10);
    // Three units are owned, so a prop wrongly taken for the refused order would show as 2.
    own(305, 3);
    HeroInfoTab* w = open(1, 0, 2);
    ASSERT_TRUE(driver.tapWidget(troops(w)->buttons[HeroInfo2::kMandateTag - 1]));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(popupOn<HeroInfoMandateTip>(w)->openButton));
    ASSERT_TRUE(roundTrip("user_swordman.mandated"));
    EXPECT_EQ(popupText(), "refused");
    EXPECT_FALSE(h->mandated);
    EXPECT_EQ(owned(305), 3);
    driver.advance(1);
    // After an accepted order the pop-up is gone within this second; after a refusal it has to be
    // there still, so the player can try again.
    EXPECT_NE(popupOn<HeroInfoMandateTip>(w), nullptr);
}

TEST_F(HeroTroopsTest, GuideReportAfterTheMandateReachesTheWindowAfterThePopupHasGone) {
    connect();
    answer("user_swordman.mandated", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "BDCZ"); });
    UserInfo::getInstance()->fresh_code = "BDWT";
    addTroops(1, 10, 10);
    HeroInfoTab* w = open(1, 0, 2);
    // Clears the window's own guide first. At the end a guide under the same tag is expected
    // there, and a leftover one would be mistaken for it.
    GuideStep::dismiss(w, HeroInfoTab::kGuideTag);
    HeroInfo2* p = troops(w);
    // The handler is called directly, as the page's guide is still up at this point and is
    // dismissed further down.
    tapTag(p, HeroInfo2::kMandateTag);
    HeroInfoMandateTip* tip = popupOn<HeroInfoMandateTip>(w);
    ASSERT_NE(tip, nullptr);
    ClippingGuide* g = guide(tip, HeroInfoMandateTip::kGuideTag);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 1);
    GuideStep::dismiss(scene(), HeroInfo2::kGuideTag);
    tapHole(g);
    ASSERT_TRUE(roundTrip("user_swordman.mandated"));
    driver.frame();
    // The reply arrives while or after the pop-up slides out.
    driver.advance(1);
    // The report is a second request that follows the mandate's reply. The wait is therefore for
    // the changed code and not for a fixed number of frames.
    ASSERT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code != "BDWT"; }));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "BDWT");
    driver.frame();
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "BDCZ");
    // The next guide hangs on the window, since the pop-up that sent the report has gone by the
    // time the answer is handled.
    ClippingGuide* close = guide(w, HeroInfoTab::kGuideTag);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->step, 502);
}

class BatchMandateTest : public HeroTroopsTest {
protected:
    // Opens the pop-up through the page's handler. Gives null if none appeared, so the first test
    // checks the result before using it.
    HeroInfoBatchMandate* openBatch(HeroInfoTab* w) {
        tapTag(troops(w), HeroInfo2::kBatchMandateTag);
        return popupOn<HeroInfoBatchMandate>(w);
    }
    static eng::ui::Widget* rowOf(HeroInfoBatchMandate* b, int i) { return b->listView->getItem(i); }
    template <class T>
    static T* in(eng::ui::Widget* row, const char* name) {
        return eng::ui::seekWidgetByName<T>(row, name);
    }
    // Tick states in the order of the rows, so they can be compared with heroIds position by
    // position.
    static std::vector<bool> ticks(HeroInfoBatchMandate* b) {
        std::vector<bool> out;
        for (eng::ui::CheckBox* t : b->rowTicks()) out.push_back(t->isSelected());
        return out;
    }
};

// Preselection needs food for two fights or more and no running mandate: 100 / 100 = 1 is not
// ticked, 200 / 100 = 2 is. Heroes 4 and 5 have food for five fights but are mandated already, so
// they start unticked.
TEST_F(BatchMandateTest, RowsListMandatableHeroesWithPreselectionAndColours) {
    addTroops(1, 100, 100);   // one fight: not ticked
    addTroops(2, 100, 200);   // two fights: ticked
    addTroops(3, 100, 1000, 10);  // idle: not listed
    HeroPtr m1 = addTroops(4, 100, 500, 30);
    m1->mandated = true;
    m1->mandate_end = kNow + 7200;
    HeroPtr m2 = addTroops(5, 100, 500, 30);
    m2->mandated = true;
    // One second under two hours. Together with hero 4 at exactly 7200 this fixes the colour
    // limit: 7200 is still white and 7199 turns yellow.
    m2->mandate_end = kNow + 7199;
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchMandate* b = openBatch(w);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isNested);
    EXPECT_EQ(b->getLocalZOrder(), 1000);
    EXPECT_EQ(b->heroIds, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(ticks(b), (std::vector<bool>{false, true, false, false}));
    eng::ui::Widget* r = rowOf(b, 1);
    // The tick box carries the hero's id and not the row number: row 1 holds hero 2.
    EXPECT_EQ(in<eng::ui::CheckBox>(r, "checkBox1")->getTag(), 2);
    EXPECT_EQ(in<eng::ui::Text>(r, "txtName")->getString(), "hero2");
    EXPECT_EQ(in<eng::ui::Text>(r, "txtFoodNum")->getString(), "200");
    EXPECT_EQ(in<eng::ui::Text>(r, "txtRound")->getString(), "2");
    EXPECT_EQ(in<eng::ui::Text>(r, "txtStatus")->getString(), textOf("mandate_closed"));
    EXPECT_EQ(in<eng::ui::Text>(r, "txtTime")->getString(), "");
    // Without a mandate there is no time to show, so the caption is hidden too and does not stand
    // alone.
    EXPECT_FALSE(in<eng::ui::Widget>(r, "lblTime")->isVisible());
    EXPECT_TRUE(in<eng::ui::Widget>(rowOf(b, 2), "lblTime")->isVisible());
    EXPECT_NE(r->getChildByName("heroHead"), nullptr);
    auto* t4 = in<eng::ui::Text>(rowOf(b, 2), "txtTime");
    auto* t5 = in<eng::ui::Text>(rowOf(b, 3), "txtTime");
    EXPECT_EQ(t4->getString(), "02:00:00");
    EXPECT_EQ(t4->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(t5->getString(), "01:59:59");
    EXPECT_EQ(t5->getColor(), eng::Color3B::YELLOW);
    EXPECT_EQ(in<eng::ui::Text>(rowOf(b, 2), "txtStatus")->getColor(), eng::Color3B::GREEN);

    // The tick for all ticks every row and clears every row, the preselected one too.
    b->allTick->setSelected(true);
    // The state is set first and the handler called by hand, in the order a real tap would have:
    // the handler must find the box in its new state.
    b->checkBoxEvent(b->allTick, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
    EXPECT_EQ(ticks(b), (std::vector<bool>{true, true, true, true}));
    b->allTick->setSelected(false);
    b->checkBoxEvent(b->allTick, eng::ui::CHECKBOX_STATE_EVENT_UNSELECTED);
    EXPECT_EQ(ticks(b), (std::vector<bool>{false, false, false, false}));
}

// Heroes 1, 2 and 4 start ticked by their food. The test adds the mandated hero 3 and takes out
// hero 4, so the sent list must follow the ticks and not the preselection.
TEST_F(BatchMandateTest, CommitSwitchesEveryTickedHeroOnForOnePropEach) {
    connect();
    answer("user_swordman.mandated_batch", nullptr);
    addTroops(1, 100, 200);
    addTroops(2, 100, 300);
    HeroPtr m = addTroops(3, 100, 300, 30);
    m->mandated = true;
    m->mandate_end = kNow + 100;
    addTroops(4, 100, 300);
    own(305, 5);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchMandate* b = openBatch(w);
    std::vector<eng::ui::CheckBox*> t = b->rowTicks();
    ASSERT_EQ(t.size(), 4u);
    t[2]->setSelected(true);  // the mandated one
    t[3]->setSelected(false);
    // The clock moves on after the pop-up was opened. This shows that the new end is counted from
    // the time of the order and not from the time the list was built.
    g_serverTime_sec = kNow + 10;
    ASSERT_TRUE(driver.tapWidget(b->commitButton));
    ASSERT_TRUE(roundTrip("user_swordman.mandated_batch"));
    auto sent = requests("user_swordman.mandated_batch")[0];
    EXPECT_EQ(sent->getUtfString("sw_ids"), "1,2,3");
    EXPECT_TRUE(sent->getBool("mandated"));
    for (int id : {1, 2, 3}) {
        EXPECT_TRUE(cache()->getHeroById(id)->mandated) << id;
        // Hero 3 still had 100 seconds, yet it gets the same end as the others: the old rest is
        // replaced and not added.
        EXPECT_EQ(cache()->getHeroById(id)->mandate_end, kNow + 10 + 43200) << id;
    }
    EXPECT_FALSE(cache()->getHeroById(4)->mandated);
    // 5 - 3 = 2: the hero that was mandated already costs a prop like the others.
    EXPECT_EQ(owned(305), 2);
    EXPECT_EQ(popup(), nullptr);
    driver.advance(1);
    EXPECT_EQ(popupOn<HeroInfoBatchMandate>(w), nullptr);
}

TEST_F(BatchMandateTest, OffButtonTakesNoPropAndNothingTickedSendsNothing) {
    connect();
    answer("user_swordman.mandated_batch", nullptr);
    addTroops(1, 100, 200);
    addTroops(2, 100, 100);
    own(305, 5);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchMandate* b = openBatch(w);
    // Hero 1 is preselected with food for two fights, so the rows have to be cleared by hand to
    // get an empty choice.
    for (eng::ui::CheckBox* t : b->rowTicks()) t->setSelected(false);
    ASSERT_TRUE(driver.tapWidget(b->commitButton));
    ASSERT_TRUE(driver.tapWidget(b->offButton));
    driver.frame();
    // Checked after both buttons were tapped: neither the on order nor the off order may go out
    // with an empty list of heroes.
    EXPECT_TRUE(requests("user_swordman.mandated_batch").empty());
    b->rowTicks()[1]->setSelected(true);
    ASSERT_TRUE(driver.tapWidget(b->offButton));
    ASSERT_TRUE(roundTrip("user_swordman.mandated_batch"));
    auto sent = requests("user_swordman.mandated_batch")[0];
    EXPECT_EQ(sent->getUtfString("sw_ids"), "2");
    EXPECT_FALSE(sent->getBool("mandated"));
    // Switching off is free, so the count stays at 5.
    EXPECT_EQ(owned(305), 5);
}

TEST_F(BatchMandateTest, NoMandatableHeroGivesAnEmptyList) {
    connect();
    // Status 10 keeps the single hero out of the list although it has the food for it.
    addTroops(1, 100, 200, 10);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchMandate* b = openBatch(w);
    EXPECT_EQ(b->listView->getItemsCount(), 0);
    ASSERT_TRUE(driver.tapWidget(b->commitButton));
    driver.frame();
    EXPECT_TRUE(requests("user_swordman.mandated_batch").empty());
}

// ---- batch pills ----

class BatchPillTest : public HeroTroopsTest {
protected:
    HeroInfoBatchPill* openPills(HeroInfoTab* w) {
        tapTag(troops(w), HeroInfo2::kPillsTag);
        return popupOn<HeroInfoBatchPill>(w);
    }
    // Hands the real pill button to the pop-up's handler, so the result depends on the pill's id
    // and not on where it stands on the screen.
    void tapPill(HeroInfoBatchPill* b, int id) {
        b->btnEndTouchEvent(b->pillButton(id), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    // The tick is a child node put on the pill's button, so its mere presence is the state.
    static bool ticked(HeroInfoBatchPill* b, int id) {
        return b->pillButton(id)->getChildByTag(HeroInfoBatchPill::kTickTag) != nullptr;
    }
    // The buy dialog hangs on the pill pop-up and not on the window, so it is looked for there.
    // Gives the first one found, or null when none is open.
    MallBuy* buyDialog(HeroInfoBatchPill* b) {
        for (eng::Node* n : b->getChildren())
            if (auto* m = dynamic_cast<MallBuy*>(n)) return m;
        return nullptr;
    }
};

TEST_F(BatchPillTest, CountsTicksOnePerKindAndTheIdOrder) {
    connect();
    answer("user_pro.use_sw_batch", nullptr);
    addTroops(1, 10, 10);
    for (int base : {100, 110, 120, 130, 140}) own(base, 2);
    own(111, 4);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchPill* b = openPills(w);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isNested);
    EXPECT_EQ(b->countText(111)->getString(), "4");
    EXPECT_EQ(b->countText(112)->getString(), "0");  // the layout's text
    // The step visits all fifteen pills: 100, 101, 102, then 8 further to 110, and so on. After
    // 142 it reaches 150 and the loop ends.
    for (int id = 100; id <= 142; id += (id % 10 == 2 ? 8 : 1))
        EXPECT_NE(b->pillButton(id)->getChildByName("buyButton"), nullptr) << id;
    // Another grade moves the tick; the same pill again clears it.
    tapPill(b, 110);
    tapPill(b, 111);
    EXPECT_FALSE(ticked(b, 110));
    EXPECT_TRUE(ticked(b, 111));
    tapPill(b, 111);
    EXPECT_FALSE(ticked(b, 111));
    EXPECT_EQ(b->proIds(), "");
    // With nothing ticked the player gets a message and no request is sent.
    ASSERT_TRUE(driver.tapWidget(b->useButton));
    EXPECT_EQ(popupText(), textOf("hero_batch_use_err"));
    EXPECT_TRUE(requests("user_pro.use_sw_batch").empty());
    driver.advance(3);
    // The taps come in another order than the one expected below, to show that the list follows a
    // fixed order of kinds and not the order of tapping.
    for (int base : {110, 100, 140, 130, 120}) tapPill(b, base);
    EXPECT_EQ(b->proIds(), "140,100,130,120,110");
    ASSERT_TRUE(driver.tapWidget(b->useButton));
    ASSERT_TRUE(roundTrip("user_pro.use_sw_batch"));
    auto sent = requests("user_pro.use_sw_batch")[0];
    EXPECT_EQ(sent->getUtfString("pro_ids"), "140,100,130,120,110");
    EXPECT_EQ(sent->getInt("sw_id"), 1);
    HeroPtr h = cache()->getHeroById(1);
    for (int slot = 1; slot <= 5; ++slot) ASSERT_NE(h->propSlot(slot), nullptr) << slot;
    // One of the two units was used. Pill 111 was ticked and cleared again earlier, so its 4 units
    // must be untouched.
    EXPECT_EQ(owned(100), 1);
    EXPECT_EQ(owned(111), 4);
    // The troops page was rebuilt: every pill button shows its effect on.
    for (int tag = 1; tag <= 5; ++tag) EXPECT_FALSE(troops(w)->buttons[tag - 1]->isSelected()) << tag;
    driver.advance(1);
    EXPECT_EQ(popupOn<HeroInfoBatchPill>(w), nullptr);
}

// The hero leaves the cache while the troops page or one of its pop-ups is open: the next order
// closes the window and sends nothing.
TEST_F(BatchPillTest, AHeroGoneFromTheCacheClosesTheWindowAndSendsNothing) {
    connect();
    enum Surface { kPage, kMandate, kPills };
    // Pairs each place an order can start from with the command that must not be sent from there.
    const std::pair<Surface, const char*> cases[] = {
        {kPage, "user_swordman.move_serial"}, {kMandate, "user_swordman.mandated"}, {kPills, "user_pro.use_sw_batch"}};
    for (const auto& [surface, cmd] : cases) {
        SCOPED_TRACE(cmd);
        cache()->heroList.clear();
        addTroops(1, 10, 10);
        // A second hero stays in the cache, so the list is not empty when the first one leaves.
        addTroops(2, 10, 10);
        own(130, 1);
        own(305, 1);
        HeroInfoTab* w = open(1, 0, 2);
        // The window closes itself during the test. This reference keeps it alive for the checks
        // that follow.
        eng::RefPtr<HeroInfoTab> keep(w);
        HeroInfo2* p = troops(w);
        ASSERT_NE(p, nullptr);
        if (surface == kMandate) {
            ASSERT_TRUE(driver.tapWidget(p->buttons[HeroInfo2::kMandateTag - 1]));
            driver.advance(0.5);
            ASSERT_NE(popupOn<HeroInfoMandateTip>(w), nullptr);
        } else if (surface == kPills) {
            HeroInfoBatchPill* b = openPills(w);
            ASSERT_NE(b, nullptr);
            tapPill(b, 130);
            ASSERT_EQ(b->proIds(), "130");
        }
        // The hero leaves after the page and its pop-up were built, so they still hold an id that
        // the cache no longer knows.
        cache()->fireHero(1);
        switch (surface) {
        case kPage: ASSERT_TRUE(driver.tapWidget(p->rightArrow)); break;
        case kMandate: ASSERT_TRUE(driver.tapWidget(popupOn<HeroInfoMandateTip>(w)->openButton)); break;
        case kPills: ASSERT_TRUE(driver.tapWidget(popupOn<HeroInfoBatchPill>(w)->useButton)); break;
        }
        driver.advance(0.6);
        EXPECT_FALSE(onStage(w));
        EXPECT_TRUE(requests(cmd).empty());
        // The pill must not be used up locally either, as no order went out.
        EXPECT_EQ(owned(130), 1);
        w->removeFromParent();
    }
}

TEST_F(BatchPillTest, UsingTheLastUnitRemovesTheEntryAndAnErrorKeepsEverything) {
    connect();
    answer("user_pro.use_sw_batch", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); });
    addTroops(1, 10, 10);
    own(130, 1);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchPill* b = openPills(w);
    tapPill(b, 130);
    ASSERT_TRUE(driver.tapWidget(b->useButton));
    ASSERT_TRUE(roundTrip("user_pro.use_sw_batch"));
    EXPECT_EQ(popupText(), "busy");
    EXPECT_TRUE(ticked(b, 130));
    EXPECT_EQ(owned(130), 1);
    // Pill 130 is of the life kind, which lives in slot 2; a refused order leaves that slot empty.
    EXPECT_EQ(cache()->getHeroById(1)->prop_slot2, nullptr);

    // From here on the order is accepted. The tick survived the refusal, so the next tap on the
    // use button sends the same pill again without a new choice.
    answer("user_pro.use_sw_batch", nullptr);
    driver.advance(3);
    ASSERT_TRUE(driver.tapWidget(b->useButton));
    ASSERT_TRUE(roundTrip("user_pro.use_sw_batch", 2));
    EXPECT_EQ(cache()->getUserPropertyByProId(130), nullptr);
    driver.advance(1);
    // Opened anew, because the pop-up closed after the accepted order. A pill without an entry
    // shows 0.
    b = openPills(w);
    EXPECT_EQ(b->countText(130)->getString(), "0");
}

// Another grade replaces the running pill and drops its rest, while the same pill adds its time.
// Slot 3 starts with 110 and 500 seconds left: 111 sets the end to kNow + 86400, a second 111
// moves it to kNow + 172800, and 110 sets it back to kNow + 43200.
TEST_F(BatchPillTest, SlotRulesOfAnotherGradeAndTheSamePill) {
    connect();
    answer("user_pro.use_sw_batch", nullptr);
    HeroPtr h = addTroops(1, 10, 10);
    h->prop_slot3 = std::make_shared<PropertyUsed>();
    h->prop_slot3->prop_id = 110;
    h->prop_slot3->end_time = kNow + 500;
    struct Case {
        int pill;
        int end;
    } cases[] = {{111, kNow + 2 * 43200}, {111, kNow + 4 * 43200}, {110, kNow + 43200}};
    own(111, 5);
    own(110, 5);
    HeroInfoTab* w = open(1, 0, 2);
    size_t n = 0;
    // The cases build on each other: each starts from the slot the one before left behind, so they
    // cannot be reordered or run alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pill);
        HeroInfoBatchPill* b = openPills(w);
        tapPill(b, c.pill);
        ASSERT_TRUE(driver.tapWidget(b->useButton));
        ASSERT_TRUE(roundTrip("user_pro.use_sw_batch", ++n));
        EXPECT_EQ(h->prop_slot3->prop_id, c.pill);
        EXPECT_EQ(h->prop_slot3->end_time, c.end);
        // Lets the used pop-up go, so that the next case does not find the old one.
        driver.advance(1);
    }
}

TEST_F(BatchPillTest, BuyingRaisesTheCountAndAnUnownedPillOpensTheBuyDialog) {
    connect();
    answer("mall.signle", [](sfs::SFSObjectPtr& p) { p->putInt("id", 0); });
    addTroops(1, 10, 10);
    own(121, 2);
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchPill* b = openPills(w);
    // An unowned pill is not ticked: the buy dialog opens for it.
    tapPill(b, 142);
    EXPECT_FALSE(ticked(b, 142));
    MallBuy* buy = buyDialog(b);
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(roundTrip("mall.signle"));
    // Removed so that the later search cannot return this dialog in place of the new one.
    buy->removeFromParent();
    // The buy button of a pill; the dialog hands the bought quantity as the node's z-order.
    auto* plus = dynamic_cast<eng::ui::Button*>(b->pillButton(121)->getChildByName("buyButton"));
    ASSERT_TRUE(driver.tapWidget(plus));
    ASSERT_NE(buyDialog(b), nullptr);
    ASSERT_TRUE(roundTrip("mall.signle", 2));
    // The callback is given a quantity but no pill, so the pop-up has to remember which pill the
    // dialog was opened for.
    EXPECT_EQ(b->lastPill, 121);
    auto bought = eng::RefPtr<eng::Node>(eng::Node::create());
    bought->setLocalZOrder(5);
    b->mallBuyPopCallBack(bought.get());
    // 2 owned + 5 bought = 7.
    EXPECT_EQ(b->countText(121)->getString(), "7");
}

TEST_F(BatchPillTest, BuyingThroughTheDialogAddsToTheOwnedProps) {
    connect();
    answer("mall.signle", [](sfs::SFSObjectPtr& p) {
        // The id of the mall's offer differs from the pill's 102, so the check on the owned props
        // shows that the unit is booked under the pill.
        p->putInt("id", 77);
        p->putInt("price", 10);
        p->putInt("unit", 1);
    });
    answer("mall.buy", nullptr);
    addTroops(1, 10, 10);
    // Far more than the price of 10, so lack of gold cannot stop the purchase.
    UserInfo::getInstance()->gold = 1000;
    HeroInfoTab* w = open(1, 0, 2);
    HeroInfoBatchPill* b = openPills(w);
    tapPill(b, 102);
    MallBuy* buy = buyDialog(b);
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(roundTrip("mall.signle"));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(buy->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    driver.frame();
    // The quantity was left as the dialog offered it, which is one unit, and the pill had none
    // before.
    EXPECT_EQ(b->countText(102)->getString(), "1");
    EXPECT_EQ(owned(102), 1);
    // Bought from none, it can be ticked at once.
    tapPill(b, 102);
    EXPECT_TRUE(ticked(b, 102));
}

TEST_F(BatchPillTest, ClosingThePopupLeavesTheBottomBarHiddenUnderTheWindow) {
    addTroops(1, 10, 10);
    HeroInfoTab* w = open(1, 0, 2);
    // Held by a reference, because the pop-up is still looked at after it has left the window.
    eng::RefPtr<HeroInfoBatchPill> b(openPills(w));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tapWidget(b->closeButton));
    driver.advance(1);
    EXPECT_EQ(popupOn<HeroInfoBatchPill>(w), nullptr);
    // Closing the pop-up must take just the pop-up away; the window under it stays open.
    EXPECT_TRUE(onStage(w));
    EXPECT_TRUE(b->isNested);
}

}  // namespace
