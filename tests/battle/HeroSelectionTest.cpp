// The hero selection of the fight modes: the stored formation text, the best soldier type, the rows
// built from a formation, the select-all limits, the choosers, and confirming per war type against a
// loopback game server.
#include "FightTestSupport.h"

#include "battle/FightModes.h"
#include "battle/Notice.h"
#include "battle/SelectHero4Fighting.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"

using namespace fight_test;

namespace {

// Drives the hero selection screen as a player would and checks three things: what its rows show,
// what text it stores per war type, and what it sends to the game server. A case adds heroes,
// optionally stores a formation, opens the screen for a war type, ticks rows and confirms. Rows,
// buttons and text share one code: the row tag is the hero id, the two button tags are soldier
// type and strategy, and a stored entry is those three joined by "!". The fixture's main scene is
// built by the first open and reused, so cases that loop must clear the hero list and remove the
// old screen themselves.
class HeroSelectionTest : public FightTest {
protected:
    // Builds the main scene only when the test has none yet, so a test that sets menu beforehand
    // keeps its own. Heroes and stored formations have to be in place before this call, because
    // the rows asserted afterwards come from them.
    SelectHero4Fighting* open(int warType) {
        if (!menu) menu = runMainScene();
        SelectHero4Fighting* s = SelectHero4Fighting::create(warType);
        scene()->addChild(s, 115);
        driver.frame();
        return s;
    }
    static eng::ui::Widget* row(SelectHero4Fighting* s, int i) { return s->heroRows().at(i); }
    static bool ticked(SelectHero4Fighting* s, int i) {
        return eng::ui::seekWidgetByName<eng::ui::CheckBox>(row(s, i), "checkBox1")->getSelectedState();
    }
    // Sets the box state directly, so no selection event is raised and the select-all limit plays
    // no part.
    static void tick(SelectHero4Fighting* s, int i) {
        eng::ui::seekWidgetByName<eng::ui::CheckBox>(row(s, i), "checkBox1")->setSelectedState(true);
    }
    static eng::ui::Button* arms(SelectHero4Fighting* s, int i) {
        return eng::ui::seekWidgetByName<eng::ui::Button>(row(s, i), "btnArms");
    }
    static eng::ui::Button* tactic(SelectHero4Fighting* s, int i) {
        return eng::ui::seekWidgetByName<eng::ui::Button>(row(s, i), "btnTactic");
    }
    static std::vector<int> tickedRows(SelectHero4Fighting* s) {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(s->heroRows().size()); ++i)
            if (ticked(s, i)) out.push_back(i);
        return out;
    }
    // Calls the touch handler with the ended event instead of tapping, so confirming does not
    // depend on where the button lies on the stage.
    void confirm(SelectHero4Fighting* s) { s->btnEndTouchEvent(s->btnConfirm, eng::ui::TOUCH_EVENT_ENDED); }
    // Waits for the n-th request of a command, counting from 1, and returns the formation it
    // carried. "(none)" means the wait ran out, which keeps it distinct from a request that
    // carried an empty text.
    std::string sentFormation(const std::string& cmd, size_t n = 1) {
        if (!pumpUntil([&] { return requests(cmd).size() >= n; })) return "(none)";
        auto p = requests(cmd)[n - 1];
        return p ? p->getUtfString("rlt_str") : "";
    }
    TopMenu* menu = nullptr;
};

TEST_F(HeroSelectionTest, FormationTextIsReadToleratingEveryPiece) {
    struct Case {
        const char* text;
        std::vector<FormationEntry> entries;
    };
    // The pieces are hero id, soldier type and strategy. A missing or unreadable piece becomes 0
    // without spoiling its neighbours, so "x!2!y" still yields type 2. Only a wholly empty text
    // gives no entries: "5!!," ends in a comma and so yields a second, all-zero entry.
    const Case cases[] = {
        {"", {}},
        {"1203!2!10,1207!5!30", {{1203, 2, 10}, {1207, 5, 30}}},
        {"1203!0!0", {{1203, 0, 0}}},        // best soldier type, default strategy
        {"1203", {{1203, 0, 0}}},            // short entry
        {"x!2!y", {{0, 2, 0}}},              // not numbers
        {"5!3!20!99!7", {{5, 3, 20}}},       // extra pieces ignored
        {"5!!,", {{5, 0, 0}, {0, 0, 0}}},    // empty pieces and entries
    };
    for (const Case& c : cases) {
        // Names the failing text, as all cases share one assertion line.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormationString::parse(c.text), c.entries);
    }
    EXPECT_EQ(FormationString::join({{1203, 2, 10}, {1207, 5, 30}}), "1203!2!10,1207!5!30");
    EXPECT_EQ(FormationString::join({}), "");
}

