// The arena console, the arena ranking and the fight-world console on their replay scenes, driven
// as a player would against a loopback game server: the status, the opponents strip, the logs, the
// paid actions and their prices, the countdown, the challenges and the closing roads.
#include "FightTestSupport.h"

#include "battle/FightConsole.h"
#include "battle/FightWorldLayer.h"
#include "battle/PvpLayer.h"
#include "battle/PvpRank.h"
#include "battle/SelectHero4Fighting.h"
#include "city/InnerCity2.h"
#include "core/SafeFormat.h"
#include "hero/HeroInfoTab.h"
#include "ui/InputNumber.h"
#include "worldmap/WorldMap2.h"

using namespace fight_test;

namespace {

const char* kUnits = "1,Liu,1,x,me,16,1,100,10!2,Cao,3,x,them,19,2,100,10";

// The params of a challenge reply that carries a battle of one move.
void putBattle(sfs::SFSObjectPtr& p) {
    p->putUtfString("list", kUnits);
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
    auto list = sfs::SFSArray::newInstance();
    for (const std::string& r : rows) {
        auto o = sfs::SFSObject::newInstance();
        o->putUtfString("row", r);
        list->addSFSObject(o);
    }
    return list;
}

class ConsoleTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        for (const char* p : {"new/public/touxiangdi.png", "new/battle/pvp/ranking.png", "new/battle/pvp/tiaozhan.png",
                              "new/public/herobg.png", "new/public/lowerLine3.png"})
            picture(p, 100, 100);
        UserInfo::getInstance()->gold = 1000;
        UserInfo::getInstance()->silver = 5000;
        connect();
    }
    static std::string text(eng::ui::Text* t) { return t ? t->getString() : "(none)"; }
    // A warn box's confirm, tapped: the box goes with the tap.
    bool confirmWarning() {
        if (!warnBox()) return false;
        driver.advance(0.25);  // the box bounces in
        driver.tapWidget(warnBox()->confirmButton);
        return warnBox() == nullptr;
    }
    // The prices are read at the question and at the reply: the clock must not move the cool-down.
    static void stopCountdown(FightConsole* console) {
        console->unschedule(schedule_selector(FightConsole::showColdTimeTimer));
    }
    // A pop-up message takes every touch until it goes.
    void closePopup() {
        if (PopBox* box = childOf<PopBox>(scene())) box->removeSelf(nullptr);
        driver.frame();
    }
};

// ---- arena ----

class ArenaTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        statusFill = [this](sfs::SFSObjectPtr& p) { defaultStatus(p); };
        server->onExtension("compete.status", [this](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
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
        logs->putSFSArray("log_system", logRows({"sys one %s%n", "sys two"}));
        logs->putSFSArray("log_person", logRows({"mine"}));
        p->putSFSObject("logsfso", logs);
    }
    PvpLayer* openArena() {
        PvpBattle* battle = runReplay(30);
        auto* console = battle ? dynamic_cast<PvpLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        if (console) EXPECT_TRUE(roundTrip("compete.status"));
        return console;
    }
    std::vector<eng::Node*> stripChildren(PvpLayer* c, const std::string& name) {
        std::vector<eng::Node*> out;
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
    for (const Case& c : {Case{3, 440}, Case{4, 480}}) {
        SCOPED_TRACE(c.opponents);
        statusFill = [this, c](sfs::SFSObjectPtr& p) { defaultStatus(p, c.opponents); };
        PvpLayer* console = openArena();
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(text(console->txtTimes), "5");
        EXPECT_EQ(text(console->txtVictory), "12");
        EXPECT_EQ(text(console->txtRanking), "321");
        EXPECT_EQ(text(console->txtSlive), "800");
        EXPECT_EQ(console->oppStrip->getInnerContainerSize().width, c.innerWidth);
        EXPECT_EQ(console->oppStrip->getContentSize(), eng::Size(440, 165));
        std::vector<eng::Node*> heads = stripChildren(console, "oppHead");
        ASSERT_EQ(heads.size(), static_cast<size_t>(c.opponents));
        for (int i = 0; i < c.opponents; ++i) {
            EXPECT_EQ(heads[i]->getPosition(), eng::Vec2(120.f * i + 70, 82.5f));
            EXPECT_EQ(heads[i]->getTag(), 42 + i);
        }
        ASSERT_EQ(console->listView1->getItemsCount(), 2);
        // A log row with format marks is shown as it came.
        EXPECT_EQ(dynamic_cast<eng::ui::Text*>(console->listView1->getItem(0))->getString(), "sys one %s%n");
        EXPECT_EQ(console->listView2->getItemsCount(), 1);
    }
}

TEST_F(ArenaTest, HeadOpensTheOpponentsHeroesAndTheButtonChallengesIt) {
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
    eng::Node* challenge = console->oppStrip->getChildByTag(100042);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(challenge, nullptr);
    ASSERT_TRUE(driver.tap(head));
    auto* info = childOf<HeroInfoTab>(scene());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->heroId, 0);
    EXPECT_EQ(info->opponentId, 42);
    EXPECT_EQ(info->firstPage, 1);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
    info->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tap(challenge));
    ASSERT_TRUE(roundTrip("compete.challenge"));
    EXPECT_EQ(opponent.load(), 42);
    EXPECT_EQ(popupText(), "no attempts left");
    EXPECT_EQ(statusAsked.load(), 1);
}

