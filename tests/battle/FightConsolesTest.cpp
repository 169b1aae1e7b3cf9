// The arena console, the arena ranking and the fight-world console on their replay scenes, driven
// as a player would against a loopback game server: the status, the opponents strip, the logs, the
// paid actions and their prices, the countdown, the challenges and the closing roads.
#include "FightTestSupport.h"

#include <atomic>
#include <climits>

#include "battle/FightConsole.h"
#include "battle/FightWorldLayer.h"
#include "battle/TreasureLayer.h"
#include "battle/YellowLayer.h"
#include "battle/PvpLayer.h"
#include "battle/PvpRank.h"
#include "battle/SelectHero4Fighting.h"
#include "city/InnerCity2.h"
#include "core/SafeFormat.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "ui/ClippingGuide.h"
#include "ui/InputNumber.h"
#include "worldmap/WorldMap2.h"

using namespace fight_test;

namespace {

// Two units split by an exclamation mark: unit 1 of country 1 belongs to "me" and stands on cell
// 16, unit 2 of country 3 belongs to "them" and stands on cell 19.
const char* kUnits = "1,Liu,1,x,me,16,1,100,10!2,Cao,3,x,them,19,2,100,10";

// The params of a challenge reply that carries a battle of one move.
void putBattle(sfs::SFSObjectPtr& p) {
    p->putUtfString("list", kUnits);
    // The reply nests as sfsa, then a round, then its sfsaRound array, then a step with its track.
    // A level left out would leave the replay without tracks.
    auto sfsa = sfs::SFSArray::newInstance();
    auto round = sfs::SFSObject::newInstance();
    auto steps = sfs::SFSArray::newInstance();
    auto step = sfs::SFSObject::newInstance();
    step->putUtfString("track", "a,1,1,1,1,,,,,,,,,,,17!18,");  // 1 s of walking
    steps->addSFSObject(step);
    round->putSFSArray("sfsaRound", steps);
    sfsa->addSFSObject(round);
    p->putSFSArray("sfsa", sfsa);
}

sfs::SFSArrayPtr logRows(const std::vector<std::string>& rows) {
    // Each log line travels in an object of its own under the key "row".
    auto list = sfs::SFSArray::newInstance();
    for (const std::string& r : rows) {
        auto o = sfs::SFSObject::newInstance();
        o->putUtfString("row", r);
        list->addSFSObject(o);
    }
    return list;
}

constexpr int kHomeCity = 20001;

// The common ground of the console tests: a connected player with known money and a selected city.
// The helpers below deal with the boxes that stand between two taps.
class ConsoleTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        for (const char* p : {"new/public/touxiangdi.png", "new/battle/pvp/ranking.png", "new/battle/pvp/tiaozhan.png",
                              "new/public/herobg.png", "new/public/lowerLine3.png"})
            picture(p, 100, 100);
        // The price checks count down from these amounts, so changing them changes the expected
        // balances in many tests.
        UserInfo::getInstance()->gold = 1000;
        UserInfo::getInstance()->silver = 5000;
        // The inner city the closing roads lead to shows the selected city.
        innerCityPictures();
        selectCity(kHomeCity, 0);
        // Comes last, so the player, the pictures and the city are in place before any exchange
        // with the server.
        connect();
    }
    // A label that was not found reads as "(none)", so the comparison fails with a message instead
    // of a crash.
    static std::string text(eng::ui::Text* t) { return t ? t->getString() : "(none)"; }
    // A warn box's confirm, tapped: the box goes with the tap.
    bool confirmWarning() {
        // False both when no box is up and when the box outlives the tap, so callers can assert on
        // the result alone.
        if (!warnBox()) return false;
        driver.advance(0.25);  // the box bounces in
        driver.tapWidget(warnBox()->confirmButton);
        return warnBox() == nullptr;
    }
    // The prices are read at the question and at the reply: the clock must not move the cool-down.
    static void stopCountdown(FightConsole* console) {
        // Only the scheduled ticks stop; a test can still call the timer by hand to get exactly
        // one tick.
        console->unschedule(schedule_selector(FightConsole::showColdTimeTimer));
    }
    // A pop-up message takes every touch until it goes.
    void closePopup() {
        // Does nothing without a message, and the frame afterwards lets the removal take effect
        // before the next tap.
        if (PopBox* box = childOf<PopBox>(scene())) box->removeSelf(nullptr);
        driver.frame();
    }
};

// ---- arena ----

class ArenaTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The handler below reads this member at the time of the request, so a test can change the
        // reply between two status requests without registering a new handler.
        statusFill = [this](sfs::SFSObjectPtr& p) { defaultStatus(p); };
        server->onExtension("compete.status", [this](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            // Counted before the reply is filled; tests use it to tell whether a challenge asked
            // for the status once more.
            ++statusAsked;
            statusFill(p);
            return p;
        });
    }
    void defaultStatus(sfs::SFSObjectPtr& p, int opponents = 4) {
        p->putInt("times", 5);
        p->putInt("win_times", 12);
        p->putInt("ranking", 321);
        p->putInt("gift", 800);
        p->putInt("buy_times", 0);
        auto list = sfs::SFSArray::newInstance();
        // Ids run from 42, rankings from 100 and names from "opp0", so tests can name an opponent
        // by its place.
        for (int i = 0; i < opponents; ++i) {
            auto o = sfs::SFSObject::newInstance();
            o->putInt("id", 42 + i);
            o->putUtfString("head", "h1");
            o->putUtfString("name", "opp" + std::to_string(i));
            o->putInt("ranking", 100 + i);
            o->putInt("country_id", 1);
            list->addSFSObject(o);
        }
        p->putSFSArray("user_list", list);
        auto logs = sfs::SFSObject::newInstance();
        // Used as a printf format, this row would read arguments that are not there, and %n would
        // write through one. It has to reach the screen as plain text.
        logs->putSFSArray("log_system", logRows({"sys one %s%n", "sys two"}));
        logs->putSFSArray("log_person", logRows({"mine"}));
        p->putSFSObject("logsfso", logs);
    }
    PvpLayer* openArena() {
        PvpBattle* battle = runReplay(30);
        // A battle without a console gives null. The helper only notes the failure, since gtest's
        // ASSERT macros cannot leave a function that returns a value; callers assert on the
        // result.
        auto* console = battle ? dynamic_cast<PvpLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        // Waits for the reply, so the console is already filled when a test gets it.
        if (console) EXPECT_TRUE(roundTrip("compete.status"));
        return console;
    }
    std::vector<eng::Node*> stripChildren(PvpLayer* c, const std::string& name) {
        std::vector<eng::Node*> out;
        // Heads and challenge buttons share the strip's inner container, so the name picks out one
        // sort.
        for (eng::Node* n : c->oppStrip->getInnerContainer()->getChildren())
            if (n->getName() == name) out.push_back(n);
        return out;
    }
    std::function<void(sfs::SFSObjectPtr&)> statusFill;
    std::atomic<int> statusAsked{0};
};

TEST_F(ArenaTest, StatusFillsTheConsoleTheStripAndTheLogs) {
    struct Case {
        int opponents;
        float innerWidth;
    };
    // An opponent takes 120 of width, but the inner area is never narrower than the strip: 3 make
    // 360 and stay at 440, 4 make 480.
    for (const Case& c : {Case{3, 440}, Case{4, 480}}) {
        SCOPED_TRACE(c.opponents);
        // The case is copied because the hook stays in the fixture after the loop variable is
        // gone.
        statusFill = [this, c](sfs::SFSObjectPtr& p) { defaultStatus(p, c.opponents); };
        PvpLayer* console = openArena();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(text(console->txtTimes), "5");
        EXPECT_EQ(text(console->txtVictory), "12");
        EXPECT_EQ(text(console->txtRanking), "321");
        EXPECT_EQ(text(console->txtSlive), "800");
        EXPECT_EQ(console->oppStrip->getInnerContainerSize().width, c.innerWidth);
        // The strip itself keeps its size with four opponents; the extra 40 is reached by
        // scrolling.
        EXPECT_EQ(console->oppStrip->getContentSize(), eng::Size(440, 165));
        std::vector<eng::Node*> heads = stripChildren(console, "oppHead");
        ASSERT_EQ(heads.size(), static_cast<size_t>(c.opponents));
        for (int i = 0; i < c.opponents; ++i) {
            // The first head stands at x 70 and the next ones 120 apart, at half the strip's
            // height of 165.
            EXPECT_EQ(heads[i]->getPosition(), eng::Vec2(120.f * i + 70, 82.5f));
            // The tag carries the opponent's id, which the taps in the next tests rely on.
            EXPECT_EQ(heads[i]->getTag(), 42 + i);
        }
        ASSERT_EQ(console->listView1->getItemsCount(), 2);
        // A log row with format marks is shown as it came.
        EXPECT_EQ(dynamic_cast<eng::ui::Text*>(console->listView1->getItem(0))->getString(), "sys one %s%n");
        EXPECT_EQ(console->listView2->getItemsCount(), 1);
    }
}