TEST_F(HeroSelectionTest, FormationsAreKeptApartPerServerAndWarType) {
    // The key holds both the server serial and the war type. The fixture must start with serial 7,
    // because the values stored below are looked up again after switching back to 7.
    EXPECT_EQ(FormationString::settingsKey(7, 30), "server7_select_hero_30");
    FormationString::store(30, "1!1!10");
    FormationString::store(60, "2!4!20");
    FormationString::store(70, "");  // never stored
    EXPECT_EQ(FormationString::read(30), "1!1!10");
    EXPECT_EQ(FormationString::read(60), "2!4!20");
    EXPECT_EQ(FormationString::read(10), "");
    EXPECT_EQ(FormationString::read(70), "");
    // The same war type on another server reads as empty, and storing there must leave the first
    // server's text untouched.
    g_serverSerial = 8;
    EXPECT_EQ(FormationString::read(30), "");
    FormationString::store(30, "3!7!40");
    g_serverSerial = 7;
    EXPECT_EQ(FormationString::read(30), "1!1!10");
}

TEST_F(HeroSelectionTest, BestSoldierTypePerKindAndScienceLevel) {
    struct Case {
        int kind, level, expected;
    };
    // Kinds 10, 20 and 30 own the types 1-3, 4-6 and 7-9. The levels sit on both sides of each
    // step: 5 still gives the first type, 6 the second, 11 still the second, 12 the third. Level
    // 40 shows that the third is the ceiling, so a high level never spills into the next kind.
    const Case cases[] = {
        {10, 0, 1}, {10, 5, 1}, {10, 6, 2}, {10, 11, 2}, {10, 12, 3}, {10, 40, 3},
        {20, 0, 4}, {20, 13, 6}, {30, 7, 8}, {30, 17, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.level));
        EXPECT_EQ(g_bestSoldierType(c.kind, c.level), c.expected);
    }
}

TEST_F(HeroSelectionTest, RowsAreFilledFromTheStoredFormation) {
    auto* user = UserInfo::getInstance();
    // With these levels the best types are 3 for infantry (13), 4 for horse (5) and 8 for
    // engineers (7), which is where the expected soldier types below come from.
    user->infantryS = 13;
    user->horseS = 5;
    user->engineerS = 7;
    addHero(1, kInfantrySkill);
    addHero(2, kHorseSkill);
    addHero(3, kEngineerSkill);
    addHero(4, 0);    // no skill: infantry
    addHero(5, 999);  // no template carries the skill: infantry
    // Hero 99 is no longer owned; hero 2 keeps a type above its tier; hero 3 asks for the best type.
    FormationString::store(30, "2!5!40,99!1!10,3!0!0");
    SelectHero4Fighting* s = open(30);
    ASSERT_EQ(s->heroRows().size(), 5u);
    struct Expect {
        int heroId;
        bool ticked;
        int soldier, strategy;
        const char* sword;  // a full troop (leadership 50 x 20 + kungfu 40 x 10) x attack 10 x type x 1.2 / 100
    };
    // Rows follow the hero list, not the order of the stored text. A full troop is 50 x 20 + 40 x
    // 10 = 1400, so type 3 gives 1400 x 10 x 3 x 1.2 / 100 = 504, type 5 gives 840 and type 8
    // gives 1344. Hero 3's stored 0!0 turns into type 8 and strategy 10.
    const Expect expect[] = {{1, false, 3, 10, "504"}, {2, true, 5, 40, "840"}, {3, true, 8, 10, "1344"},
                             {4, false, 3, 10, "504"}, {5, false, 3, 10, "504"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(s, i)->getTag(), expect[i].heroId);
        EXPECT_EQ(ticked(s, i), expect[i].ticked);
        EXPECT_EQ(arms(s, i)->getTag(), expect[i].soldier);
        EXPECT_EQ(arms(s, i)->getTitleText(), "兵种" + std::to_string(expect[i].soldier));
        EXPECT_EQ(tactic(s, i)->getTag(), expect[i].strategy);
        EXPECT_EQ(tactic(s, i)->getTitleText(), g_codeText(g_swordmanStrategyMap, expect[i].strategy));
        HeroPtr hero = DataCacheManager::getInstance()->getHeroById(expect[i].heroId);
        auto* sword = eng::ui::seekWidgetByName<eng::ui::Text>(row(s, i), "txtSword");
        EXPECT_EQ(sword->getString(), expect[i].sword);
        EXPECT_EQ(eng::ui::seekWidgetByName<eng::ui::Text>(row(s, i), "txtGeneral")->getString(), hero->name);
    }
}