TEST_F(ArenaTest, ChallengeWithoutBattleAsksForTheStatusAgain) {
    server->onExtension("compete.challenge", [&](const ts::ExtensionCall&) {
        auto p = sfs::SFSObject::newInstance();
        p->putBool("ifWin", true);
        return p;
    });
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("cold_time", 125);
    };
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    driver.advance(3.0);
    EXPECT_EQ(text(console->txtCold), "02:03");
    EXPECT_EQ(console->coldTime, 122);
    // The second status carries no cool-down and one more attempt.
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("times", 4);
    };
    ASSERT_TRUE(driver.tap(console->oppStrip->getChildByTag(100043)));
    ASSERT_TRUE(pumpUntil([&] { return text(console->txtTimes) == "4"; }));
    EXPECT_EQ(statusAsked.load(), 2);
    EXPECT_EQ(popupText(), g_getText("challenge_succ"));
    EXPECT_EQ(console->coldTime, 122);
    EXPECT_EQ(console->listView1->getItemsCount(), 2);
    EXPECT_EQ(console->listView2->getItemsCount(), 1);
    EXPECT_EQ(stripChildren(console, "oppHead").size(), 4u);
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
    auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
    ASSERT_TRUE(driver.tap(console->oppStrip->getChildByTag(100044)));
    ASSERT_TRUE(pumpUntil([&] { return !battle->tracks.empty(); }));
    driver.advance(0.5);
    EXPECT_EQ(battle->getChildByTag(PvpBattle::kConsoleTag), nullptr);
    EXPECT_EQ(statusAsked.load(), 1);
}

TEST_F(ArenaTest, ClearingPriceIsOneGoldPerBegunMinute) {
    struct Case {
        int coldTime;
        int price;  // 0: refused on the client
    };
    const Case cases[] = {{61, 2}, {60, 2}, {59, 1}, {6, 1}, {5, 0}};
    answer("compete.clear_cd", nullptr);
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    stopCountdown(console);
    size_t cleared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coldTime);
        console->coldTime = c.coldTime;
        const int gold = UserInfo::getInstance()->gold;
        ASSERT_TRUE(driver.tapWidget(console->btnRight));
        if (c.price == 0) {
            EXPECT_EQ(warnBox(), nullptr);
            EXPECT_EQ(popupText(), g_getText("clear_time_err"));
            closePopup();
            continue;
        }
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_pvp_time_ask"), {c.price}));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip("compete.clear_cd", ++cleared));
        EXPECT_EQ(popupText(), g_getText("clear_pvp_time_succ"));
        closePopup();
        EXPECT_EQ(UserInfo::getInstance()->gold, gold - c.price);
        EXPECT_EQ(console->coldTime, 0);
        EXPECT_EQ(text(console->txtCold), "");
    }
    EXPECT_EQ(requests("compete.clear_cd").size(), 4u);
}

TEST_F(ArenaTest, TheNthAttemptBoughtCostsTwoNGold) {
    statusFill = [this](sfs::SFSObjectPtr& p) {
        defaultStatus(p);
        p->putInt("buy_times", 2);
    };
    answer("compete.buy", nullptr);
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("buy_pvp_times_ask"), {6}));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("compete.buy"));
    EXPECT_EQ(requests("compete.buy")[0]->getInt("times"), 1);
    EXPECT_EQ(console->boughtTimes, 3);
    EXPECT_EQ(text(console->txtTimes), "6");
    EXPECT_EQ(UserInfo::getInstance()->gold, 994);
}

TEST_F(ArenaTest, ARefusedStatusClosesToTheWorldMap) {
    statusFill = [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "arena closed"); };
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    PopBox* box = childOf<PopBox>(scene());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label->getString(), "arena closed");
    EXPECT_FALSE(box->isAutoClose);
    box->removeSelf(nullptr);
    driver.advanceFrames(2);
    EXPECT_NE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(101)), nullptr);
}