TEST_F(ArenaTest, HeadOpensTheOpponentsHeroesAndTheButtonChallengesIt) {
    // -1 means that no request came and -2 one without parameters, so a failure shows which of the
    // two happened.
    std::atomic<int> opponent{-1};
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall& call) {
        opponent = call.params ? call.params->getInt("opp_id") : -2;
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("message", "no attempts left");
        return p;
    });
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    eng::Node* head = console->oppStrip->getChildByTag(42);
    // A challenge button's tag is its opponent's id plus 100000, so 42 becomes 100042.
    eng::Node* challenge = console->oppStrip->getChildByTag(100042);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(challenge, nullptr);
    ASSERT_TRUE(driver.tap(head));
    auto* info = childOf<HeroInfoTab>(scene());
    ASSERT_NE(info, nullptr);
    // Hero 0 with opponent 42 asks for the opponent's heroes and not for one hero of the player's
    // own.
    EXPECT_EQ(info->heroId, 0);
    EXPECT_EQ(info->opponentId, 42);
    EXPECT_EQ(info->firstPage, 1);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
    info->removeFromParent();
    // The hero page and the waiting layer are taken away so that the next tap reaches the strip.
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tap(challenge));
    ASSERT_TRUE(roundTrip("compete.challenge"));
    EXPECT_EQ(opponent.load(), 42);
    EXPECT_EQ(popupText(), "no attempts left");
    // A refused challenge shows its message and does not ask for the status again.
    EXPECT_EQ(statusAsked.load(), 1);
}

TEST_F(ArenaTest, ChallengeWithoutBattleAsksForTheStatusAgain) {
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall&) {
        auto p = sfs::SFSObject::newInstance();
        // A win without a list of units: there is nothing to play, so the console has to stay and
        // renew itself.
        p->putBool("ifWin", true);
        return p;
    });
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("cold_time", 125);
    };
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    // A tick shows the time and then lowers it. Three ticks show 125, 124 and 123, so the label
    // reads 02:03 while the count already stands at 122.
    driver.advance(3.0);
    EXPECT_EQ(text(console->txtCold), "02:03");
    EXPECT_EQ(console->coldTime, 122);
    // The second status carries no cool-down and one more attempt.
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("times", 4);
    };
    // The new hook is in place before this tap, because the challenge's reply brings on the second
    // status by itself.
    ASSERT_TRUE(driver.tap(console->oppStrip->getChildByTag(100043)));
    // Waiting for the label shows that the second status was both received and put on the screen.
    ASSERT_TRUE(pumpUntil([&] { return text(console->txtTimes) == "4"; }));
    EXPECT_EQ(statusAsked.load(), 2);
    EXPECT_EQ(popupText(), g_getText("challenge_succ"));
    // A status without the cold_time key leaves the running cool-down as it was and does not read
    // it as 0.
    EXPECT_EQ(console->coldTime, 122);
    // The rows and heads are the same in number as before, so the second status replaces them and
    // does not append.
    EXPECT_EQ(console->listView1->getItemsCount(), 2);
    EXPECT_EQ(console->listView2->getItemsCount(), 1);
    EXPECT_EQ(stripChildren(console, "oppHead").size(), 4u);
    // Nothing may stay registered for replies once the two exchanges are over.
    EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
}

TEST_F(ArenaTest, ChallengeWithBattleIsPlayedByTheReplayScene) {
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall&) {
        auto p = sfs::SFSObject::newInstance();
        p->putBool("ifWin", false);
        putBattle(p);
        return p;
    });
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    // Taken before the tap, since the console that leads to the battle goes away once the reply is
    // played.
    auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
    ASSERT_TRUE(driver.tap(console->oppStrip->getChildByTag(100044)));
    ASSERT_TRUE(pumpUntil([&] { return !battle->tracks.empty(); }));
    driver.advance(0.5);
    EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    // With a battle to play, the result is not followed by a second status.
    EXPECT_EQ(statusAsked.load(), 1);
}

TEST_F(ArenaTest, ClearingPriceIsOneGoldPerBegunMinute) {
    struct Case {
        int coldTime;
        int price;  // 0: refused on the client
    };
    // The price is the whole minutes plus one: 61 / 60 + 1 = 2, a full 60 also gives 2, and 59
    // gives 1. At five seconds or less the console refuses and sends nothing.
    const Case cases[] = {{61, 2}, {60, 2}, {59, 1}, {6, 1}, {5, 0}};
    answer("compete.clear_cd", nullptr);
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    // A tick between the question and the reply could carry 60 down to 59 and change the price.
    stopCountdown(console);
    size_t cleared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coldTime);
        console->coldTime = c.coldTime;
        // Read anew in each round, because the rounds before have already been paid for.
        const int gold = UserInfo::getInstance()->gold;
        ASSERT_TRUE(driver.tapWidget(console->btnRight));
        if (c.price == 0) {
            EXPECT_EQ(warnBox(), nullptr);
            EXPECT_EQ(popupText(), g_getText("clear_time_err"));
            closePopup();
            continue;
        }
        ASSERT_NE(warnBox(), nullptr);
        // The price is shown in the question first, and the same amount is taken after the reply.
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_pvp_time_ask"), {c.price}));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("compete.clear_cd", ++cleared));
        EXPECT_EQ(popupText(), g_getText("clear_pvp_time_succ"));
        closePopup();
        EXPECT_EQ(UserInfo::getInstance()->gold, gold - c.price);
        // The clearing empties the count and the label at once, without waiting for a tick.
        EXPECT_EQ(console->coldTime, 0);
        EXPECT_EQ(text(console->txtCold), "");
    }
    // Five cases but four requests: the one at five seconds never left the client.
    EXPECT_EQ(requests("compete.clear_cd").size(), 4u);
}

TEST_F(ArenaTest, TheNthAttemptBoughtCostsTwoNGold) {
    struct Case {
        int bought, times;
        int price, boughtAfter;
        const char* timesShown;
    };
    // After n purchases the next costs 2 * (n + 1), so the third costs 6. With n at the end of the
    // int range the product no longer fits, and the price, the purchases and the attempts all stop
    // at INT_MAX.
    const Case cases[] = {
        {2, 5, 6, 3, "6"},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, "2147483647"},  // counts at the end stop there
    };
    answer("compete.buy", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought);
        // Puts back what the first case paid.
        UserInfo::getInstance()->gold = 1000;
        statusFill = [this, c](sfs::SFSObjectPtr& p) {
            defaultStatus(p);
            p->putInt("buy_times", c.bought);
            p->putInt("times", c.times);
        };
        // Requests add up over the rounds, so the wait is for one more than there were.
        const size_t before = requests("compete.buy").size();
        PvpLayer* console = openArena();
        ASSERT_NE(console, nullptr);
        ASSERT_TRUE(driver.tapWidget(console->btnAdd));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("buy_pvp_times_ask"), {c.price}));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("compete.buy", before + 1));
        // One attempt is asked for at a time, however many were bought before.
        EXPECT_EQ(requests("compete.buy").back()->getInt("times"), 1);
        EXPECT_EQ(console->boughtTimes, c.boughtAfter);
        EXPECT_EQ(text(console->txtTimes), c.timesShown);
        // In the second case this is 1000 - 2147483647 = -2147482647, which an int still holds.
        EXPECT_EQ(UserInfo::getInstance()->gold, 1000 - c.price);
        closePopup();
    }
}

