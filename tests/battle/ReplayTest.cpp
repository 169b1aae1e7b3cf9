// The replay scene: track order, the result per war type, the console, the return button, the
// north-fight status and the arena's challenge road against a loopback game server.
#include "BattleTestSupport.h"

#include <optional>

#include "battle/FightModes.h"
#include "battle/FightWorldLayer.h"
#include "battle/PvpBattle.h"
#include "battle/PvpLayer.h"
#include "battle/YellowLayer.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "tests/support/common/LoopbackGame.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/TopLayer.h"
#include "worldmap/WorldMap2.h"

using namespace battle_test;
namespace ts = sfs::testserver;

namespace {

// Zone name shared by the loopback server and the stored server settings; ReplayServerTest::SetUp
// passes it to both, so the login goes to the zone that the server accepts.
const char* kZone = "replayzone";
// Unit records split by "!", each with nine comma-separated fields. The first is the id, the
// second the name, the third the country and the sixth the tile: Liu is unit 1 of country 1 on
// tile 16, while Cao and Sun both belong to country 3 and share tile 19. The counts and names
// expected further down depend on these values.
const std::string kUnits = "1,Liu,1,x,me,16,1,100,10!2,Cao,3,x,them,19,2,100,10!3,Sun,3,x,them,19,2,50,5";

// A move-only track captioned `caption` for unit 1, one step (0.5 s) along the path.
std::string moveTrack(const std::string& caption, const std::string& path = "17") {
    // Empty fields are significant because the track is read by position. `path` has to stay in
    // its column, so a comma added or dropped here would shift it.
    return caption + ",1,1,1,1,,,,,,,,,,," + path + ",";
}

// Builds the outer shape of a server reply, with the command name beside its parameters. The
// command matters for war type 50, where "northfight.review_war" marks a replay that has to finish
// before the status is asked.
eng::VariantMap replyOf(const eng::VariantMap& params, const std::string& cmd = "compete.challenge") {
    return {{"cmd", eng::Variant(cmd)}, {"params", eng::Variant(params)}};
}

// Nests the tracks as the battle reply does: "sfsa" is a list of rounds, each round holds its
// steps under "sfsaRound", and each step carries one "track" string. For example {{a, b}, {c}}
// gives two rounds with two steps and one step.
eng::VariantMap battleParams(const std::vector<std::vector<std::string>>& rounds, bool win) {
    eng::VariantList sfsa;
    for (const auto& round : rounds) {
        eng::VariantList steps;
        for (const std::string& t : round) steps.emplace_back(eng::VariantMap{{"track", eng::Variant(t)}});
        sfsa.emplace_back(eng::VariantMap{{"sfsaRound", eng::Variant(steps)}});
    }
    return {{"ifWin", eng::Variant(win)}, {"list", eng::Variant(kUnits)}, {"sfsa", eng::Variant(sfsa)}};
}

class ReplayTest : public BattleTest {
protected:
    // Replaces the running scene with a new battle scene and finds the battle among its direct
    // children. The search goes by type because the battle carries no tag. The pointer is borrowed
    // from the scene, so do not use it after another scene has been run.
    PvpBattle* run(int warType, eng::VariantMap* reply = nullptr) {
        driver.runScene(PvpBattle::createScene(warType, reply));
        for (eng::Node* n : driver.scene()->getChildren())
            if (auto* b = dynamic_cast<PvpBattle*>(n)) return b;
        return nullptr;
    }
    // Keeps the last match instead of the first, so that when an earlier pop-up is still open the
    // one later in child order is returned. Tests that load two replies in a row rely on this.
    PopBox* popup() const {
        PopBox* found = nullptr;
        for (eng::Node* n : driver.scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(n)) found = p;
        return found;
    }
};

// Inspects the scene first without running it, which separates what createScene builds from what
// appears only once the scene has been entered.
TEST_F(ReplayTest, SceneHoldsTheLayerTheOverlayAndTheConsoleNextFrame) {
    eng::Scene* scene = PvpBattle::createScene(30, nullptr);
    PvpBattle* battle = nullptr;
    for (eng::Node* n : scene->getChildren())
        if (auto* b = dynamic_cast<PvpBattle*>(n)) battle = b;
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getLocalZOrder(), 0);
    EXPECT_EQ(battle->getTag(), eng::Node::INVALID_TAG);
    EXPECT_FALSE(battle->isPlaying);
    auto* top = dynamic_cast<TopLayer*>(scene->getChildByTag(120));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getLocalZOrder(), 120);
    EXPECT_EQ(battle->battleField.cols, 15);
    EXPECT_FLOAT_EQ(battle->battleField.tileHeight, 68.26667f);
    // Four children is the count of an empty board. Later tests compare against it to show that a
    // finished or stopped replay has taken its units off the map.
    EXPECT_EQ(battle->mapNode->getChildrenCount(), 4);
    auto* third = dynamic_cast<eng::Sprite*>(battle->mapNode->getChildren()[2]);
    EXPECT_EQ(third->getFileName(), "new/battle/pvp/map_3.png");
    EXPECT_EQ(third->getPosition(), eng::Vec2(452, 900));

    driver.runScene(scene);  // entered; the console follows on the next frame
    EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    driver.frame();
    auto* console = dynamic_cast<PvpLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag));
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->getLocalZOrder(), 20000);
    EXPECT_FALSE(battle->heroInfoButton->isVisible());  // no empty hero panel beside the console
}