TEST_F(HeroSelectionTest, SoldierChooserOffersTheReachedTiersAndResetsTheStrategy) {
    auto* user = UserInfo::getInstance();
    user->infantryS = 13;
    user->horseS = 5;
    user->engineerS = 7;
    addHero(1, kHorseSkill);
    addHero(2, kInfantrySkill);
    FormationString::store(60, "2!3!40");
    SelectHero4Fighting* s = open(60);
    EXPECT_EQ(arms(s, 0)->getTag(), 4);  // a horse hero without an entry
    ASSERT_TRUE(driver.tapWidget(arms(s, 1)));
    auto* chooser = childOf<ChooseBox>(s);
    ASSERT_NE(chooser, nullptr);
    std::vector<int> keys;
    for (const auto& kv : chooser->items) keys.push_back(kv.first);
    // The chooser offers the reached tiers of all three kinds, whatever the hero's own kind: 1 to
    // 3 from level 13, only 4 from level 5, 7 and 8 from level 7.
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 7, 8}));
    EXPECT_EQ(chooser->selectedKey, 3);
    // The screen remembers which row opened the chooser. The confirmed key is written to that row,
    // so it has to be set before the chooser is answered.
    EXPECT_EQ(s->editRow, 1);
    // Picks the entry by key and leaves only the confirm button to be tapped.
    chooser->selectedKey = 2;
    ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
    EXPECT_EQ(arms(s, 1)->getTag(), 2);
    EXPECT_EQ(arms(s, 1)->getTitleText(), "兵种2");
    // The stored strategy was 40. Changing the soldier type puts it back to the default 10, while
    // the row stays ticked.
    EXPECT_EQ(tactic(s, 1)->getTag(), 10);
    EXPECT_TRUE(ticked(s, 1));
    // The strategy chooser changes only the strategy.
    ASSERT_TRUE(driver.tapWidget(tactic(s, 1)));
    chooser = childOf<ChooseBox>(s);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->items, g_swordmanStrategyMap);
    chooser->selectedKey = 50;
    ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
    EXPECT_EQ(tactic(s, 1)->getTag(), 50);
    EXPECT_EQ(tactic(s, 1)->getTitleText(), g_codeText(g_swordmanStrategyMap, 50));
    EXPECT_EQ(arms(s, 1)->getTag(), 2);
}