// A challenge button is tagged past the head's id: an id the tag cannot carry leaves its opponent
// out with a line, and the last id that fits still challenges that opponent.
TEST_F(ArenaTest, AnOpponentWhoseIdCannotCarryAChallengeTagIsLeftOut) {
    // The largest id whose sum with the tag base is still an int; the sum is then exactly INT_MAX.
    const int largest = INT_MAX - PvpLayer::kChallengeTagBase;
    statusFill = [this, largest](sfs::SFSObjectPtr& p) {
        defaultStatus(p, 0);
        auto list = sfs::SFSArray::newInstance();
        // The usable id comes second, between ids that are left out, so both its place and the
        // skipping can be checked.
        for (int id : {INT_MAX, largest, largest + 1, -1}) {
            auto o = sfs::SFSObject::newInstance();
            o->putInt("id", id);
            o->putUtfString("head", "h1");
            list->addSFSObject(o);
        }
        p->putSFSArray("user_list", list);
    };
    std::atomic<int> opponent{0};
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall& call) {
        opponent = call.params ? call.params->getInt("opp_id") : -2;
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("message", "no attempts left");
        return p;
    });
    // Made before the arena opens, because the lines are written while the status is being read.
    eng::LogCapture log;
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    std::vector<eng::Node*> heads = stripChildren(console, "oppHead");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]->getTag(), largest);
    // 120 * 1 + 70 = 190: the place follows the index in the reply and not the number of heads
    // drawn so far.
    EXPECT_EQ(heads[0]->getPosition().x, 120.f + 70) << "the second opponent keeps its place in the strip";
    for (int id : {INT_MAX, largest + 1, -1})
        EXPECT_TRUE(log.contains("compete.status: opponent id " + std::to_string(id) + " out of range")) << id;
    // This tag belongs to the button of the largest usable id; the opponent whose own id is
    // INT_MAX has no head that could clash with it.
    eng::Node* challenge = console->oppStrip->getChildByTag(INT_MAX);
    ASSERT_NE(challenge, nullptr);
    ASSERT_TRUE(driver.tap(challenge));
    ASSERT_TRUE(roundTrip("compete.challenge"));
    // The id is worked out again from the tag, so the largest one has to survive the way there and
    // back.
    EXPECT_EQ(opponent.load(), largest);
}

TEST_F(ArenaTest, ARefusedStatusClosesToTheWorldMap) {
    statusFill = [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "arena closed"); };
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    PopBox* box = childOf<PopBox>(scene());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label->getString(), "arena closed");
    // The message waits for the player, and closing it is what leads away from the arena.
    EXPECT_FALSE(box->isAutoClose);
    box->removeSelf(nullptr);
    // The scene change needs frames to take effect before the world map can be found.
    driver.advanceFrames(2);
    EXPECT_NE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(101)), nullptr);
}

TEST_F(ArenaTest, ChooseAndRankingOpenOverTheConsole) {
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnChoose));
    // In the arena the selection hangs on the console itself, while the fight world puts it on the
    // scene.
    auto* select = childOf<SelectHero4Fighting>(console);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->warType, 30);
    EXPECT_EQ(select->getLocalZOrder(), 1000);
    EXPECT_TRUE(select->isNested);
    // The selection and the waiting layer are cleared so that the ranking button gets its tap.
    select->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(console->btnRanking));
    auto* rank = childOf<PvpRank>(console);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->getLocalZOrder(), 1000);
    // Only the arrival of the request is waited for, as this test registers no answer to it.
    EXPECT_TRUE(pumpUntil([&] { return requests("compete.top_list").size() == 1; }));
}

TEST(CoolDownText, KeepsTheHoursOfAnHourOrMore) {
    // 3725 is 1 hour, 2 minutes and 5 seconds. Hours appear from 3600 on and are not folded into
    // days, so 90061 gives 25 hours. Zero and negative times give an empty text.
    const std::pair<int, const char*> cases[] = {{3725, "01:02:05"}, {3600, "01:00:00"}, {3599, "59:59"}, {125, "02:05"},
                                                 {59, "00:59"},      {1, "00:01"},       {0, ""},          {-4, ""},
                                                 {90061, "25:01:01"}};
    for (const auto& c : cases) EXPECT_EQ(g_coolDownText(c.first), c.second) << c.first;
}

TEST_F(ArenaTest, CountdownShowsEverySecond) {
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("cold_time", 3725);
    };
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    // Shown with the status, before the first tick.
    EXPECT_EQ(text(console->txtCold), "01:02:05");
    driver.advance(1.0);
    // The first tick shows the 3725 it finds and then lowers it, so the label changes only with
    // the second tick.
    EXPECT_EQ(text(console->txtCold), "01:02:05");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "01:02:04");
    // One second left takes two ticks: the first shows 00:01 and lowers the count, the second
    // empties the label.
    console->coldTime = 1;
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "00:01");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "");
    // The count stops at 0 and does not run on below it.
    EXPECT_EQ(console->coldTime, 0);
}

// ---- ranking ----

class RankTest : public ArenaTest {
protected:
    PvpRank* openRank(int records, bool withArmy = true) {
        // The answer is registered before the ranking is opened. Its captures are copies, because
        // it is called after this function's parameters may be gone.
        answer("compete.top_list", [records, withArmy](sfs::SFSObjectPtr& p) {
            auto list = sfs::SFSArray::newInstance();
            for (int i = 0; i < records; ++i) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("id", 4876 + i);
                o->putUtfString("head", "h1");
                o->putUtfString("name", "top" + std::to_string(i));
                o->putInt("country_id", 1);
                // The same for every record, so a row number taken from this key instead of the
                // position would show up in the test of twenty rows.
                o->putInt("rank", 1);
                o->putInt("reputation", 900 - i);
                o->putInt("power", 5000 - i);
                o->putInt("level", 30);
                // Leaving the key out is how a player without an army is sent.
                if (withArmy) o->putUtfString("army_group_name", "legion");
                list->addSFSObject(o);
            }
            p->putSFSArray("user_list", list);
        });
        PvpLayer* console = openArena();
        if (!console) return nullptr;
        EXPECT_TRUE(driver.tapWidget(console->btnRanking));
        EXPECT_TRUE(roundTrip("compete.top_list"));
        // Null when the ranking did not open; the callers assert on it.
        return childOf<PvpRank>(console);
    }
    static std::string rowText(PvpRank* r, int i, const std::string& name) {
        return text(eng::ui::seekWidgetByName<eng::ui::Text>(r->listView1->getItem(i), name));
    }
};

TEST_F(RankTest, OneRecordFillsTheTemplateRow) {
    PvpRank* rank = openRank(1, false);
    ASSERT_NE(rank, nullptr);
    ASSERT_EQ(rank->listView1->getItemsCount(), 1);
    EXPECT_EQ(rowText(rank, 0, "txtNum"), "1");
    EXPECT_EQ(rowText(rank, 0, "txtName"), "top0");
    EXPECT_EQ(rowText(rank, 0, "txtCountry"), g_codeText(g_countryStrMap, 1));
    EXPECT_EQ(rowText(rank, 0, "txtKnighthood"), g_codeText(g_rankMap, 1));
    EXPECT_EQ(rowText(rank, 0, "txtFame"), "900");
    EXPECT_EQ(rowText(rank, 0, "txtLevel"), "30");
    // Without the key the row keeps the text it was laid out with.
    EXPECT_EQ(rowText(rank, 0, "txtArmy"), "无");  // the template's text
}

TEST_F(RankTest, TwentyRecordsInTheOrderReceived) {
    PvpRank* rank = openRank(20);
    ASSERT_NE(rank, nullptr);
    // Exactly twenty rows: the template row does not stay behind as an extra one.
    ASSERT_EQ(rank->listView1->getItemsCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rowText(rank, i, "txtNum"), std::to_string(i + 1));
        EXPECT_EQ(rowText(rank, i, "txtName"), "top" + std::to_string(i));
        EXPECT_EQ(rowText(rank, i, "txtArmy"), "legion");
    }
}