// Traces the clock through three moves of 0.5 s. "a" starts at once, at 0.55 s "b" is running, at
// 1.05 s "c" is, and at 1.55 s the last move is over and the result is up. The extra 0.05 s keeps
// each check clear of the moment when one track hands over to the next.
TEST_F(ReplayTest, TracksPlayInRoundOrderThenTheResultAndTheConsole) {
    PvpBattle* battle = run(60);
    // The console is attached one frame after entry. Without this frame there would be nothing to
    // remove yet, and the late console could be mistaken for the one expected after the replay.
    driver.frame();
    battle->removeChildByTag(PvpBattle::kConsoleTag);
    {
        eng::VariantMap reply = replyOf(battleParams({{moveTrack("a", "17"), moveTrack("b", "16")}, {moveTrack("c", "17")}}, false));
        // The reply lives only until the closing brace, while the tracks play long after it.
        // Loading therefore has to take over all it needs and may not keep a pointer into the
        // reply.
        battle->loadNstartPlay(&reply);
    }  // the caller frees its reply
    // Both rounds are flattened into one queue, 2 + 1 tracks. The track being played stays in the
    // queue until it has finished, so "a" is still counted here.
    ASSERT_EQ(battle->tracks.size(), 3u);
    EXPECT_EQ(battle->unitArrays.size(), 2u);
    // Cao and Sun are the two units of country 3.
    EXPECT_EQ(battle->countryStats.at(3)[0], 2);
    EXPECT_EQ(battle->actorText->getString(), "a");
    EXPECT_TRUE(battle->heroInfoButton->isVisible());
    EXPECT_EQ(battle->heroText->getString(), "Liu");
    driver.advance(0.55);
    EXPECT_EQ(battle->actorText->getString(), "b");
    driver.advance(0.5);
    EXPECT_EQ(battle->actorText->getString(), "c");
    driver.advance(0.5);
    EXPECT_TRUE(battle->tracks.empty());
    EXPECT_TRUE(battle->unitArrays.empty());
    EXPECT_EQ(battle->mapNode->getChildrenCount(), 4);  // only the map pictures
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "lost");
    EXPECT_TRUE(popup()->isAutoClose);
    EXPECT_NE(dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)), nullptr);
}

// Tracks that play nothing (empty, or for an actor not on the grid) in the middle and at the end
// of a replay: the rest plays on, and the result and the console still come.
TEST_F(ReplayTest, TracksThatPlayNothingInTheMiddleAndAtTheEndStillEndTheReplay) {
    PvpBattle* battle = run(60);
    driver.frame();
    battle->removeChildByTag(PvpBattle::kConsoleTag);
    {
        eng::VariantMap reply = replyOf(
            battleParams({{moveTrack("a", "17"), "", "ghost,1,1,8,1,,,,,,,,,,,17,"}, {moveTrack("b", "16"), ""}}, false));
        battle->loadNstartPlay(&reply);
    }
    // Loading keeps the blank and the ghost track as well, 3 + 2 in all; they are passed over when
    // their turn comes. The ghost names actor 8, and kUnits has only the ids 1 to 3.
    ASSERT_EQ(battle->tracks.size(), 5u);
    EXPECT_EQ(battle->actorText->getString(), "a");
    driver.advance(0.6);
    EXPECT_EQ(battle->actorText->getString(), "b");
    // "b" is playing and the blank track after it is still waiting. The two idle tracks behind "a"
    // have been used up within the 0.1 s since "a" ended, so they take no move time of their own.
    EXPECT_EQ(battle->tracks.size(), 2u);
    EXPECT_EQ(popup(), nullptr);
    // Now at 1.2 s: "b" ended at about 1.0 s, and the trailing blank track must lead on to the
    // result instead of stalling the queue.
    driver.advance(0.6);
    EXPECT_TRUE(battle->tracks.empty());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "lost");
    EXPECT_NE(dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)), nullptr);
}

