// The live battle as a player watches it: the unit list and the tracks come from the loopback game
// server through the dispatcher, the 0.5 s player runs on the virtual clock, the end messages close
// the battle, the world-boss status opens its screens, and leaving tells the server.
#include "FightTestSupport.h"

#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "city/InnerCity2.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "login/CodeMaps.h"
#include "platform/engine/Scheduler.h"
#include "ui/TopLayer.h"
#include "worldmap/WorldMap2.h"

using namespace fight_test;

namespace {

constexpr int kCity = 21020;
constexpr int kOwner = 3;
// Unit 1 of country 1 on cell 16 and unit 2 of country 3 on cell 19.
const std::string kUnits = "1,Liu,1,x,me,16,1,100,10!2,Cao,3,x,them,19,2,100,10";

// A move-only track captioned `caption` for unit 1: one step (0.5 s) along the path.
std::string moveTrack(const std::string& caption, const std::string& path) {
    return caption + ",1,1,1,1,,,,,,,,,,," + path + ",";
}

class LiveBattleTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        selectCity(CityBattle::kWorldBossCity, 0);
        CityPtr c = selectCity(kCity, kOwner);
        c->safe = 70;
        c->defence = 800;
        c->traffic = 90;
        c->fighting_addition = 15;
        connect();
    }

    CityBattle* battle() const { return dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag)); }
    CityBattle* open(int type) {
        driver.runScene(CityBattle::createScene(type));
        return battle();
    }
    // The unit list as the server sends it: "lines" texts "list%d" of records joined by "!".
    static sfs::SFSObjectPtr unitList(const std::vector<std::string>& lines) {
        return unitList(lines, static_cast<int>(lines.size()));
    }
    static sfs::SFSObjectPtr unitList(const std::vector<std::string>& lines, int count) {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("lines", count);
        for (size_t i = 0; i < lines.size(); ++i) p->putUtfString("list" + std::to_string(i), lines[i]);
        return p;
    }
    void loadUnits(const std::string& list = kUnits) { push("city.sw_list_battle", unitList({list})); }
    void track(const std::string& text, const char* cmd = "war.details") {
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("track", text);
        push(cmd, p);
    }
    void warEnd(int cityId, int country) {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("city_id", cityId);
        p->putInt("country_id", country);
        push("war.end", p);
    }
    // The captions shown as tracks start over the next `seconds` of the clock, each with the time
    // in ms (from now) at which it first showed.
    std::vector<std::pair<std::string, int>> watch(double seconds) {
        std::vector<std::pair<std::string, int>> seen;
        const double from = eng::Scheduler::getInstance()->getElapsedTime();
        std::string last = battle()->actorText->getString();
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            driver.frame();
            if (!battle()) break;
            const std::string now = battle()->actorText->getString();
            if (now != last)
                seen.emplace_back(now, static_cast<int>((eng::Scheduler::getInstance()->getElapsedTime() - from) * 1000 + 0.5));
            last = now;
        }
        return seen;
    }
    // The world-boss status reply with these values; kAbsent leaves "in_team" out.
    static constexpr int kAbsent = -1000;
    void answerStatus(int inTeam, int isFighting, const char* message = nullptr) {
        answer("bossfight.status", [inTeam, isFighting, message](sfs::SFSObjectPtr& p) {
            if (inTeam != kAbsent) p->putInt("in_team", inTeam);
            p->putInt("is_fighting", isFighting);
            if (message) p->putUtfString("message", message);
        });
    }
    // Sends "bossfight.enter_battle" as the world-boss screens do; its reply reaches the battle
    // through the pending slot.
    void enterBossBattle(size_t n) {
        eng::VariantMap params;
        MyListener::getInstance()->sendExtensionMessage("bossfight.enter_battle", &params, battle(),
                                                        reply_selector(CityBattle::heroListServerCallback), true);
        ASSERT_TRUE(roundTrip("bossfight.enter_battle", n));
    }
    // The n-th request of cmd has been answered: a later push has come through.
    void answered(const std::string& cmd, size_t n) {
        ASSERT_TRUE(pumpUntil([&] { return requests(cmd).size() >= n; }));
        push("game_user.res_sync", sfs::SFSObject::newInstance());
    }
    std::vector<PopBox*> popups() const {
        std::vector<PopBox*> out;
        for (eng::Node* n : scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(n)) out.push_back(p);
        return out;
    }
    std::string lastPopupText() const {
        auto boxes = popups();
        return boxes.empty() || !boxes.back()->label ? "" : boxes.back()->label->getString();
    }
    // Taps the last pop-up away.
    void closePopup() {
        auto boxes = popups();
        ASSERT_FALSE(boxes.empty());
        driver.frame();
        driver.tapAt(eng::Vec2(320, 568));
        driver.advanceFrames(2);
    }
};