TEST_F(RankTest, PowerButtonOpensThePlayersArenaHeroes) {
    PvpRank* rank = openRank(2);
    ASSERT_NE(rank, nullptr);
    // The power is the title of a button, so rowText, which looks for labels, would not find it.
    auto* power = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(rank->listView1->getItem(0), "btnPower"));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->getTitleText(), "5000");
    // The player's id is in the tag, and the tap below passes it on as the opponent.
    EXPECT_EQ(power->getTag(), 4876);
    // Takes the waiting layer away so that the tap reaches the row.
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(power));
    auto* info = childOf<HeroInfoTab>(scene());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->opponentId, 4876);
    EXPECT_EQ(info->firstPage, 1);
    EXPECT_TRUE(info->isNested);
}

TEST_F(RankTest, ARefusedListDrawsNoRows) {
    // Replaces the answer with a bare message; openRank is not used here, since it would register
    // a list of its own.
    answer("compete.top_list", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnRanking));
    ASSERT_TRUE(roundTrip("compete.top_list"));
    EXPECT_EQ(popupText(), "later");
    PvpRank* rank = childOf<PvpRank>(console);
    ASSERT_NE(rank, nullptr);
    // The row is there but its name is blank; a missing label would read as "(none)".
    EXPECT_EQ(rowText(rank, 0, "txtName"), "");
}

// ---- fight world ----

class FightWorldTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The console is reached from, and goes back to, the military office of a city the cache holds.
        innerCityPictures();
        // Replaces the city chosen by the base SetUp.
        selectCity(20020, 0);
        // The fields are read when the request comes, so a test sets canBuy or statusTimes before
        // it opens the console.
        answer("fightworld.status", [this](sfs::SFSObjectPtr& p) {
            p->putInt("times", statusTimes);
            p->putInt("can_buy_times", canBuy);
            p->putInt("cold_time", 95);
            // A description with a format mark, which must be shown unchanged.
            p->putUtfString("desc", "gate %d of fifteen");
        });
    }
    FightWorldLayer* openWorld() {
        PvpBattle* battle = runReplay(60);
        auto* console = battle ? dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        // A test may open the console several times, so the wait is for the reply that belongs to
        // this opening.
        if (console) EXPECT_TRUE(roundTrip("fightworld.status", ++opened));
        return console;
    }
    static std::vector<int> selectedGates(FightWorldLayer* c) {
        std::vector<int> out;
        // Collecting all selected gates, and not just the first, shows when two are selected at
        // once.
        for (int i = 1; i <= 15; ++i)
            if (c->gateButton(i) && c->gateButton(i)->isSelected()) out.push_back(i);
        return out;
    }
    int canBuy = 3;
    int statusTimes = 3;
    size_t opened = 0;
};

TEST_F(FightWorldTest, TheMilitaryOfficeOpensTheFightWorld) {
    driver.runScene(InnerCity2::scene(InnerCity2::kMilitaryOffice));
    driver.frame();
    // The ring is addressed by its path below "ringPicture".
    ASSERT_TRUE(driver.tap("ringPicture/ring1008"));
    driver.advanceFrames(2);
    PvpBattle* battle = childOf<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 60);
    EXPECT_NE(dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)), nullptr);
    // The console opened from the city asks for its status by itself, just as one from runReplay
    // does.
    EXPECT_TRUE(roundTrip("fightworld.status"));
}

TEST_F(FightWorldTest, StatusFillsTheConsole) {
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(text(console->txtTimes), "3");
    EXPECT_EQ(text(console->txtDesc), "gate %d of fifteen");
    EXPECT_EQ(console->coldTime, 95);
    EXPECT_EQ(console->canBuyTimes, 3);
    EXPECT_EQ(console->getScale(), 1.f);
}

TEST_F(FightWorldTest, GateChoiceIsKeptAcrossVisits) {
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(selectedGates(console).empty());
    // With no gate chosen the challenge asks for one, and this comes before the formation is
    // looked at.
    ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
    EXPECT_EQ(popupText(), g_getText("fw_challenge_ask"));
    closePopup();
    ASSERT_TRUE(driver.tapWidget(console->gateButton(7)));
    EXPECT_EQ(selectedGates(console), (std::vector<int>{7}));
    ASSERT_TRUE(driver.tapWidget(console->gateButton(3)));
    // The gates act as one choice: tapping 3 lets go of 7.
    EXPECT_EQ(selectedGates(console), (std::vector<int>{3}));
    // The choice is stored with the tap and not only on closing, so it is there for the next
    // visit.
    EXPECT_EQ(store()->getIntegerForKey("zztx_currgate"), 3);
    // Without a stored formation the challenge goes nowhere.
    ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
    EXPECT_EQ(popupText(), g_getText("select_hero_err"));
    closePopup();
    // A new console on a new scene, so the selection below can only come from the stored gate.
    console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(selectedGates(console), (std::vector<int>{3}));
    EXPECT_EQ(console->currentGate, 3);
    // Both taps on the challenge were refused on the client.
    EXPECT_TRUE(requests("fightworld.challenge").empty());
}

TEST_F(FightWorldTest, PurchasePickerUpToTheAttemptsLeftToBuy) {
    answer("fightworld.buy", nullptr);
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    auto* picker = childOf<InputNumber>(console);
    ASSERT_NE(picker, nullptr);
    // The limit is the can_buy_times of the status, and the count starts at 1.
    EXPECT_EQ(picker->maximumNumber, 3);
    EXPECT_EQ(picker->currentNumber, 1);
    EXPECT_EQ(picker->getLocalZOrder(), 10000);
    // The title names the price of a single attempt, 10 gold.
    EXPECT_EQ(picker->titleText->getString(), g_formatString(g_getText("fw_buy_ask"), {10}));
    driver.advance(0.25);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "9"));  // kept within the maximum
    EXPECT_EQ(picker->currentNumber, 3);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "2"));
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("fightworld.buy"));
    EXPECT_EQ(requests("fightworld.buy")[0]->getInt("times"), 2);
    EXPECT_EQ(popupText(), g_formatString(g_getText("buy_fw_times_succ"), {2}));
    closePopup();
    // Two attempts at 10 gold leave 980 of 1000. They also come off the 3 that may be bought and
    // go onto the 3 that are left.
    EXPECT_EQ(UserInfo::getInstance()->gold, 980);
    EXPECT_EQ(console->canBuyTimes, 1);
    EXPECT_EQ(text(console->txtTimes), "5");
    // Picking none sends nothing; none left to buy gives the refusal.
    eng::RefPtr<eng::Node> none(eng::Node::create());
    // The picker hands its number over in the node's tag, so a bare node with tag 0 stands for
    // choosing none.
    none->setTag(0);
    console->getNumCallBack(none.get());
    console->canBuyTimes = 0;
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
    // Still the one purchase from before: neither picking none nor the refusal sent a request.
    EXPECT_EQ(requests("fightworld.buy").size(), 1u);
}

// Attempts left and bought at the end of the int range: the count stops there and the price with it.
TEST_F(FightWorldTest, AttemptsBoughtAtTheEdgeOfTheRangeStayInRange) {
    // Set before openWorld, since the status reads them at the request.
    canBuy = INT_MAX;
    statusTimes = INT_MAX;
    answer("fightworld.buy", nullptr);
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    InputNumber* picker = typedInPicker(console, "2147483647");
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->currentNumber, INT_MAX);
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("fightworld.buy"));
    // Adding INT_MAX attempts to INT_MAX would overflow; the sum is held at the end of the range.
    EXPECT_EQ(text(console->txtTimes), "2147483647");
    // Here nothing needs holding: INT_MAX minus INT_MAX is plainly 0.
    EXPECT_EQ(console->canBuyTimes, 0);
    EXPECT_EQ(UserInfo::getInstance()->gold, 1000 - INT_MAX);  // the price stops at the end of the range
}