// Pins the pop-up's text, whether it closes by itself and where dismissing it leads. For the north
// fight the text follows "got_mes" and not "ifWin": a lost reply with the text reads "won +5
// honour", and a won reply without it reads "lost".
TEST_F(ReplayTest, ResultPopUpPerWarType) {
    struct Case {
        const char* name;
        int warType;
        bool win;
        const char* gifts;    // nullptr: absent
        const char* gotMes;   // nullptr: absent
        const char* text;
        bool autoClose;
        bool toWorldMap;      // tapping it away leads to the world map
    } cases[] = {
        {"arena won with gifts", 30, true, "20 gold", nullptr, "20 gold", false, false},
        {"arena won without gifts", 30, true, nullptr, nullptr, "won", true, false},
        {"arena lost: gifts are not read", 30, false, "20 gold", nullptr, "lost", true, false},
        {"fight world lost", 60, false, nullptr, nullptr, "lost", true, false},
        {"duel won", 80, true, nullptr, nullptr, "won", false, true},
        {"duel lost", 80, false, "x", nullptr, "lost", false, true},
        {"north fight with its result text", 50, false, nullptr, " +5 honour", "won +5 honour", false, false},
        {"north fight without", 50, true, nullptr, nullptr, "lost", false, false},
        {"another war type", 20, true, nullptr, nullptr, "won", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so a pop-up or text left by the previous war type cannot
        // satisfy this one.
        PvpBattle* battle = run(c.warType);
        eng::VariantMap params = battleParams({{moveTrack("a")}}, c.win);
        // A null entry leaves the key out of the reply altogether, which is a different input from
        // an empty string.
        if (c.gifts) params["gifts"] = eng::Variant(c.gifts);
        if (c.gotMes) params["got_mes"] = eng::Variant(c.gotMes);
        eng::VariantMap reply = replyOf(params);
        battle->loadNstartPlay(&reply);
        // The single move takes 0.5 s, so 0.7 s is enough for the result to be shown.
        driver.advance(0.7);
        PopBox* box = popup();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->label->getString(), c.text);
        EXPECT_EQ(box->isAutoClose, c.autoClose);
        // Dismissing the box by hand triggers whatever follows it, also for boxes that would
        // otherwise close by themselves.
        box->removeSelf(nullptr);
        driver.advanceFrames(2);
        // Compares in both directions: the duel cases have to reach the world map, and the others
        // must not.
        EXPECT_EQ(dynamic_cast<WorldMap2*>(driver.scene()->getChildByTag(101)) != nullptr, c.toWorldMap);
    }
}

// Two results are shown on the same battle object, so gift text kept from the first would surface
// as "20 gold" in the second. Neither reply has a list, which makes both results appear without
// advancing the clock.
TEST_F(ReplayTest, AWinWithoutGiftsDoesNotRepeatTheLastGifts) {
    PvpBattle* battle = run(30);
    eng::VariantMap params{{"ifWin", eng::Variant(true)}, {"gifts", eng::Variant("20 gold")}};
    eng::VariantMap first = replyOf(params);
    battle->loadNstartPlay(&first);
    eng::VariantMap second = replyOf({{"ifWin", eng::Variant(true)}});
    battle->loadNstartPlay(&second);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "won");
}

TEST_F(ReplayTest, AReplyWithoutListShowsTheResultAtOnceAndOneConsole) {
    eng::VariantMap reply = replyOf({{"ifWin", eng::Variant(false)}});
    PvpBattle* battle = run(10, &reply);
    ASSERT_NE(popup(), nullptr);  // shown once the scene is up, not on the scene it replaced
    EXPECT_EQ(popup()->label->getString(), "lost");
    // Leaves time for the console that follows scene entry as well as the one that follows a
    // result, so a duplicate would be counted below.
    driver.advanceFrames(2);
    int consoles = 0;
    for (eng::Node* n : battle->getChildren()) consoles += dynamic_cast<YellowLayer*>(n) != nullptr;
    EXPECT_EQ(consoles, 1);
    // A reply of a battle without tracks ends the same way.
    eng::VariantMap empty = replyOf({{"ifWin", eng::Variant(true)}, {"list", eng::Variant(kUnits)}});
    battle->loadNstartPlay(&empty);
    // The reply did bring units; with no track to play they have to be cleared again at once.
    EXPECT_TRUE(battle->unitArrays.empty());
    EXPECT_EQ(popup()->label->getString(), "won");
}