TEST_F(ArenaTest, ChooseAndRankingOpenOverTheConsole) {
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnChoose));
    auto* select = childOf<SelectHero4Fighting>(console);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->warType, 30);
    EXPECT_EQ(select->getLocalZOrder(), 1000);
    EXPECT_TRUE(select->isNested);
    select->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(console->btnRanking));
    auto* rank = childOf<PvpRank>(console);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->getLocalZOrder(), 1000);
    EXPECT_TRUE(pumpUntil([&] { return requests("compete.top_list").size() == 1; }));
}

TEST(CoolDownText, KeepsTheHoursOfAnHourOrMore) {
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
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "01:02:05");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "01:02:04");
    console->coldTime = 1;
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "00:01");
    driver.advance(1.0);
    EXPECT_EQ(text(console->txtCold), "");
    EXPECT_EQ(console->coldTime, 0);
}

// ---- ranking ----

class RankTest : public ArenaTest {
protected:
    PvpRank* openRank(int records, bool withArmy = true) {
        answer("compete.top_list", [records, withArmy](sfs::SFSObjectPtr& p) {
            auto list = sfs::SFSArray::newInstance();
            for (int i = 0; i < records; ++i) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("id", 4876 + i);
                o->putUtfString("head", "h1");
                o->putUtfString("name", "top" + std::to_string(i));
                o->putInt("country_id", 1);
                o->putInt("rank", 1);
                o->putInt("reputation", 900 - i);
                o->putInt("power", 5000 - i);
                o->putInt("level", 30);
                if (withArmy) o->putUtfString("army_group_name", "legion");
                list->addSFSObject(o);
            }
            p->putSFSArray("user_list", list);
        });
        PvpLayer* console = openArena();
        if (!console) return nullptr;
        EXPECT_TRUE(driver.tapWidget(console->btnRanking));
        EXPECT_TRUE(roundTrip("compete.top_list"));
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
    EXPECT_EQ(rowText(rank, 0, "txtArmy"), "无");  // the template's text
}

TEST_F(RankTest, TwentyRecordsInTheOrderReceived) {
    PvpRank* rank = openRank(20);
    ASSERT_NE(rank, nullptr);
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
    auto* power = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(rank->listView1->getItem(0), "btnPower"));
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->getTitleText(), "5000");
    EXPECT_EQ(power->getTag(), 4876);
    MyListener::getInstance()->removeWaitingLayer();
    ASSERT_TRUE(driver.tapWidget(power));
    auto* info = childOf<HeroInfoTab>(scene());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->opponentId, 4876);
    EXPECT_EQ(info->firstPage, 1);
    EXPECT_TRUE(info->isNested);
}

TEST_F(RankTest, ARefusedListDrawsNoRows) {
    answer("compete.top_list", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    PvpLayer* console = openArena();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnRanking));
    ASSERT_TRUE(roundTrip("compete.top_list"));
    EXPECT_EQ(popupText(), "later");
    PvpRank* rank = childOf<PvpRank>(console);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rowText(rank, 0, "txtName"), "");
}

// ---- fight world ----

class FightWorldTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // The console is reached from, and goes back to, the military office of a city the cache holds.
        innerCityPictures();
        selectCity(20020, 0);
        answer("fightworld.status", [this](sfs::SFSObjectPtr& p) {
            p->putInt("times", 3);
            p->putInt("can_buy_times", canBuy);
            p->putInt("cold_time", 95);
            p->putUtfString("desc", "gate %d of fifteen");
        });
    }
    FightWorldLayer* openWorld() {
        PvpBattle* battle = runReplay(60);
        auto* console = battle ? dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)) : nullptr;
        EXPECT_NE(console, nullptr);
        if (console) EXPECT_TRUE(roundTrip("fightworld.status", ++opened));
        return console;
    }
    static std::vector<int> selectedGates(FightWorldLayer* c) {
        std::vector<int> out;
        for (int i = 1; i <= 15; ++i)
            if (c->gateButton(i) && c->gateButton(i)->isSelected()) out.push_back(i);
        return out;
    }
    int canBuy = 3;
    size_t opened = 0;
};