TEST_F(LiveBattleTest, SceneGridAndFirstRequestOfEachType) {
    struct Case {
        int type;
        int cols;
        int offsetY;
        float tileWidth;
        int mapWidth;
        size_t pieces;
        const char* lastPiece;
        eng::Vec2 lastAt;
        const char* request;
    } cases[] = {
        {10, 25, 46, 120, 3000, 6, "new/city_out/map/chengwai_6.png", {2500, 1350}, "city.sw_list_battle"},
        {20, 15, 45, 120.53333f, 1808, 4, "new/battle/pvp/map_4.png", {1356, 900}, "bossfight.status"},
    };
    // One road from the city: its gate is drawn as the battle enters its scene.
    selectCity(25020, 0);
    auto road = std::make_shared<Road>();
    road->id = 1;
    road->city1 = kCity;
    road->city2 = 25020;
    DataCacheManager::getInstance()->roadList.push_back(road);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_currentSelectedCity.setId(kCity);
        eng::Scene* s = CityBattle::createScene(c.type);
        auto* layer = dynamic_cast<CityBattle*>(s->getChildByTag(kCityBattleTag));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), 0);
        EXPECT_FALSE(layer->isPlaying);
        EXPECT_FALSE(layer->isLoaded);
        EXPECT_FALSE(layer->isEnded);
        auto* top = dynamic_cast<TopLayer*>(s->getChildByTag(kTopLayerTag));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getLocalZOrder(), kTopLayerTag);
        EXPECT_EQ(layer->battleType, c.type);
        EXPECT_EQ(layer->getCityId(), kCity);
        EXPECT_EQ(layer->battleField.cols, c.cols);
        EXPECT_EQ(layer->battleField.offsetY, c.offsetY);
        EXPECT_FLOAT_EQ(layer->battleField.tileWidth, c.tileWidth);
        EXPECT_EQ(layer->battleField.mapWidth, c.mapWidth);
        ASSERT_EQ(layer->mapNode->getChildrenCount(), c.pieces);
        auto* last = dynamic_cast<eng::Sprite*>(layer->mapNode->getChildren().back());
        EXPECT_EQ(last->getFileName(), c.lastPiece);
        EXPECT_EQ(last->getPosition(), c.lastAt);
        // The fight panel shows the selected city for both types.
        std::vector<std::string> texts;
        for (eng::Node* n : layer->fightInfoButton->getChildren())
            if (auto* t = dynamic_cast<eng::ui::Text*>(n); t && t->getPosition().y >= 285) texts.push_back(t->getString());
        EXPECT_EQ(texts, (std::vector<std::string>{"City21020", "70", "800", "90", "15%"}));
        driver.runScene(s);
        ASSERT_EQ(layer->mapNode->getChildrenCount(), c.pieces + 1);
        auto* gate = dynamic_cast<eng::Sprite*>(layer->mapNode->getChildren().back());
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getFileName(), "new/city_out/gate1.png");
        // The city war's list comes in place, past the pending slot: no overlay waits for it.
        EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag) != nullptr, c.type == 20);
        ASSERT_TRUE(pumpUntil([&] { return requests(c.request).size() == 1; }));
        if (c.type == 10) EXPECT_EQ(requests(c.request)[0]->getInt("city_id"), kCity);
    }
}