TEST_F(HeroSelectionTest, SelectAllTicksUpToTheModesLimit) {
    struct Case {
        int warType, heroes;
        std::vector<int> before, after;
    };
    // The limit is 3 for war types 50 and 100 and 5 for 30 and 60. Rows already ticked count
    // towards it and stay ticked, and the rest is filled from the top: with 5 and 6 ticked in mode
    // 60, three places remain and go to rows 0, 1 and 2.
    const Case cases[] = {
        {50, 5, {}, {0, 1, 2}},
        {30, 7, {}, {0, 1, 2, 3, 4}},
        {30, 2, {}, {0, 1}},
        {100, 5, {1, 3}, {0, 1, 3}},
        {60, 7, {5, 6}, {0, 1, 2, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warType);
        // The hero ids start at 1 again in each case, so the previous case's heroes have to go
        // first.
        DataCacheManager::getInstance()->heroList.clear();
        for (int i = 1; i <= c.heroes; ++i) addHero(i);
        SelectHero4Fighting* s = open(c.warType);
        for (int i : c.before) tick(s, i);
        // The event is raised by hand, so the box state is set first to match what a real touch
        // would leave behind.
        s->checkBox2->setSelectedState(true);
        s->selectedEvent(s->checkBox2, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
        EXPECT_EQ(tickedRows(s), c.after);
        EXPECT_TRUE(s->checkBox2->getSelectedState());
        s->selectedEvent(s->checkBox2, eng::ui::CHECKBOX_STATE_EVENT_UNSELECTED);
        // Unticking clears every row, including those that were ticked before select-all.
        EXPECT_TRUE(tickedRows(s).empty());
        s->removeFromParent();
    }
}

TEST_F(HeroSelectionTest, PresetChooserListsStoredFormationsOfTenToNinety) {
    for (int i = 1; i <= 3; ++i) addHero(i);
    // War type 100 lies outside the 10 to 90 range, so its stored text must not show up as a
    // preset.
    FormationString::store(100, "1!1!10");
    SelectHero4Fighting* s = open(30);
    EXPECT_TRUE(SelectHero4Fighting::presetChoices().empty());
    FormationString::store(60, "3!2!20");
    FormationString::store(90, "1!1!10");
    FormationString::store(10, "2!1!10");
    // The formations were stored in the order 60, 90, 10. The map is sorted by key, so the choices
    // come out ascending.
    const std::map<int, std::string> expected{
        {10, g_getText("hero_organ_10")}, {60, g_getText("hero_organ_60")}, {90, g_getText("hero_organ_90")}};
    EXPECT_EQ(SelectHero4Fighting::presetChoices(), expected);
    ASSERT_TRUE(driver.tapWidget(s->btnProject));
    auto* chooser = childOf<ChooseBox>(s);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->items, expected);
    EXPECT_EQ(chooser->selectedKey, 0);
    chooser->selectedKey = 60;
    ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
    // The preset "3!2!20" names hero 3, who sits in row 2, and brings soldier type 2 with it.
    EXPECT_EQ(tickedRows(s), (std::vector<int>{2}));
    EXPECT_EQ(arms(s, 2)->getTag(), 2);
    EXPECT_EQ(FormationString::read(30), "");  // nothing stored until confirmed
}

// With no heroes there is nothing to tick, so confirming has to end in the error popup, leave the
// stored text empty and keep the screen open.
TEST_F(HeroSelectionTest, ConfirmWithoutHeroesStoresNothing) {
    SelectHero4Fighting* s = open(60);
    EXPECT_TRUE(s->heroRows().empty());
    confirm(s);
    EXPECT_EQ(popupText(), g_getText("select_hero_err"));
    EXPECT_EQ(FormationString::read(60), "");
    EXPECT_TRUE(onStage(s));
}

TEST_F(HeroSelectionTest, ConfirmStoresForModesThatChallengeLater) {
    for (int warType : {10, 60, 70}) {
        SCOPED_TRACE(warType);
        DataCacheManager::getInstance()->heroList.clear();
        for (int i = 1; i <= 3; ++i) addHero(i);
        SelectHero4Fighting* s = open(warType);
        tick(s, 0);
        tick(s, 2);
        // Holds a reference, since the screen takes itself off the stage after confirming and is
        // still queried for its parent afterwards.
        eng::RefPtr<SelectHero4Fighting> keep(s);
        confirm(s);
        // Rows 0 and 2 are heroes 1 and 3. Row 1 is not ticked and leaves no gap in the text.
        // Untouched rows carry type 1 and strategy 10 here.
        EXPECT_EQ(s->formation, "1!1!10,3!1!10");
        EXPECT_EQ(FormationString::read(warType), "1!1!10,3!1!10");
        driver.advance(0.5);  // slides out
        EXPECT_EQ(s->getParent(), nullptr);
    }
}

TEST_F(HeroSelectionTest, GuideStepHJLZRestartsTheYellowCampaign) {
    UserInfo::getInstance()->fresh_code = "HJLZ";
    // Six heroes are one more than the five that select-all ticks in this mode, so the guide's
    // step is seen to respect the limit.
    for (int i = 1; i <= 6; ++i) addHero(i);
    SelectHero4Fighting* s = open(10);
    auto* guide = dynamic_cast<ClippingGuide*>(s->getChildByTag(SelectHero4Fighting::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step, 1003);
    // The guide selects all, then confirms.
    auto* stepButton = eng::ui::Button::create();
    stepButton->setTag(1003);
    s->clipCallBack(stepButton, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(tickedRows(s).size(), 5u);
    guide = dynamic_cast<ClippingGuide*>(s->getChildByTag(SelectHero4Fighting::kGuideTag));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step, 1000);
    stepButton->setTag(1000);
    s->clipCallBack(stepButton, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(FormationString::parse(FormationString::read(10)).size(), 5u);
    // The battle is looked for only after another frame has run, not directly after the confirming
    // step.
    driver.frame();
    PvpBattle* battle = childOf<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 10);
}

// Adds a connection to the loopback server and eight heroes, more than the limit of any mode, so
// that ticking by hand can exceed what select-all would allow.
class HeroSelectionServerTest : public HeroSelectionTest {
protected:
    void SetUp() override {
        HeroSelectionTest::SetUp();
        connect();
        for (int i = 1; i <= 8; ++i) addHero(i);
    }
};

TEST_F(HeroSelectionServerTest, ArenaSendsEverySelectedRowAndClosesOnSuccess) {
    answer("compete.organize", nullptr);
    SelectHero4Fighting* s = open(30);
    for (int i = 0; i < 7; ++i) tick(s, i);  // by hand: no limit
    eng::RefPtr<SelectHero4Fighting> keep(s);
    // The text is stored and sent in full: the limit of five binds select-all, not confirming.
    confirm(s);
    EXPECT_EQ(FormationString::parse(sentFormation("compete.organize")).size(), 7u);
    EXPECT_EQ(FormationString::parse(FormationString::read(30)).size(), 7u);
    ASSERT_TRUE(roundTrip("compete.organize"));
    driver.advance(0.5);
    EXPECT_EQ(s->getParent(), nullptr);
    // A closed screen must leave no reply handler behind, or a later reply could reach an object
    // that is gone.
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
}

TEST_F(HeroSelectionServerTest, ARefusedOrganiseKeepsTheScreenAndTheStoredFormation) {
    // Filling in the message is what turns this reply into a refusal.
    answer("compete.organize", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "not now"); });
    SelectHero4Fighting* s = open(30);
    tick(s, 1);
    confirm(s);
    ASSERT_TRUE(roundTrip("compete.organize"));
    EXPECT_EQ(popupText(), "not now");
    driver.advance(0.5);
    EXPECT_TRUE(onStage(s));
    EXPECT_EQ(s->heroRows().size(), 8u);
    // The formation was stored on confirming and a refusal does not roll it back, so the player's
    // choice is there on the next visit.
    EXPECT_EQ(FormationString::read(30), "2!1!10");
}