TEST_F(FightWorldTest, ClearingPriceIsOneSilverPerBegunTenSeconds) {
    // The whole tens plus one: 95 / 10 + 1 = 10, and a full 100 already gives 11. Six seconds cost
    // 1, and five are refused.
    const std::pair<int, int> cases[] = {{95, 10}, {100, 11}, {6, 1}, {5, 0}};
    answer("fightworld.clear_time", nullptr);
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    // A tick from 100 to 99 would lower the price from 11 to 10 between the question and the
    // reply.
    stopCountdown(console);
    size_t cleared = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        console->coldTime = c.first;
        // This console is paid in silver, where the arena takes gold.
        const int silver = UserInfo::getInstance()->silver;
        ASSERT_TRUE(driver.tapWidget(console->btnTime));
        if (c.second == 0) {
            EXPECT_EQ(warnBox(), nullptr);
            EXPECT_EQ(popupText(), g_getText("clear_time_err"));
            closePopup();
            continue;
        }
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_yellow_time_ask"), {c.second}));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("fightworld.clear_time", ++cleared));
        closePopup();
        EXPECT_EQ(UserInfo::getInstance()->silver, silver - c.second);
        EXPECT_EQ(console->coldTime, 0);
    }
}

TEST_F(FightWorldTest, ChallengeRewardsAWinAndPlaysEitherBattle) {
    struct Case {
        bool win;
        int silver;
        int props;
    };
    // With the formation and the gate stored beforehand, the challenge goes out on the first tap.
    FormationString::store(60, "1!1!10,2!4!20");
    store()->setIntegerForKey("zztx_currgate", 7);
    int calls = 0;
    for (const Case& c : {Case{true, 5500, 2}, Case{false, 5000, 0}}) {
        SCOPED_TRACE(c.win);
        // Silver and the prize stack are put back for each round, so the second shows its own
        // result alone.
        UserInfo::getInstance()->silver = 5000;
        DataCacheManager::getInstance()->removeFromUserPropertys(60);
        answer("fightworld.challenge", [c](sfs::SFSObjectPtr& p) {
            p->putBool("ifWin", c.win);
            // The lost challenge carries the same rewards, so the second case proves that ifWin
            // decides whether they are credited.
            p->putInt("gotSilver", 500);
            p->putInt("proId", 60);
            p->putInt("quantity", 2);
            putBattle(p);
        });
        FightWorldLayer* console = openWorld();
        ASSERT_NE(console, nullptr);
        auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
        ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
        // The tracks fill in both rounds: a lost challenge is played too.
        ASSERT_TRUE(pumpUntil([&] { return !battle->tracks.empty(); }));
        // The index runs with the rounds, so each one checks its own request.
        auto sent = requests("fightworld.challenge").at(calls++);
        EXPECT_EQ(sent->getUtfString("rlt_str"), "1!1!10,2!4!20");
        EXPECT_EQ(sent->getInt("gate"), 7);
        EXPECT_EQ(UserInfo::getInstance()->silver, c.silver);
        UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(60);
        // No stack at all counts as 0, which is what the lost round expects.
        EXPECT_EQ(stack ? stack->count : 0, c.props);
        driver.advance(0.5);
        EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    }
}

TEST_F(FightWorldTest, ClosingGoesToTheMilitaryOfficeButASlideOffDoesNot) {
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    eng::ui::Button* close = console->closeButton;
    const eng::Vec2 centre = close->convertToWorldSpace(eng::Vec2(close->getContentSize().width / 2, close->getContentSize().height / 2));
    driver.touchDown(centre);
    // The finger leaves the button before it lifts, and such a touch must not count as a tap.
    driver.touchMove(centre + eng::Vec2(0, -300));
    driver.touchUp(centre + eng::Vec2(0, -300));
    driver.advanceFrames(2);
    EXPECT_TRUE(onStage(console));
    // The button is still shown after the touch that was given up.
    EXPECT_TRUE(close->isVisible());
    ASSERT_TRUE(driver.tapWidget(console->btnQuit));
    driver.advanceFrames(2);
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
    ASSERT_NE(inner, nullptr);
    // The city opens with building 4 already open, where the player came from.
    EXPECT_EQ(inner->getOpenBuilding(), 4);
}

TEST_F(FightWorldTest, SelectOpensTheSelectionOnTheRunningScene) {
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnSelect));
    // Looked for on the scene, where it stands at order 115, and not on the console.
    auto* select = childOf<SelectHero4Fighting>(scene());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->warType, 60);
    EXPECT_EQ(select->getLocalZOrder(), 115);
    EXPECT_TRUE(select->isNested);
}

TEST_F(FightWorldTest, ARefusedStatusKeepsTheConsole) {
    // Replaces the fixture's answer before the console opens.
    answer("fightworld.status", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "closed today"); });
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(popupText(), "closed today");
    // This message goes by itself and the console stays, unlike the arena's, which has to be
    // closed and then leads away.
    EXPECT_TRUE(popup()->isAutoClose);
    // Without a usable status the attempts read 0.
    EXPECT_EQ(text(console->txtTimes), "0");
    driver.advance(1.0);
    EXPECT_TRUE(onStage(console));
}

// ---- campaign ----

// 2026-06-01 16:00:00 UTC is midnight on the UTC+8 clock.
constexpr int kUtc8Midnight = 1780329600;

class CampaignTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // With no code set the guide stays out of the way; the guide test sets one itself.
        UserInfo::getInstance()->fresh_code.clear();
        // The level a new campaign starts from, stored under a key that carries the server number
        // 7.
        store()->setStringForKey("server7_yellow_gate", "10");
        answer("yellow.status", [this](sfs::SFSObjectPtr& p) {
            p->putInt("times", statusTimes);
            p->putInt("gate", gate);
            p->putInt("buy_times", buyTimes);
            // Sent only when a test sets it, so by default the status has no time of a last
            // purchase.
            if (buyTime) p->putInt("buy_time", buyTime);
            p->putInt("cold_time", 125);
        });
    }
    YellowLayer* openCampaign() {
        PvpBattle* battle = runReplay(10);
        auto* console = battle ? dynamic_cast<YellowLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        if (console) EXPECT_TRUE(roundTrip("yellow.status", ++opened));
        return console;
    }
    static std::vector<int> shownMarkers(YellowLayer* c) {
        // All fifteen markers are looked at, so a second one left visible would be noticed.
        std::vector<int> out;
        for (int i = 1; i <= 15; ++i)
            if (c->marker(i) && c->marker(i)->isVisible()) out.push_back(i);
        return out;
    }
    // Gate 0 means that no campaign is running; 1 to 45 is the gate reached, fifteen to a level.
    int gate = 0;
    int buyTimes = 0;
    int buyTime = 0;
    int statusTimes = 4;
    size_t opened = 0;
};

TEST_F(CampaignTest, TheGateGivesTheLevelTheMarkerAndTheStartTitle) {
    struct Case {
        int gate;
        const char* storedLevel;  // "" leaves the key unset
        int level;
        std::vector<int> markers;
        const char* startKey;
        const char* firstTile;  // the captions of the first and the last gate tile
        const char* lastTile;
    };
    // A running campaign takes its level from the gate and ignores the stored one: 15 belongs to
    // level 10 although "30" is stored. The marker is the place within the level, so 16 is marker
    // 1 and 45 is marker 15. With gate 0 the stored level counts, and text that is no number falls
    // back to 10.
    const Case cases[] = {{0, "", 10, {}, "start_challenge", "第1关", "第15关"},
                          {0, "30", 30, {}, "start_challenge", "第31关", "第45关"},
                          {0, "junk", 10, {}, "start_challenge", "第1关", "第15关"},
                          {15, "30", 10, {15}, "continue_challenge", "第1关", "第15关"},
                          {16, "", 20, {1}, "continue_challenge", "第16关", "第30关"},
                          {45, "", 30, {15}, "continue_challenge", "第31关", "第45关"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        gate = c.gate;
        if (*c.storedLevel)
            store()->setStringForKey("server7_yellow_gate", c.storedLevel);
        else
            store()->deleteValueForKey("server7_yellow_gate");
        YellowLayer* console = openCampaign();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(console->level(), c.level);
        EXPECT_EQ(console->btnLevel->getTitleText(), g_getText("yellow_lvl_" + std::to_string(c.level)));
        EXPECT_EQ(shownMarkers(console), c.markers);
        EXPECT_EQ(console->btnContinue->getTitleText(), g_getText(c.startKey));
        EXPECT_EQ(text(console->txtTimes), "4");
        // The captions run on over the levels, so level 20 begins with gate 16 and ends with gate
        // 30.
        EXPECT_EQ(text(eng::ui::seekWidgetByName<eng::ui::Text>(console, "txtGate1")), c.firstTile);
        EXPECT_EQ(text(eng::ui::seekWidgetByName<eng::ui::Text>(console, "txtGate15")), c.lastTile);
    }
}

TEST_F(CampaignTest, TheCoolDownShowsWithTheStatusThenCountsDown) {
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    // The status shows the time at once; the first tick repeats it and the second shows one less.
    EXPECT_EQ(text(console->txtTime), "02:05");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtTime), "02:05");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtTime), "02:04");
}