TEST_F(LiveBattleTest, TracksPushedTogetherPlayOneAfterAnotherOnThePlayersTicks) {
    open(10);
    loadUnits();
    ASSERT_TRUE(battle()->isLoaded);
    EXPECT_EQ(battle()->unitArrays.size(), 2u);
    EXPECT_EQ(battle()->countryStats.at(3)[1], 100);
    driver.advance(0.1);  // the player's first tick comes 0.5 s after the list
    track(moveTrack("a", "17"));
    driver.advance(0.05);
    track(moveTrack("b", "16"));
    driver.advance(0.05);
    track(moveTrack("c", "17"));
    EXPECT_EQ(battle()->trackQueue.size(), 3u);
    const auto seen = watch(3.0);
    // Each track lasts 0.5 s and ends just before a tick, on which the next one starts.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "a");
    EXPECT_EQ(seen[1].first, "b");
    EXPECT_EQ(seen[2].first, "c");
    EXPECT_NEAR(seen[0].second, 300, 20);
    EXPECT_NEAR(seen[1].second - seen[0].second, 500, 20);
    EXPECT_NEAR(seen[2].second - seen[1].second, 500, 20);
    EXPECT_TRUE(battle()->trackQueue.empty());
    EXPECT_TRUE(battle()->isReady);
    EXPECT_EQ(battle()->stackAt(17)->front()->id, 1);
    EXPECT_TRUE(popups().empty());  // no end announced: the battle goes on
}

TEST_F(LiveBattleTest, TheHeroPanelShowsWithTheFirstPushedTrack) {
    open(10);
    loadUnits();
    driver.advance(1.0);
    EXPECT_FALSE(battle()->heroInfoButton->isVisible());  // the units stand, none has acted
    track(moveTrack("a", "17"));
    watch(0.7);
    EXPECT_TRUE(battle()->heroInfoButton->isVisible());
    EXPECT_EQ(battle()->heroText->getString(), "Liu");
    EXPECT_EQ(battle()->ownerText->getString(), "me");
}

TEST_F(LiveBattleTest, TracksBeforeTheUnitListAreDroppedWhenItArrives) {
    open(10);
    track(moveTrack("early", "17"));
    track(moveTrack("early2", "17"), "war_boss.details");
    driver.advance(1.0);
    EXPECT_EQ(battle()->trackQueue.size(), 2u);  // nothing plays without units
    EXPECT_EQ(battle()->actorText->getString(), "");
    loadUnits();
    EXPECT_TRUE(battle()->trackQueue.empty());
    track(moveTrack("late", "17"));
    const auto seen = watch(1.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "late");
}

TEST_F(LiveBattleTest, WarEndPlaysTheQueueThenNamesTheWinnerAndClosesToTheWorldMap) {
    open(10);
    loadUnits();
    track(moveTrack("a", "17"));
    track(moveTrack("b", "16"));
    warEnd(kCity + 1, 5);  // another city's war: this battle goes on
    EXPECT_FALSE(battle()->isEnded);
    warEnd(kCity, 5);
    EXPECT_TRUE(battle()->isEnded);
    EXPECT_EQ(battle()->winnerCountry, 5);
    EXPECT_EQ(battle()->trackQueue.size(), 2u);
    const auto seen = watch(1.2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, "b");
    EXPECT_TRUE(popups().empty());  // the last track is still playing
    driver.advance(0.4);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(lastPopupText(), g_formatString(g_getText("war_end_info"), {g_codeText(g_countryStrMap, 5)}));
    EXPECT_FALSE(popups()[0]->isAutoClose);
    driver.advance(3);
    EXPECT_EQ(popups().size(), 1u);  // the player stopped: shown once, and it stays
    closePopup();
    EXPECT_NE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)), nullptr);
}