TEST_F(FightWorldTest, TheMilitaryOfficeOpensTheFightWorld) {
    driver.runScene(InnerCity2::scene(InnerCity2::kMilitaryOffice));
    driver.frame();
    ASSERT_TRUE(driver.tap("ringPicture/ring1008"));
    driver.advanceFrames(2);
    PvpBattle* battle = childOf<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 60);
    EXPECT_NE(dynamic_cast<FightWorldLayer*>(battle->getChildByTag(PvpBattle::kConsoleTag)), nullptr);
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
    ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
    EXPECT_EQ(popupText(), g_getText("fw_challenge_ask"));
    closePopup();
    ASSERT_TRUE(driver.tapWidget(console->gateButton(7)));
    EXPECT_EQ(selectedGates(console), (std::vector<int>{7}));
    ASSERT_TRUE(driver.tapWidget(console->gateButton(3)));
    EXPECT_EQ(selectedGates(console), (std::vector<int>{3}));
    EXPECT_EQ(store()->getIntegerForKey("zztx_currgate"), 3);
    // Without a stored formation the challenge goes nowhere.
    ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
    EXPECT_EQ(popupText(), g_getText("select_hero_err"));
    closePopup();
    console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(selectedGates(console), (std::vector<int>{3}));
    EXPECT_EQ(console->currentGate, 3);
    EXPECT_TRUE(requests("fightworld.challenge").empty());
}

TEST_F(FightWorldTest, PurchasePickerUpToTheAttemptsLeftToBuy) {
    answer("fightworld.buy", nullptr);
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    auto* picker = childOf<InputNumber>(console);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->maximumNumber, 3);
    EXPECT_EQ(picker->currentNumber, 1);
    EXPECT_EQ(picker->getLocalZOrder(), 10000);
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
    EXPECT_EQ(UserInfo::getInstance()->gold, 980);
    EXPECT_EQ(console->canBuyTimes, 1);
    EXPECT_EQ(text(console->txtTimes), "5");
    // Picking none sends nothing; none left to buy gives the refusal.
    eng::RefPtr<eng::Node> none(eng::Node::create());
    none->setTag(0);
    console->getNumCallBack(none.get());
    console->canBuyTimes = 0;
    ASSERT_TRUE(driver.tapWidget(console->btnAdd));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
    EXPECT_EQ(requests("fightworld.buy").size(), 1u);
}

TEST_F(FightWorldTest, ClearingPriceIsOneSilverPerBegunTenSeconds) {
    const std::pair<int, int> cases[] = {{95, 10}, {100, 11}, {6, 1}, {5, 0}};
    answer("fightworld.clear_time", nullptr);
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    stopCountdown(console);
    size_t cleared = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        console->coldTime = c.first;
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
    FormationString::store(60, "1!1!10,2!4!20");
    store()->setIntegerForKey("zztx_currgate", 7);
    int calls = 0;
    for (const Case& c : {Case{true, 5500, 2}, Case{false, 5000, 0}}) {
        SCOPED_TRACE(c.win);
        UserInfo::getInstance()->silver = 5000;
        DataCacheManager::getInstance()->removeFromUserPropertys(60);
        answer("fightworld.challenge", [c](sfs::SFSObjectPtr& p) {
            p->putBool("ifWin", c.win);
            p->putInt("gotSilver", 500);
            p->putInt("proId", 60);
            p->putInt("quantity", 2);
            putBattle(p);
        });
        FightWorldLayer* console = openWorld();
        ASSERT_NE(console, nullptr);
        auto* battle = dynamic_cast<PvpBattle*>(console->getParent());
        ASSERT_TRUE(driver.tapWidget(console->btnCallenge));
        ASSERT_TRUE(pumpUntil([&] { return !battle->tracks.empty(); }));
        auto sent = requests("fightworld.challenge").at(calls++);
        EXPECT_EQ(sent->getUtfString("rlt_str"), "1!1!10,2!4!20");
        EXPECT_EQ(sent->getInt("gate"), 7);
        EXPECT_EQ(UserInfo::getInstance()->silver, c.silver);
        UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(60);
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
    driver.touchMove(centre + eng::Vec2(0, -300));
    driver.touchUp(centre + eng::Vec2(0, -300));
    driver.advanceFrames(2);
    EXPECT_TRUE(onStage(console));
    EXPECT_TRUE(close->isVisible());
    ASSERT_TRUE(driver.tapWidget(console->btnQuit));
    driver.advanceFrames(2);
    auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getOpenBuilding(), 4);
}

TEST_F(FightWorldTest, SelectOpensTheSelectionOnTheRunningScene) {
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(driver.tapWidget(console->btnSelect));
    auto* select = childOf<SelectHero4Fighting>(scene());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->warType, 60);
    EXPECT_EQ(select->getLocalZOrder(), 115);
    EXPECT_TRUE(select->isNested);
}

TEST_F(FightWorldTest, ARefusedStatusKeepsTheConsole) {
    answer("fightworld.status", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "closed today"); });
    FightWorldLayer* console = openWorld();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(popupText(), "closed today");
    EXPECT_TRUE(popup()->isAutoClose);
    EXPECT_EQ(text(console->txtTimes), "0");
    driver.advance(1.0);
    EXPECT_TRUE(onStage(console));
}

}  // namespace