// Stopping early has to leave the same state as playing to the end: empty queues, a bare map, the
// console back and the result shown.
TEST_F(ReplayTest, ReturnButtonMidReplayEndsItWithTheResult) {
    PvpBattle* battle = run(30);
    driver.frame();
    battle->removeChildByTag(PvpBattle::kConsoleTag);
    // A track that acts on a target. Its "!" record begins with 2, 3 and 19, the same id, country
    // and tile as Cao in kUnits. Three copies keep the replay busy past the 0.6 s at which it is
    // interrupted, which the isPlaying assertion confirms.
    const std::string hit = "h,1,1,1,1,0,,,,,,,,,,17,0,0,0,2!3!19!10!0!0!0!0!0!0,,0";
    eng::VariantMap reply = replyOf(battleParams({{hit, hit, hit}}, true));
    battle->loadNstartPlay(&reply);
    driver.advance(0.6);
    ASSERT_TRUE(battle->isPlaying);
    battle->menuCloseCallback(battle->returnItem);
    EXPECT_FALSE(battle->isPlaying);
    EXPECT_TRUE(battle->tracks.empty());
    EXPECT_TRUE(battle->unitArrays.empty());
    // The node being animated has been taken off the map, so the battle must not keep pointing at
    // it.
    EXPECT_EQ(battle->currentNode, nullptr);
    EXPECT_EQ(battle->mapNode->getChildrenCount(), 4);
    // Checked without running a frame: after a stop the console is attached within the call
    // itself, unlike on scene entry.
    EXPECT_NE(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "won");
    driver.advance(3);  // the stopped tracks call nothing more
    EXPECT_TRUE(battle->unitArrays.empty());
}

// Nothing advances the clock here, so the positions are those given by loading, before the track
// has moved the unit.
TEST_F(ReplayTest, UnitsAreStackedWithTheReplayOffset) {
    PvpBattle* battle = run(30);
    eng::VariantMap reply = replyOf(battleParams({{moveTrack("a")}}, true));
    battle->loadNstartPlay(&reply);
    Unit* own = battle->getUnitByIdNCountry(1, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->node->getPositionX(), 121.8f, 1e-3);
    EXPECT_NEAR(own->node->getPositionY(), 550, 1e-3);
    EXPECT_EQ(own->priority, 10 + Unit::kOwnPriorityBonus);
    ASSERT_NE(battle->stackAt(19), nullptr);
    // Cao and Sun share tile 19 and therefore end up in one stack of two.
    EXPECT_EQ(battle->stackAt(19)->size(), 2u);
    // A short unit record is skipped; the rest still load.
    eng::VariantMap params = battleParams({{moveTrack("a")}}, true);
    // The second record has three fields instead of nine, and the trailing "!" leaves an empty
    // one. Only Liu is loaded, so one group remains; a count of one also shows that the groups
    // from the first load were replaced, not added to.
    params["list"] = eng::Variant("1,Liu,1,x,me,16,1,100,10!9,short,3!");
    eng::VariantMap shortReply = replyOf(params);
    battle->loadNstartPlay(&shortReply);
    EXPECT_EQ(battle->unitArrays.size(), 1u);
}

// Adds a logged-in connection to a loopback server. The server's address is stored before
// connecting, and an empty scene is run first so that the login happens with a scene in place.
class ReplayServerTest : public ReplayTest {
protected:
    void SetUp() override {
        ReplayTest::SetUp();
        server = testsupport::acceptingGameServer(kZone);
        testsupport::storeGameServer(*server, kZone);
        driver.runScene(eng::Scene::create());
        ASSERT_TRUE(testsupport::connectAndLogIn(*server));
        // Takes down any waiting overlay left from the login, so that the tests start with a plain
        // scene.
        MyListener::getInstance()->removeWaitingLayer();
    }
    void TearDown() override {
        // The client side is reset while the server still exists; only then is the server
        // destroyed and the battle fixture torn down.
        MyListener::getInstance()->resetForTests();
        server.reset();
        ReplayTest::TearDown();
    }
    // Each poll also runs a frame, because a reply only becomes visible when network events are
    // delivered and the scene is stepped too. The condition is evaluated after that frame.
    bool pumpUntil(const std::function<bool()>& pred) {
        return testsupport::pumpGameEvents([&] {
            driver.frame();
            return pred();
        });
    }
    std::unique_ptr<ts::LoopbackServer> server;
    // Incremented by the server's handlers and read by the test body, hence atomic.
    std::atomic<int> statusAsked{0};
};