TEST_F(LiveBattleTest, WorldBossEndMessageAsksTheStatusAgainAndOpensTheRoomOverTheBattle) {
    answer("bossfight.enter_battle", [](sfs::SFSObjectPtr& p) {
        p->putInt("lines", 1);
        p->putUtfString("list0", kUnits);
    });
    CityBattle* b = open(20);
    ASSERT_TRUE(pumpUntil([&] { return requests("bossfight.status").size() == 1; }));
    enterBossBattle(1);
    ASSERT_TRUE(b->isLoaded);
    track(moveTrack("hit", "17"), "war_boss.details");
    auto p = sfs::SFSObject::newInstance();
    p->putUtfString("rst_str", "the boss is down");
    push("vice_war.end", p);
    warEnd(kCity, 5);  // a city war's end is not this battle's
    EXPECT_EQ(b->winnerCountry, 0);
    const auto seen = watch(1.6);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(lastPopupText(), "the boss is down");
    EXPECT_FALSE(popups()[0]->isAutoClose);

    answerStatus(1, 1);
    closePopup();
    ASSERT_TRUE(roundTrip("bossfight.status", 2));
    EXPECT_EQ(battle(), b);  // the battle stays under the room
    EXPECT_FALSE(b->isEnded);
    EXPECT_EQ(b->endText, "");
    auto* room = dynamic_cast<BossFightTeam*>(scene()->getChildByTag(kBossFightTeamTag));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getLocalZOrder(), 107);
    EXPECT_TRUE(popups().empty());
}

TEST_F(LiveBattleTest, ASecondEnterBattleResetsTheBattle) {
    int calls = 0;
    answer("bossfight.enter_battle", [&calls](sfs::SFSObjectPtr& p) {
        p->putInt("lines", 2);
        if (calls++ == 0) {
            p->putUtfString("list0", kUnits);
            p->putUtfString("list1", "");
        } else {
            p->putUtfString("list0", "");
            p->putUtfString("list1", "9,Lu,6,x,boss,100,3,5000,1");
        }
    });
    CityBattle* b = open(20);
    enterBossBattle(1);
    EXPECT_EQ(b->unitArrays.size(), 2u);
    track(moveTrack("a", "17"), "war_boss.details");
    track(moveTrack("b", "16"), "war_boss.details");
    driver.advance(0.6);  // "a" is playing, "b" waits
    EXPECT_EQ(b->actorText->getString(), "a");
    EXPECT_FALSE(b->isReady);

    enterBossBattle(2);
    EXPECT_TRUE(b->trackQueue.empty());
    EXPECT_TRUE(b->isReady);
    ASSERT_EQ(b->unitArrays.size(), 1u);
    EXPECT_NE(b->getUnitByIdNCountry(9, 6), nullptr);
    EXPECT_EQ(b->getUnitByIdNCountry(1, 1), nullptr);
    EXPECT_EQ(b->countryStats.size(), 1u);
    EXPECT_EQ(b->countryStats.at(6)[1], 5000);
    EXPECT_EQ(b->mapNode->getChildrenCount(), 5u);  // four map pieces and the new unit
    // The old track's remaining steps never come back; the player plays the new units' tracks.
    track("boss,1,1,9,6,,,,,,,,,,,101,", "war_boss.details");
    const auto seen = watch(1.6);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "boss");
}

TEST_F(LiveBattleTest, WorldBossStatusOpensTheLobbyTheRoomOrSendsThePlayerAway) {
    struct Case {
        int inTeam;
        int isFighting;
        int tag;             // the screen opened, 0 for none
        const char* popup;   // key of the pop-up, nullptr for none
        const char* message = nullptr;  // the reply's "message", shown as it is in a self-closing pop-up
    } cases[] = {
        {0, 0, kBossFightTag, nullptr},
        {0, 1, kBossFightTag, nullptr},
        {1, 0, kBossFightTeamTag, "boss_in_fighting"},
        {1, 1, kBossFightTeamTag, nullptr},
        {2, 0, 0, "quit_other_fight_team"},
        {2, 1, 0, "quit_other_fight_team"},
        {3, 0, 0, nullptr},
        {kAbsent, 1, kBossFightTag, nullptr},  // read as 0
        {0, 0, 0, nullptr, "活动未开启"},
        {1, 0, 0, nullptr, "活动未开启"},
        {1, 1, kBossFightTeamTag, nullptr, ""},  // an empty message is none
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inTeam) + "/" + std::to_string(c.isFighting));
        g_currentSelectedCity.setId(kCity);
        answerStatus(c.inTeam, c.isFighting, c.message);
        CityBattle* b = open(20);
        answered("bossfight.status", ++sent);
        // False in every case: the slot still holds the battle's handler, unless the screen it
        // opened has asked for something of its own.
        eng::Node* opened = c.tag ? scene()->getChildByTag(c.tag) : nullptr;
        EXPECT_TRUE(pendingTarget() == b || (opened && pendingTarget() == opened));
        for (int tag : {kBossFightTag, kBossFightTeamTag}) {
            eng::Node* screen = scene()->getChildByTag(tag);
            EXPECT_EQ(screen != nullptr, tag == c.tag) << tag;
            if (screen) EXPECT_EQ(screen->getLocalZOrder(), 107);
        }
        const bool refused = c.message && *c.message;
        EXPECT_EQ(lastPopupText(), refused ? c.message : c.popup ? g_getText(c.popup) : "");
        if (c.popup) EXPECT_FALSE(popups().back()->isAutoClose);
        if (refused) EXPECT_TRUE(popups().back()->isAutoClose);
        if (c.inTeam == 2) {
            closePopup();
            auto* city = dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag));
            ASSERT_NE(city, nullptr);
            EXPECT_EQ(city->getOpenBuilding(), CityBattle::kMilitaryOffice);
            EXPECT_EQ(g_currentSelectedCity.id(), CityBattle::kWorldBossCity);
        } else {
            EXPECT_EQ(battle(), b);
        }
    }
}