TEST_F(HeroSelectionServerTest, TeamOrganiseHandsOverToTheLobbyOrTheInvitationList) {
    struct Case {
        int warType;
        const char* cmd;
        int lobbyTag;  // 0: no lobby open, the invitation list takes it
    };
    const Case cases[] = {{50, "northfight.organize", kNorthFightTag},
                          {100, "bossfight.organize", kBossFightTag},
                          {50, "northfight.organize", 0},
                          {100, "bossfight.organize", 0}};
    // Requests pile up over the whole test and each command occurs in two cases. The count per
    // command makes the second case wait for request 2 instead of being satisfied by the first.
    std::map<std::string, size_t> sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.warType) + (c.lobbyTag ? " lobby" : " invitation"));
        answer(c.cmd, nullptr);
        // Each case gets a fresh scene, so a lobby from an earlier case cannot take the join.
        // Setting menu also stops open from building another scene.
        menu = runMainScene();
        NorthFight* north = nullptr;
        BossFight* boss = nullptr;
        // The lobby is looked up by its tag. The invitation list is present in these cases too,
        // with the same team, so both could join and only one may.
        if (c.lobbyTag == kNorthFightTag) scene()->addChild(north = NorthFight::create(), 107, kNorthFightTag);
        if (c.lobbyTag == kBossFightTag) scene()->addChild(boss = BossFight::create(), 107, kBossFightTag);
        if (north) north->teamId = 9;
        if (boss) boss->teamId = 9;
        // The invitation being accepted keeps the list open; its join is refused so the scene stays.
        const std::string join = c.warType == 50 ? "northfight.add_team" : "bossfight.add_team";
        answer(join, [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "team full"); });
        MyListener::getInstance()->inviteList = {
            {{"team_id", eng::Variant(9)}, {"war_type", eng::Variant(c.warType)}, {"message", eng::Variant("m")}}};
        Notice* notice = Notice::create();
        notice->teamId = 9;
        notice->warType = c.warType;
        menu->addChild(notice, 10, SelectHero4Fighting::kNoticeTag);
        const size_t joinsBefore = requests(join).size();
        SelectHero4Fighting* s = open(c.warType);
        eng::RefPtr<SelectHero4Fighting> keep(s);
        tick(s, 0);
        confirm(s);
        ASSERT_TRUE(roundTrip(c.cmd, ++sent[c.cmd]));
        EXPECT_EQ(s->getParent(), nullptr);  // at once, no slide
        EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
        // The lobby or else the list joins on the next frame: sent inside this handler, the join
        // would lose its reply handler.
        EXPECT_EQ(requests(join).size(), joinsBefore);
        driver.frame();
        ASSERT_TRUE(roundTrip(join, joinsBefore + 1));
        EXPECT_EQ(requests(join).back()->getInt("team_id"), 9);
        driver.advanceFrames(2);
        EXPECT_EQ(requests(join).size(), joinsBefore + 1);  // one of them, not both
        // The refused join leaves the invitation in the list.
        EXPECT_EQ(MyListener::getInstance()->inviteList.size(), 1u);
        // The listener is a singleton and outlives the case, so the entry is removed by hand.
        MyListener::getInstance()->inviteList.clear();
    }
}

}  // namespace