TEST_F(CampaignTest, ANewCampaignStartsAtTheFirstGateOfTheChosenLevel) {
    answer("yellow.challenge", nullptr);
    FormationString::store(10, "1!1!10");
    // Taps on the level button and the gate sent: the levels begin at 1, 16 and 31, and a third
    // tap comes round to the first again.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 16}, {2, 31}, {3, 1}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        YellowLayer* console = openCampaign();
        ASSERT_NE(console, nullptr);
        // Each opening starts from the stored 10, so the taps of one round do not add to those of
        // the next.
        for (int i = 0; i < c.first; ++i) ASSERT_TRUE(driver.tapWidget(console->btnLevel));
        ASSERT_TRUE(driver.tapWidget(console->btnContinue));
        ASSERT_NE(warnBox(), nullptr);
        // A new campaign asks first and names the level chosen by the taps.
        EXPECT_EQ(warnBox()->label->getString(),
                  g_getText("new_challenge_ask") + g_getText("yellow_lvl_" + std::to_string(console->level())));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("yellow.challenge", ++sent));
        EXPECT_EQ(requests("yellow.challenge").back()->getInt("gate"), c.second);
        EXPECT_EQ(requests("yellow.challenge").back()->getUtfString("rlt_str"), "1!1!10");
    }
    // A running campaign continues at once and keeps its level.
    gate = 7;
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnLevel));
    // While a campaign runs, the level button only explains that the level cannot be changed.
    EXPECT_EQ(popupText(), g_getText("modify_lvl_err"));
    closePopup();
    ASSERT_TRUE(driver.tapWidget(console->btnContinue));
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(roundTrip("yellow.challenge", ++sent));
    // The gate reached is sent, and not the first gate of its level.
    EXPECT_EQ(requests("yellow.challenge").back()->getInt("gate"), 7);
    // Without a formation nothing goes.
    store()->setStringForKey(FormationString::settingsKey(7, 10), "");
    ASSERT_TRUE(driver.tapWidget(console->btnContinue));
    EXPECT_EQ(popupText(), g_getText("select_hero_err"));
    // A running campaign needs a formation as well; the count shows that nothing was sent.
    EXPECT_EQ(requests("yellow.challenge").size(), sent);
}

TEST_F(CampaignTest, TwoPurchasesADayAt80Then120Gold) {
    answer("yellow.buy", nullptr);
    // An hour into the day on the UTC+8 clock, well clear of the ten seconds around midnight in
    // which the day is counted differently.
    g_serverTime_sec = kUtc8Midnight + 3600;
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    size_t bought = 0;
    // The price depends on how many were bought today: 80 for the first, 120 for the second, and a
    // third is refused.
    for (int price : {80, 120}) {
        SCOPED_TRACE(price);
        const int gold = UserInfo::getInstance()->gold;
        ASSERT_TRUE(driver.tapWidget(console->btnAdd));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("buy_pvp_times_ask"), {price}));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("yellow.buy", ++bought));
        EXPECT_EQ(requests("yellow.buy").back()->getInt("times"), 1);
        EXPECT_EQ(popupText(), g_getText("buy_pvp_times_succ"));
        closePopup();
        EXPECT_EQ(UserInfo::getInstance()->gold, gold - price);
    }
    // Four attempts from the status and the two just bought.
    EXPECT_EQ(text(console->txtTimes), "6");
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(popupText(), g_getText("yellow_buy_err"));
    closePopup();
    // Yesterday's purchases count for nothing today.
    buyTimes = 2;
    // An hour before midnight, which is only two hours before the clock set above but already the
    // day before.
    buyTime = kUtc8Midnight - 3600;
    console = openCampaign();
    ASSERT_NE(console, nullptr);
    // The status said 2, but the older day sets the count to 0, and with it the price goes back to
    // 80.
    EXPECT_EQ(console->buyTimes, 0);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("buy_pvp_times_ask"), {80}));
}

// Attempts at the end of the int range stay there after one is bought.
TEST_F(CampaignTest, AnAttemptBoughtAtTheEdgeOfTheRangeStaysInRange) {
    statusTimes = INT_MAX;
    answer("yellow.buy", nullptr);
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("yellow.buy"));
    // One more than INT_MAX is held at INT_MAX instead of turning negative.
    EXPECT_EQ(text(console->txtTimes), "2147483647");
}

TEST_F(CampaignTest, TheSameDayIsTheUtc8DayWithTheTenSecondLead) {
    struct Case {
        int first, second;
        bool same;
    };
    // The ten seconds are added to the first time only. Midnight - 10 as the first time counts as
    // midnight and so as the new day, while midnight - 5 as the second is still the old day, so
    // the two differ. The last row shows that the year matters and not just the date within it.
    const Case cases[] = {
        {kUtc8Midnight - 11, kUtc8Midnight - 1, true},           // both before midnight
        {kUtc8Midnight - 10, kUtc8Midnight + 5, true},           // the last 10 s count as the next day
        {kUtc8Midnight - 10, kUtc8Midnight - 5, false},
        {kUtc8Midnight + 60, kUtc8Midnight + 86399, true},
        {kUtc8Midnight + 60, kUtc8Midnight + 86400, false},
        {kUtc8Midnight - 365 * 86400 + 60, kUtc8Midnight + 60, false},  // a year ago to the day
    };
    for (const Case& c : cases) EXPECT_EQ(YellowLayer::dateIsSameDay(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST_F(CampaignTest, ClearingChargesOneSilverPerBegunTenSeconds) {
    answer("yellow.clear_time", nullptr);
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    stopCountdown(console);
    // One tick by hand: it shows 125 and then lowers the count to 124.
    console->showColdTimeTimer(0);
    EXPECT_EQ(text(console->txtTime), "02:05");
    EXPECT_EQ(console->coldTime, 124);
    // Puts back the second that the tick took; 125 / 10 + 1 = 13 silver.
    console->coldTime = 125;
    ASSERT_TRUE(driver.tapWidget(console->btnTime));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_yellow_time_ask"), {13}));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("yellow.clear_time"));
    EXPECT_EQ(UserInfo::getInstance()->silver, 5000 - 13);
    EXPECT_EQ(console->coldTime, 0);
    // The label empties with the reply, though no tick is running that could do it.
    EXPECT_EQ(text(console->txtTime), "");
    closePopup();
    console->coldTime = 5;
    // Five seconds are refused here too, with a message and no question.
    ASSERT_TRUE(driver.tapWidget(console->btnTime));
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(popupText(), g_getText("clear_time_err"));
}

TEST_F(CampaignTest, AChallengeRewardsAWinAndPlaysABattleOrKeepsTheConsole) {
    // The two cases vary the battle and the gifts together, while the single prize is sent in
    // both.
    struct Case {
        bool list;
        bool gifts;
    };
    FormationString::store(10, "1!1!10");
    // A running campaign, so the tap sends the challenge without a question in between.
    gate = 3;
    size_t sent = 0;
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.list);
        auto* cache = DataCacheManager::getInstance();
        // Clears both stacks, so the counts below come from this round alone.
        cache->removeFromUserPropertys(60);
        cache->removeFromUserPropertys(77);
        answer("yellow.challenge", [c](sfs::SFSObjectPtr& p) {
            p->putBool("ifWin", true);
            p->putInt("proId", 60);
            p->putInt("quantity", 2);
            if (c.gifts) {
                auto gifts = sfs::SFSArray::newInstance();
                auto g = sfs::SFSObject::newInstance();
                // A gift of type 10 ends up among the player's properties under its id, so 77 is
                // looked up there.
                g->putInt("type", 10);
                g->putInt("id", 77);
                g->putInt("quantity", 3);
                gifts->addSFSObject(g);
                p->putSFSArray("giftArray", gifts);
            }
            if (c.list) putBattle(p);
        });
        YellowLayer* console = openCampaign();
        ASSERT_NE(console, nullptr);
        // Kept from before the tap, since the reply with a battle removes the console.
        auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
        ASSERT_TRUE(driver.tapWidget(console->btnContinue));
        ASSERT_TRUE(roundTrip("yellow.challenge", ++sent));
        UserProPtr prize = cache->getUserPropertyByProId(60);
        // The prize is given with the reply, whether or not a battle follows.
        EXPECT_EQ(prize ? prize->count : 0, 2);
        UserProPtr gift = cache->getUserPropertyByProId(77);
        EXPECT_EQ(gift ? gift->count : 0, c.gifts ? 3 : 0);
        driver.advance(0.5);
        // The console goes only when there is a battle to watch; without one the player stays in
        // the campaign.
        EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag) != nullptr, !c.list);
        EXPECT_EQ(!battle->tracks.empty(), c.list);
    }
}