TEST_F(ReplayServerTest, NorthFightStatusOpensLobbyRoomOrLeavesForTheInnerCity) {
    auto north = std::make_shared<City>();
    north->id = PvpBattle::kNorthFightCity;
    DataCacheManager::getInstance()->cityMap[north->id] = north;
    const struct {
        std::optional<int> inTeam;  // none: a status without "in_team", read as 0
        const char* message;        // the reply's "message"; nullptr: none
    } cases[] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {std::nullopt, nullptr},
                 {0, "活动未开启"}, {2, "活动未开启"}, {1, ""}};
    for (const auto& c : cases) {
        // Copied into locals so that the handler can capture them by value. It stays registered on
        // the server, which outlives the `cases` array of this test.
        const std::optional<int> inTeam = c.inTeam;
        const char* message = c.message;
        SCOPED_TRACE((inTeam ? std::to_string(*inTeam) : "missing") + " " + (message ? message : "-"));
        // Has to be registered before run(50), since entering the north-fight scene is what sends
        // the request.
        server->onExtension("northfight.status", [this, inTeam, message](const ts::ExtensionCall&) {
            ++statusAsked;
            auto p = sfs::SFSObject::newInstance();
            if (inTeam) p->putInt("in_team", *inTeam);
            if (message) p->putUtfString("message", message);
            return p;
        });
        run(50);
        // A message that is not empty takes precedence over "in_team": with 2 and a message, the
        // box shows the message and not the demand to leave the team. An empty message counts as
        // none, so {1, ""} goes on to the team room.
        if (message && *message) {
            // Shown in a pop-up that closes by itself; nothing opens.
            ASSERT_TRUE(pumpUntil([&] { return popup() != nullptr; }));
            EXPECT_EQ(popup()->label->getString(), message);
            EXPECT_TRUE(popup()->isAutoClose);
            // Gives a lobby, team room or inner city that was opened by mistake the time to appear
            // before its absence is checked.
            driver.advanceFrames(5);
            EXPECT_EQ(driver.scene()->getChildByTag(kNorthFightTag), nullptr);
            EXPECT_EQ(driver.scene()->getChildByTag(kNorthFightTeamTag), nullptr);
            EXPECT_EQ(driver.scene()->getChildByTag(102), nullptr);
            driver.advance(2.5);
            EXPECT_EQ(popup(), nullptr);
        } else if (inTeam.value_or(0) == 0) {
            ASSERT_TRUE(pumpUntil([&] { return driver.scene()->getChildByTag(kNorthFightTag) != nullptr; }));
            EXPECT_NE(dynamic_cast<NorthFight*>(driver.scene()->getChildByTag(kNorthFightTag)), nullptr);
            EXPECT_EQ(driver.scene()->getChildByTag(kNorthFightTag)->getLocalZOrder(), 107);
        } else if (*inTeam == 1) {
            ASSERT_TRUE(pumpUntil([&] { return driver.scene()->getChildByTag(kNorthFightTeamTag) != nullptr; }));
            EXPECT_NE(dynamic_cast<NorthFightTeam*>(driver.scene()->getChildByTag(kNorthFightTeamTag)), nullptr);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return popup() != nullptr; }));
            EXPECT_EQ(popup()->label->getString(), "leave the other team");
            EXPECT_FALSE(popup()->isAutoClose);
            // Dismissing this box is the step that leads to the inner city, and it has to be done
            // by hand because the box does not close by itself.
            popup()->removeSelf(nullptr);
            driver.advanceFrames(2);
            auto* inner = dynamic_cast<InnerCity2*>(driver.scene()->getChildByTag(102));
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->getOpenBuilding(), 4);
            EXPECT_TRUE(g_currentSelectedCity.is(20020));
        }
    }
    // One request for each of the seven cases; a repeated request within a case would raise the
    // count.
    EXPECT_EQ(statusAsked.load(), 7);
}