TEST_F(LiveBattleTest, ReturnButtonLeadsToTheWorldMapOrTheWorldBossCity) {
    struct Case {
        int type;
        int tag;
        int selected;
    } cases[] = {{10, kWorldMapTag, kCity}, {20, kInnerCityTag, CityBattle::kWorldBossCity}};
    answer("city.sw_list_battle", [](sfs::SFSObjectPtr& p) { p->putInt("lines", 0); });
    answerStatus(3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_currentSelectedCity.setId(kCity);
        CityBattle* b = open(c.type);
        // The world-boss status takes its waiting overlay away.
        ASSERT_TRUE(pumpUntil([&] { return !scene()->getChildByTag(kWaitingLayerTag); }));
        driver.frame();
        ASSERT_TRUE(driver.tap(b->returnItem));
        driver.advanceFrames(2);
        ASSERT_NE(scene()->getChildByTag(c.tag), nullptr) << driver.sceneTree();
        EXPECT_EQ(g_currentSelectedCity.id(), c.selected);
        if (c.type == 20)
            EXPECT_EQ(dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag))->getOpenBuilding(), 4);
    }
}

TEST_F(LiveBattleTest, LeavingTellsTheServerForItsOwnCityAndChangesNothingElse) {
    struct Case {
        int type;
        const char* quit;
    } cases[] = {{10, "city.quit_battle"}, {20, "bossfight.quit_battle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_currentSelectedCity.setId(kCity);
        open(c.type);
        driver.frame();
        // The player has looked at another city meanwhile; a logout-like scene follows.
        g_currentSelectedCity.setId(kCity + 1);
        MyListener::getInstance()->clearReplyHandler();
        eng::Scene* next = eng::Scene::create();
        driver.runScene(next);
        driver.frame();
        EXPECT_EQ(battle(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return requests(c.quit).size() == 1; }));
        if (c.type == 10) EXPECT_EQ(requests(c.quit)[0]->getInt("city_id"), kCity);
        EXPECT_EQ(scene(), next);  // not redirected
        EXPECT_EQ(g_currentSelectedCity.id(), kCity + 1);
        EXPECT_EQ(pendingTarget(), nullptr);  // sent without a handler
        EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    }
}

TEST_F(LiveBattleTest, LeavingWithTheConnectionDownSendsNothing) {
    for (int type : {10, 20}) {
        SCOPED_TRACE(type);
        g_currentSelectedCity.setId(kCity);
        open(type);
        driver.frame();
        MyListener::getInstance()->disconnect();
        ASSERT_TRUE(pumpUntil([] { return !MyListener::getInstance()->getServer()->isConnected(); }));
        eng::Scene* next = eng::Scene::create();
        driver.runScene(next);
        driver.frame();
        EXPECT_EQ(battle(), nullptr);
        EXPECT_EQ(scene(), next);
        EXPECT_EQ(g_currentSelectedCity.id(), kCity);
        EXPECT_TRUE(requests("city.quit_battle").empty());
        EXPECT_TRUE(requests("bossfight.quit_battle").empty());
        MyListener::getInstance()->resetForTests();
        connect();
    }
}