TEST_F(CampaignTest, QuittingEndsTheCampaign) {
    answer("yellow.quit", nullptr);
    // Gate 20 lies in level 20, so the level checked below really has to change.
    gate = 20;
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnQuit));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("quit_challenge_ask"));
    ASSERT_TRUE(confirmWarning());
    // The reply itself resets the console; no new status is asked for.
    ASSERT_TRUE(roundTrip("yellow.quit"));
    EXPECT_EQ(console->gate, 0);
    EXPECT_EQ(console->level(), 10);  // gate 0 takes the stored level again
    EXPECT_EQ(console->btnContinue->getTitleText(), g_getText("start_challenge"));
    // Gate 20 had marker 5 showing, which has to go as well.
    EXPECT_TRUE(shownMarkers(console).empty());
}

TEST_F(CampaignTest, TheGuideLeadsThroughTheFormationTheChallengeAndHome) {
    answer("yellow.challenge", nullptr);
    // The reply names the code that follows, and the player's code moves on to it.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "XSDL"); });
    UserInfo::getInstance()->fresh_code = "HJLZ";
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    // The guide is looked for only after a frame has passed.
    driver.frame();
    ClippingGuide* g = dynamic_cast<ClippingGuide*>(console->getChildByTag(YellowLayer::kGuideTag));
    ASSERT_NE(g, nullptr);
    // No formation is stored yet, so the guide first points at the choice of heroes.
    EXPECT_EQ(g->step, 106);
    eng::RefPtr<eng::ui::Button> tap(eng::ui::Button::create());
    // The callback tells the steps apart by the tag, so one button with a changing tag can play
    // all of them.
    tap->setTag(106);
    console->clipCallBack(tap.get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_NE(childOf<SelectHero4Fighting>(scene()), nullptr);
    // The guide is taken down when the selection opens, or it would stay in front of it.
    EXPECT_EQ(console->getChildByTag(YellowLayer::kGuideTag), nullptr);

    // With a formation the guide sends the first challenge without a question.
    FormationString::store(10, "1!1!10");
    console = openCampaign();
    ASSERT_NE(console, nullptr);
    driver.frame();
    g = dynamic_cast<ClippingGuide*>(console->getChildByTag(YellowLayer::kGuideTag));
    ASSERT_NE(g, nullptr);
    // With a formation stored the guide goes straight to the challenge.
    EXPECT_EQ(g->step, 101);
    tap->setTag(101);
    console->clipCallBack(tap.get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(roundTrip("yellow.challenge"));
    // No campaign is running, so the guide's challenge is for gate 1.
    EXPECT_EQ(requests("yellow.challenge").back()->getInt("gate"), 1);

    // A running campaign reports the step; the next one, "XSDL", speaks on the running scene.
    gate = 2;
    console = openCampaign();
    ASSERT_NE(console, nullptr);
    driver.frame();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    // The step just finished is what is sent, before the code is replaced by the next one.
    EXPECT_EQ(requests("game_user.submit_fresh_code").back()->getUtfString("fresh_code"), "HJLZ");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "XSDL");
    // The speaking guide hangs on the scene, where the earlier ones hung on the console.
    g = dynamic_cast<ClippingGuide*>(scene()->getChildByTag(YellowLayer::kGuideTag));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 108);
    EXPECT_TRUE(g->girlMode);
    // The two spoken steps follow each other, and only after the second does the guide return to
    // the console with step 105.
    for (int step : {108, 109}) {
        tap->setTag(step);
        console->clipCallBack(tap.get(), eng::ui::TOUCH_EVENT_ENDED);
    }
    g = dynamic_cast<ClippingGuide*>(console->getChildByTag(YellowLayer::kGuideTag));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 105);
    tap->setTag(105);
    console->clipCallBack(tap.get(), eng::ui::TOUCH_EVENT_ENDED);
    // Step 105 leaves for the city, and the scene change needs these frames.
    driver.advanceFrames(2);
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getOpenBuilding(), 0);  // during "XSDL" no ring opens
}

TEST_F(CampaignTest, BothClosesLeadToTheMilitaryOffice) {
    for (int useFrameClose : {0, 1}) {
        SCOPED_TRACE(useFrameClose);
        // Closing leaves the scene, so each button gets a console of its own.
        YellowLayer* console = openCampaign();
        ASSERT_NE(console, nullptr);
        ASSERT_TRUE(driver.tapWidget(useFrameClose ? console->closeButton : console->btnClose));
        driver.advanceFrames(2);
        auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getOpenBuilding(), 4);
    }
}

TEST_F(CampaignTest, AReplyWithoutItsKeysReadsThemAsNoneAndAMessageChangesNothing) {
    // A reply with no keys at all: the numbers read as 0, so no campaign is running and no
    // attempts are left.
    answer("yellow.status", [](sfs::SFSObjectPtr&) {});
    YellowLayer* console = openCampaign();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(text(console->txtTimes), "0");
    EXPECT_EQ(console->gate, 0);
    EXPECT_EQ(console->buyTimes, 0);
    answer("yellow.status", [](sfs::SFSObjectPtr& p) {
        // The values sent along with the message are ignored, so neither the 9 nor the 30 may
        // appear below.
        p->putUtfString("message", "closed");
        p->putInt("times", 9);
        p->putInt("gate", 30);
    });
    console = openCampaign();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(popupText(), "closed");
    EXPECT_EQ(text(console->txtTimes), "0");
    EXPECT_EQ(console->gate, 0);
}

// ---- treasure ----

class TreasureTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Read through the fixture at each request, so a test changes the fields before it opens
        // the console.
        answer("treasure.status", [this](sfs::SFSObjectPtr& p) {
            p->putInt("times", statusTimes);
            p->putInt("can_buy_times", canBuy);
            p->putInt("cold_time", 6);
        });
    }
    TreasureLayer* openTreasure() {
        PvpBattle* battle = runReplay(70);
        auto* console = battle ? dynamic_cast<TreasureLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        // Counts the openings, as a test may open the console more than once.
        if (console) EXPECT_TRUE(roundTrip("treasure.status", ++opened));
        return console;
    }
    int statusTimes = 2;
    int canBuy = 5;
    size_t opened = 0;
};