// Answers with "in_team" 1, so the team room appearing is the visible sign that the status was
// asked and handled.
TEST_F(ReplayServerTest, ANorthFightReviewAsksForTheStatusOnlyAfterItsReplay) {
    server->onExtension("northfight.status", [this](const ts::ExtensionCall&) {
        ++statusAsked;
        auto p = sfs::SFSObject::newInstance();
        p->putInt("in_team", 1);
        return p;
    });
    eng::VariantMap params = battleParams({{moveTrack("a")}}, true);
    params["got_mes"] = eng::Variant("!");
    eng::VariantMap reply = replyOf(params, "northfight.review_war");
    PvpBattle* battle = run(50, &reply);
    EXPECT_FALSE(battle->showNorthConsole);
    // Still within the 0.5 s move, so no request may have gone out yet. pumpUntil below runs the
    // frames that finish the replay.
    driver.advanceFrames(5);
    EXPECT_EQ(statusAsked.load(), 0);
    ASSERT_TRUE(pumpUntil([&] { return driver.scene()->getChildByTag(kNorthFightTeamTag) != nullptr; }));
    EXPECT_EQ(statusAsked.load(), 1);
    // Opening the team room must not remove the result, which joins "won" and the "!" from
    // "got_mes".
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "won!");
}

TEST_F(ReplayServerTest, ArenaChallengePlaysTheReplyAndTheConsoleComesBack) {
    // -1 means that no challenge has arrived, and -2 that one came without parameters, so a failed
    // comparison tells the two apart.
    std::atomic<int> opponent{-1};
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall& call) {
        opponent = call.params ? call.params->getInt("opp_id") : -2;
        auto p = sfs::SFSObject::newInstance();
        p->putBool("ifWin", true);
        p->putUtfString("gifts", "3 gold");
        p->putUtfString("list", kUnits);
        auto sfsa = sfs::SFSArray::newInstance();
        auto round = sfs::SFSObject::newInstance();
        auto steps = sfs::SFSArray::newInstance();
        // Two moves, there and back between tiles 17 and 16, make a replay of about one second.
        for (const char* path : {"17", "16"}) {
            auto step = sfs::SFSObject::newInstance();
            step->putUtfString("track", moveTrack("a", path));
            steps->addSFSObject(step);
        }
        round->putSFSArray("sfsaRound", steps);
        sfsa->addSFSObject(round);
        p->putSFSArray("sfsa", sfsa);
        return p;
    });
    server->onExtension("compete.status", [&](const ts::ExtensionCall&) {
        ++statusAsked;
        auto p = sfs::SFSObject::newInstance();
        auto opponents = sfs::SFSArray::newInstance();
        auto opp = sfs::SFSObject::newInstance();
        opp->putInt("id", 1);
        opp->putUtfString("name", "them");
        opponents->addSFSObject(opp);
        p->putSFSArray("user_list", opponents);
        return p;
    });
    PvpBattle* battle = run(30);
    driver.frame();
    auto* console = dynamic_cast<PvpLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag));
    ASSERT_NE(console, nullptr);
    // The challenge button exists only once the "compete.status" reply has filled the strip, so it
    // cannot be tapped straight after the console appears.
    ASSERT_TRUE(pumpUntil([&] { return console->oppStrip->getChildByTag(PvpLayer::kChallengeTagBase + 1) != nullptr; }));
    // The waiting overlay must be gone before the tap, so that the touch reaches the button.
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tap(console->oppStrip->getChildByTag(PvpLayer::kChallengeTagBase + 1)));
    // A filled queue shows that the challenge reply has arrived and been loaded, which makes it
    // valid to check the opponent and the units next.
    ASSERT_TRUE(pumpUntil([&] { return !battle->tracks.empty(); }));
    EXPECT_EQ(opponent.load(), 1);
    EXPECT_EQ(battle->unitArrays.size(), 2u);
    driver.advance(0.5);  // the console slides out
    EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    // Together with the 0.5 s above this covers 1.7 s, well past the two moves.
    driver.advance(1.2);
    EXPECT_TRUE(battle->tracks.empty());
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "3 gold");
    driver.frame();
    // Looked up again because the first console was removed when it slid out; the old pointer must
    // not be used any more.
    console = dynamic_cast<PvpLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag));
    ASSERT_NE(console, nullptr);
    // The console's close leaves the arena.
    console->btnCloseCallBack(console->closeButton, eng::ui::TouchEventType::ENDED);
    driver.advanceFrames(2);
    EXPECT_NE(dynamic_cast<WorldMap2*>(driver.scene()->getChildByTag(101)), nullptr);
}

}  // namespace