TEST_F(LiveBattleTest, TracksThatPlayNothingStillLetTheRestAndTheEndPlay) {
    open(10);
    loadUnits();
    track("");                             // empty
    track("ghost,1,1,8,1,,,,,,,,,,,17,");  // an actor that is not on the grid
    track("x");                            // one field only
    track(moveTrack("after", "17"));
    warEnd(kCity, 6);
    const auto seen = watch(3.5);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, "after");
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(lastPopupText(), g_formatString(g_getText("war_end_info"), {g_codeText(g_countryStrMap, 6)}));
}

TEST_F(LiveBattleTest, UnitListsWithShortOrMissingRecords) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int count;  // "lines"
        size_t units;
        std::vector<std::pair<std::string, std::string>> strays = {};  // keys beside "list<n>"
    } cases[] = {
        {"a short record is skipped", {"1,Liu,1,x,me,16,1,100,10!2,Cao,3!3,Sun,3,x,them,19,2,50,5"}, 1, 2},
        {"empty and missing lines", {"", "1,Liu,1,x,me,16,1,100,10"}, 4, 1},
        {"more lines than the reply holds", {"1,Liu,1,x,me,16,1,100,10"}, 2000000000, 1},
        {"no lines", {"1,Liu,1,x,me,16,1,100,10"}, 0, 0},
        {"a negative count", {"1,Liu,1,x,me,16,1,100,10"}, -5, 0},
        {"stray keys beside a huge count", {"1,Liu,1,x,me,16,1,100,10"}, 2147483647, 1,
         {{"list_x", "2,Cao,3,x,them,19,2,50,5"}, {"list01", "2,Cao,3,x,them,19,2,50,5"}, {"listing", ""},
          {"list-1", "2,Cao,3,x,them,19,2,50,5"}, {"list99999999999", "2,Cao,3,x,them,19,2,50,5"}}},
        {"lines read in order past a gap", {"1,Liu,1,x,me,16,1,100,10", "", "2,Cao,3,x,them,19,2,50,5"}, 3, 2},
        // The grid holds cells 0 to 624.
        {"cells off the grid", {"1,Liu,1,x,me,625,1,100,10!2,Cao,3,x,them,-1,2,50,5!3,Sun,3,x,them,624,2,50,5"
                                "!4,Ma,3,x,them,2147483647,2,50,5"}, 1, 1},
    };
    CityBattle* b = open(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sfs::SFSObjectPtr list = unitList(c.lines, c.count);
        for (const auto& [key, text] : c.strays) list->putUtfString(key, text);
        push("city.sw_list_battle", list);
        EXPECT_TRUE(b->isLoaded);
        size_t n = 0;
        for (auto& [cell, stack] : b->unitArrays) n += stack.size();
        EXPECT_EQ(n, c.units);
    }
    // A refusal shows the server's text and keeps the battle.
    push("city.sw_list_battle", unitList({kUnits}));
    b->addActionToQueue("queued");
    auto refusal = sfs::SFSObject::newInstance();
    refusal->putUtfString("message", "the war is over");
    push("city.sw_list_battle", refusal);
    EXPECT_EQ(lastPopupText(), "the war is over");
    EXPECT_EQ(b->unitArrays.size(), 2u);
    EXPECT_EQ(b->trackQueue.size(), 1u);
    b->trackQueue.clear();
    // Another reply is not a unit list: nothing changes.
    eng::VariantMap other{{"cmd", eng::Variant("city.sw_info")}, {"params", eng::Variant(eng::VariantMap{})}};
    b->addActionToQueue("kept");
    EXPECT_FALSE(b->heroListServerCallback(&other));
    EXPECT_FALSE(b->heroListServerCallback(nullptr));
    EXPECT_EQ(b->trackQueue.size(), 1u);
}

}  // namespace