TEST_F(TreasureTest, TheMilitaryOfficeOpensTheCampaignAndTheTreasure) {
    // This fixture answers only the treasure's status, and the first ring opens the campaign.
    answer("yellow.status", nullptr);
    const std::pair<const char*, int> rings[] = {{"ring1009", 10}, {"ring1010", 70}};
    for (const auto& r : rings) {
        SCOPED_TRACE(r.first);
        driver.runScene(InnerCity2::scene(InnerCity2::kMilitaryOffice));
        ASSERT_TRUE(driver.tap(r.first));
        driver.advanceFrames(2);
        PvpBattle* battle = childOf<PvpBattle>(scene());
        ASSERT_NE(battle, nullptr);
        eng::Node* console = battle->getChildByTag(PvpBattle::kConsoleTag);
        // The kind of console is what shows that the ring led to the right mode.
        const bool ofItsMode = r.second == 10 ? dynamic_cast<YellowLayer*>(console) != nullptr
                                              : dynamic_cast<TreasureLayer*>(console) != nullptr;
        EXPECT_TRUE(ofItsMode);
        // Each console asks for its own status, so the right request must come as well.
        EXPECT_TRUE(roundTrip(r.second == 10 ? "yellow.status" : "treasure.status"));
    }
}

TEST_F(TreasureTest, AStatusWithAMessageShowsItAndReadsNothing) {
    answer("treasure.status", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "宝藏未开放");
        p->putInt("times", 9);
        p->putInt("can_buy_times", 9);
        p->putInt("cold_time", 99);
    });
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(popupText(), "宝藏未开放");
    // All three numbers keep their starting values although the reply carries others.
    EXPECT_EQ(console->times, 0);
    EXPECT_EQ(console->canBuyTimes, 0);
    EXPECT_EQ(console->coldTime, 0);
    // Compares against the refused value only and leaves open what the untouched label shows.
    EXPECT_NE(text(console->txtTimes), "9");
    driver.advance(1.0);
    // The refusal does not close the console, even after a second.
    EXPECT_TRUE(onStage(console));
}

TEST_F(TreasureTest, ThreeBoughtForThirtyGoldAndNoneSendsNothing) {
    answer("treasure.buy", nullptr);
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    auto* picker = childOf<InputNumber>(console);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->maximumNumber, 5);
    EXPECT_EQ(picker->titleText->getString(), g_formatString(g_getText("fw_buy_ask"), {10}));
    driver.advance(0.25);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "3"));
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("treasure.buy"));
    EXPECT_EQ(requests("treasure.buy")[0]->getInt("times"), 3);
    EXPECT_EQ(popupText(), g_formatString(g_getText("buy_fw_times_succ"), {3}));
    closePopup();
    // Three at 10 gold each. They come off the 5 that may be bought and go onto the 2 that are
    // left.
    EXPECT_EQ(UserInfo::getInstance()->gold, 970);
    EXPECT_EQ(console->canBuyTimes, 2);
    EXPECT_EQ(text(console->txtTimes), "5");
    eng::RefPtr<eng::Node> none(eng::Node::create());
    none->setTag(0);
    console->getNumCallBack(none.get());
    // Gives a request sent by mistake the time to arrive before the count is checked.
    driver.advanceFrames(3);
    EXPECT_EQ(requests("treasure.buy").size(), 1u);
    console->canBuyTimes = 0;
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
}

// Attempts left and bought at the end of the int range: the count stops there and the price with it.
TEST_F(TreasureTest, AttemptsBoughtAtTheEdgeOfTheRangeStayInRange) {
    statusTimes = INT_MAX;
    canBuy = INT_MAX;
    answer("treasure.buy", nullptr);
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    // The smallest count whose price overflows: ten times 214748365 is 2147483650, three more than
    // INT_MAX.
    InputNumber* picker = typedInPicker(console, "214748365");
    ASSERT_NE(picker, nullptr);
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("treasure.buy"));
    EXPECT_EQ(text(console->txtTimes), "2147483647");
    // The rest left to buy is an ordinary difference, as only the attempts and the price reach the
    // end of the range.
    EXPECT_EQ(console->canBuyTimes, INT_MAX - 214748365);
    EXPECT_EQ(UserInfo::getInstance()->gold, 1000 - INT_MAX);  // ten times the count stops at the end of the range
}

TEST_F(TreasureTest, SixSecondsClearForOneSilverAndFiveAreRefused) {
    answer("treasure.clear_time", nullptr);
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    stopCountdown(console);
    // One tick by hand gives the label its yellow; the count is set back to 6 afterwards, since
    // the tick lowered it.
    console->showColdTimeTimer(0);
    EXPECT_EQ(console->txtTime->getColor(), eng::Color3B(255, 255, 0));
    console->coldTime = 6;
    ASSERT_TRUE(driver.tapWidget(console->btnRight));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->confirmButton->getTag(), 5);
    // 6 / 10 + 1 = 1 silver, the least a clearing can cost.
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_yellow_time_ask"), {1}));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("treasure.clear_time"));
    EXPECT_EQ(UserInfo::getInstance()->silver, 4999);
    closePopup();
    // One second less and the console refuses without a question.
    console->coldTime = 5;
    ASSERT_TRUE(driver.tapWidget(console->btnRight));
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(popupText(), g_getText("clear_time_err"));
}

TEST_F(TreasureTest, AWonChallengeBringsMetalAndThePrize) {
    struct Case {
        int metal;
        bool prize;
        bool list;
        int metalAfter, prizeAfter;
    };
    FormationString::store(70, "1!1!10");
    // The second win brings no metal and no prize id, though a quantity is still sent; nothing may
    // be added from that alone.
    const Case cases[] = {{40, true, true, 40, 2}, {0, false, false, 0, 0}};
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metal);
        auto* cache = DataCacheManager::getInstance();
        // Metal is kept as the property 410, so it is cleared like the prize before each round.
        cache->removeFromUserPropertys(410);
        cache->removeFromUserPropertys(61);
        answer("treasure.challenge", [c](sfs::SFSObjectPtr& p) {
            p->putBool("ifWin", true);
            p->putInt("gotMetal", c.metal);
            if (c.prize) p->putInt("proId", 61);
            p->putInt("quantity", 2);
            if (c.list) putBattle(p);
        });
        TreasureLayer* console = openTreasure();
        ASSERT_NE(console, nullptr);
        auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
        ASSERT_TRUE(driver.tapWidget(console->btnSenior));
        ASSERT_TRUE(roundTrip("treasure.challenge", ++sent));
        // The senior button stands for gate 3.
        EXPECT_EQ(requests("treasure.challenge").back()->getInt("gate"), 3);
        UserProPtr metal = cache->getUserPropertyByProId(410);
        UserProPtr prize = cache->getUserPropertyByProId(61);
        EXPECT_EQ(metal ? metal->count : -1, c.metal ? c.metalAfter : -1);  // nothing added, not a stack of 0
        EXPECT_EQ(prize ? prize->count : 0, c.prizeAfter);
        driver.advance(0.5);
        // The console stays exactly when the reply carries no battle.
        EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag) != nullptr, !c.list);
    }
    // Empties the formation stored above, under the settings key for war type 70.
    store()->setStringForKey(FormationString::settingsKey(7, 70), "");
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnJunior));
    EXPECT_EQ(popupText(), g_getText("select_hero_err"));
    // The refused tap sent nothing, so the count is still that of the two rounds.
    EXPECT_EQ(requests("treasure.challenge").size(), sent);
}

TEST_F(TreasureTest, ChooseOpensTheSelectionAndCloseGoesHome) {
    TreasureLayer* console = openTreasure();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnChoose));
    auto* select = childOf<SelectHero4Fighting>(scene());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->warType, 70);
    EXPECT_EQ(select->getLocalZOrder(), 115);
    // Takes the selection off the scene so that the close button below it can be tapped.
    select->removeFromParent();
    ASSERT_TRUE(driver.tapWidget(console->closeButton));
    driver.advanceFrames(2);
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
    ASSERT_NE(inner, nullptr);
    // The treasure closes to the same building as the campaign and the fight world.
    EXPECT_EQ(inner->getOpenBuilding(), 4);
}

}  // namespace
