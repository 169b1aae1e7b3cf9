// "system.info" pushes arriving over the loopback game server: one row per kind and per hero
// item, with what each does to the profile, the cache, the system line and the screens.
#include <climits>
#include <functional>

#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "core/PlayerRecords.h"
#include "core/SafeFormat.h"
#include "country/ArmyTab.h"
#include "hero/HeroInfoTab.h"
#include "tests/connection/ConnectionFixture.h"
#include "tests/connection/PlayerState.h"
#include "ui/TopLayer.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace conntest {
namespace {

sfs::SFSObjectPtr toObject(const VariantMap& m) {
    auto o = sfs::SFSObject::newInstance();
    VariantMap copy = m;
    QuaymarkServer::addMapToISFSObject(&copy, o);
    return o;
}

class ServerInfoTest : public ConnectionTest {
public:
    using ConnectionTest::driver;
    using ConnectionTest::scene;
    void SetUp() override {
        ConnectionTest::SetUp();
        connectAndLogin();
    }
    // A fresh player state on the world map (main menu and top overlay showing).
    void freshWorld() {
        isLoaded_global_bool = true;
        push("game_user.info", playerState());
        driver->advance(0.6);
        ASSERT_TRUE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)));
        MyListener::getInstance()->recentChatQueue.clear();
        UserInfo* u = UserInfo::getInstance();
        u->hasNewMail = u->hasTaskDone = u->taskAwardKnown = u->hasTeamInvite = false;
    }
    void info(const VariantMap& params) { push("system.info", toObject(params)); }
    std::string lastLine() const {
        const auto& q = MyListener::getInstance()->recentChatQueue;
        return q.empty() ? "" : eng::vString(q.back(), "message");
    }
    HeroPtr hero(int id) const { return DataCacheManager::getInstance()->getHeroById(id); }
    ManorPtr manor(int id) const { return DataCacheManager::getInstance()->getManorById(id); }
    // Waits until the server has seen n requests of that command (they travel on their own).
    bool sentTimes(const std::string& cmd, size_t n) {
        return server->waitUntil([&] { return received(cmd).size() >= n; }) && received(cmd).size() == n;
    }
    TopMenu* menu() const { return dynamic_cast<TopMenu*>(scene()->getChildByTag(kTopMenuTag)); }
    std::string text(const char* key) const { return g_getText(key); }
    int t0 = 0;
};

struct Row {
    const char* name;
    VariantMap params;
    std::function<void(ServerInfoTest&)> setup;
    std::function<void(ServerInfoTest&)> check;
};

TEST_F(ServerInfoTest, EachKindAndHeroItemChangesWhatItNames) {
    UserInfo* u = UserInfo::getInstance();
    const std::string heroRec = heroRecord(300, 10, 3011, 500);
    std::vector<Row> rows = {
        {"gainExp", {{"info", "hero_info"}, {"item", "gainExp"}, {"hero_id", 100}, {"experi", 40}},
         [](ServerInfoTest& t) { t.hero(100)->experience = 10; },
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->experience, 50); }},
        {"die", {{"info", "hero_info"}, {"item", "die"}, {"hero_id", 100}, {"delay", 60}}, nullptr,
         [](ServerInfoTest& t) {
             EXPECT_EQ(t.hero(100)->status, 50);
             EXPECT_EQ(t.hero(100)->soilder_num, 0);
             // Relives 60 s after the server time of the push (the clock may tick once meanwhile).
             EXPECT_GE(t.hero(100)->status_time - t.t0, 60);
             EXPECT_LE(t.hero(100)->status_time - t.t0, 61);
         }},
        {"change", {{"info", "hero_info"}, {"item", "change"}, {"hero_id", 101}, {"soilderNum", 77}, {"food", 9}},
         nullptr,
         [](ServerInfoTest& t) {
             EXPECT_EQ(t.hero(101)->soilder_num, 77);
             EXPECT_EQ(t.hero(101)->food, 9);
         }},
        {"to_battle keeps the mandate",
         {{"info", "hero_info"}, {"item", "to_battle"}, {"hero_id", 100}, {"target", 3012}, {"physical", 80},
          {"arriveTime", 1700000500}, {"food", 30}},
         [](ServerInfoTest& t) { t.hero(100)->mandated = true, t.hero(100)->mandate_end = 99; },
         [](ServerInfoTest& t) {
             HeroPtr h = t.hero(100);
             EXPECT_EQ(h->target_city, 3012);
             EXPECT_EQ(h->physical, 80);
             EXPECT_EQ(h->status_time, 1700000500);
             EXPECT_EQ(h->food, 30);
             EXPECT_EQ(h->status, 30);
             EXPECT_TRUE(h->mandated);
             EXPECT_EQ(h->mandate_end, 99);
         }},
        {"to_battle with remove_mandate (any value)",
         {{"info", "hero_info"}, {"item", "to_battle"}, {"hero_id", 100}, {"target", 3012}, {"physical", 80},
          {"arriveTime", 5}, {"food", 30}, {"remove_mandate", 0}},
         [](ServerInfoTest& t) { t.hero(100)->mandated = true, t.hero(100)->mandate_end = 99; },
         [](ServerInfoTest& t) {
             EXPECT_FALSE(t.hero(100)->mandated);
             EXPECT_EQ(t.hero(100)->mandate_end, 0);
         }},
        {"arrive_city",
         {{"info", "hero_info"}, {"item", "arrive_city"}, {"hero_id", 100}, {"physical", 70}, {"cityId", 3012},
          {"status", 20}},
         [](ServerInfoTest& t) { t.hero(100)->target_city = 3012, t.hero(100)->status_time = 8; },
         [](ServerInfoTest& t) {
             HeroPtr h = t.hero(100);
             EXPECT_EQ(h->target_city, 0);
             EXPECT_EQ(h->status_time, 0);
             EXPECT_EQ(h->physical, 70);
             EXPECT_EQ(h->city_id, 3012);
             EXPECT_EQ(h->status, 20);
         }},
        {"war_end", {{"info", "hero_info"}, {"item", "war_end"}, {"hero_id", 100}, {"status", 20}},
         [](ServerInfoTest& t) { t.hero(100)->status = 40; },
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->status, 20); }},
        {"war_start", {{"info", "hero_info"}, {"item", "war_start"}, {"hero_id", 100}, {"status", 40}}, nullptr,
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->status, 40); }},
        {"mandate_end", {{"info", "hero_info"}, {"item", "mandate_end"}, {"hero_id", 100}},
         [](ServerInfoTest& t) { t.hero(100)->mandated = true, t.hero(100)->mandate_end = 99; },
         [](ServerInfoTest& t) {
             EXPECT_FALSE(t.hero(100)->mandated);
             EXPECT_EQ(t.hero(100)->mandate_end, 99);
         }},
        {"relive", {{"info", "hero_info"}, {"item", "relive"}, {"hero_id", 100}},
         [](ServerInfoTest& t) { t.hero(100)->status = 50; },
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->status, 10); }},
        {"captured_release", {{"info", "hero_info"}, {"item", "captured_release"}, {"hero_id", 100}},
         [](ServerInfoTest& t) { t.hero(100)->recogn = 4; },
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->recogn, 0); }},
        {"captured closes the hero window",
         {{"info", "hero_info"}, {"item", "captured"}, {"hero_id", 101}},
         [](ServerInfoTest& t) { t.menu()->addChild(HeroInfoTab::create(101, 0, 1), 10, kHeroWindowTag); },
         [&](ServerInfoTest& t) {
             EXPECT_FALSE(t.hero(101));
             EXPECT_TRUE(t.hero(100));
             EXPECT_FALSE(t.menu()->getChildByTag(kHeroWindowTag));
             EXPECT_EQ(t.lastLine(), g_formatString(t.text("hero_captured_tip"), {"hero101"}));
         }},
        {"saved appends a hero the cache did not hold",
         {{"info", "hero_info"}, {"item", "saved"}, {"hero_id", 300}, {"hero", heroRec}}, nullptr,
         [](ServerInfoTest& t) {
             ASSERT_TRUE(t.hero(300));
             EXPECT_EQ(t.hero(300)->name, "hero300");
             EXPECT_EQ(DataCacheManager::getInstance()->heroList.size(), 3u);
         }},
        {"escape of a held hero replaces it instead of doubling it",
         {{"info", "hero_info"}, {"item", "escape"}, {"hero", heroRecord(100, 10, 3012, 5)}}, nullptr,
         [](ServerInfoTest& t) {
             EXPECT_EQ(DataCacheManager::getInstance()->heroList.size(), 2u);
             EXPECT_EQ(t.hero(100)->city_id, 3012);
         }},
        {"visited with a short record adds nothing",
         {{"info", "hero_info"}, {"item", "visited"}, {"hero", "1,2,3"}}, nullptr,
         [](ServerInfoTest&) { EXPECT_EQ(DataCacheManager::getInstance()->heroList.size(), 2u); }},
        {"USER_GAIN_EXPERI", {{"info", "USER_GAIN_EXPERI"}, {"experi", 25}}, nullptr,
         [&](ServerInfoTest&) { EXPECT_EQ(u->experience, 1525); }},
        {"ANDROID_PAY_SUCCE",
         {{"info", "ANDROID_PAY_SUCCE"}, {"gold_coin", 5000}, {"silver_coin", 4000}},
         [](ServerInfoTest&) { eng::UserDefault::getInstance()->setStringForKey("pay_info", "order-1"); },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->gold, 5000);
             EXPECT_EQ(u->silver, 4000);
             EXPECT_EQ(t.menu()->getResourceLabel(RES_GOLD), g_simplifyDigital(5000));
             EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("pay_info", "x"), "");
             EXPECT_EQ(t.lastLine(), t.text("pay_succ"));
         }},
        {"ANDROID_PAY_SUCCE without totals takes nothing away",
         {{"info", "ANDROID_PAY_SUCCE"}, {"silver_coin", 4000}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->gold, 4096);
             EXPECT_EQ(u->silver, 5000);
             EXPECT_EQ(t.lastLine(), "");
         }},
        {"ANDROID_PAY_SUCCE at the ends of the range",
         {{"info", "ANDROID_PAY_SUCCE"}, {"gold_coin", INT_MAX}, {"silver_coin", INT_MIN}},
         [&](ServerInfoTest&) { u->gold = -5; },
         [&](ServerInfoTest&) {
             EXPECT_EQ(u->gold, INT_MAX);
             EXPECT_EQ(u->silver, INT_MIN);
         }},
        {"ANDROID_PAY_FAIL", {{"info", "ANDROID_PAY_FAIL"}},
         [](ServerInfoTest&) { eng::UserDefault::getInstance()->setStringForKey("pay_info", "order-1"); },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("pay_info", "x"), "");
             EXPECT_EQ(u->gold, 4096);
             EXPECT_EQ(t.lastLine(), "");
         }},
        {"SETTING_RANK", {{"info", "SETTING_RANK"}, {"rank", 40}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->rank, 40);
             EXPECT_EQ(t.lastLine(), t.text("sys_rank_change"));
         }},
        {"CHANGE_COMMANDER_AG", {{"info", "CHANGE_COMMANDER_AG"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->army_job, 0);
             EXPECT_EQ(t.lastLine(), t.text("sys_army_lead"));
         }},
        {"FIRE_VIEC_COMMANDER_AG", {{"info", "FIRE_VIEC_COMMANDER_AG"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->army_job, 2);
             EXPECT_EQ(t.lastLine(), t.text("sys_vice_army_cancel"));
         }},
        {"SET_VICE_COMMANDER_AG", {{"info", "SET_VICE_COMMANDER_AG"}}, [&](ServerInfoTest&) { u->army_job = 2; },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->army_job, 1);
             EXPECT_EQ(t.lastLine(), t.text("sys_vice_army_lead"));
         }},
        {"DISMISS_AG closes the army-group window", {{"info", "DISMISS_AG"}},
         [](ServerInfoTest& t) { t.scene()->addChild(ArmyTab::create(), 107, kArmyTabTag); },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->army_job, -1);
             EXPECT_EQ(u->army_group_id, 0);
             EXPECT_EQ(u->army_group_name, "");
             EXPECT_EQ(t.lastLine(), t.text("sys_army_dismiss"));
             t.driver->advance(1.0);  // the closing slide
             EXPECT_FALSE(t.scene()->getChildByTag(kArmyTabTag));
         }},
        {"KICK_AWAY_AG closes the army-group window", {{"info", "KICK_AWAY_AG"}},
         [](ServerInfoTest& t) { t.scene()->addChild(ArmyTab::create(), 107, kArmyTabTag); },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->army_job, -1);
             EXPECT_EQ(u->army_group_id, 0);
             EXPECT_EQ(u->army_group_name, "");
             EXPECT_EQ(t.lastLine(), t.text("sys_kick_army"));
             t.driver->advance(1.0);
             EXPECT_FALSE(t.scene()->getChildByTag(kArmyTabTag));
         }},
        {"NEW_MAIL lights the mail button", {{"info", "NEW_MAIL"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_TRUE(u->hasNewMail);
             EXPECT_TRUE(t.menu()->hasGlow(2001));
         }},
        {"DISPATCH_FOOD", {{"info", "DISPATCH_FOOD"}, {"food_quality", 120}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->supply, 131);
             EXPECT_EQ(t.lastLine(), g_formatString(t.text("dispatch_food_hint"), {120}));
         }},
        {"DISPATCH_FOOD at the end of the range", {{"info", "DISPATCH_FOOD"}, {"food_quality", INT_MAX}}, nullptr,
         [&](ServerInfoTest&) { EXPECT_EQ(u->supply, INT_MAX); }},
        {"RECRUIT_REFRESH", {{"info", "RECRUIT_REFRESH"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->recru_times, 15);
             EXPECT_EQ(t.lastLine(), t.text("recruit_times_refresh"));
         }},
        {"HIGHER_POSITION adds", {{"info", "HIGHER_POSITION"}, {"new_position", 2}},
         [&](ServerInfoTest&) { u->offical_position = 3; },
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->offical_position, 5);
             EXPECT_EQ(t.lastLine(), t.text("offical_position_refresh"));
         }},
        {"HIGHER_POSITION at the end of the range", {{"info", "HIGHER_POSITION"}, {"new_position", INT_MIN}},
         [&](ServerInfoTest&) { u->offical_position = -3; },
         [&](ServerInfoTest&) { EXPECT_EQ(u->offical_position, INT_MIN); }},
        {"TASK_COMPLETED with the main menu", {{"info", "TASK_COMPLETED"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_TRUE(u->hasTaskDone);
             EXPECT_TRUE(u->taskAwardKnown);
             EXPECT_TRUE(t.menu()->hasGlow(2003));
         }},
        {"NEW_KING", {{"info", "NEW_KING"}}, nullptr, [&](ServerInfoTest&) { EXPECT_EQ(u->rank, 20); }},
        {"lb_disable", {{"info", "lb_disable"}, {"manor_id", 500}},
         [](ServerInfoTest& t) { t.manor(500)->prop = PropertyUsed::fromRecord("1$2$30$0$9"); },
         [](ServerInfoTest& t) {
             EXPECT_FALSE(t.manor(500)->prop);
             EXPECT_EQ(t.lastLine(), g_formatString(t.text("manor_lb_disabled"), {"M"}));
         }},
        {"lb_disable of an unknown manor", {{"info", "lb_disable"}, {"manor_id", 999}}, nullptr,
         [](ServerInfoTest& t) { EXPECT_EQ(t.lastLine(), ""); }},
        {"building_finish", {{"info", "building_finish"}, {"manor_id", 500}},
         [](ServerInfoTest& t) { t.manor(500)->queue = 2; },
         [](ServerInfoTest& t) { EXPECT_EQ(t.manor(500)->queue, 1); }},
        {"building_finish at 0 stays 0", {{"info", "building_finish"}, {"manor_id", 500}}, nullptr,
         [](ServerInfoTest& t) { EXPECT_EQ(t.manor(500)->queue, 0); }},
        {"ORGAN_INVITING with the main menu", {{"info", "ORGAN_INVITING"}, {"team", 7}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_TRUE(u->hasTeamInvite);
             EXPECT_TRUE(t.menu()->hasGlow(2007));
             EXPECT_TRUE(t.menu()->headBar->getChildByTag(2007)->isVisible());
             ASSERT_EQ(MyListener::getInstance()->inviteList.size(), 1u);
             EXPECT_EQ(eng::vInt(MyListener::getInstance()->inviteList.back(), "team"), 7);
         }},
        {"no info", {{"item", "die"}, {"hero_id", 100}, {"delay", 1}}, nullptr,
         [](ServerInfoTest& t) {
             EXPECT_EQ(t.hero(100)->status, 20);
             EXPECT_EQ(t.lastLine(), "");
         }},
        {"unknown kind", {{"info", "SOMETHING_NEW"}, {"rank", 1}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->rank, 3);
             EXPECT_EQ(t.lastLine(), "");
         }},
        {"hero item for a hero the cache lacks",
         {{"info", "hero_info"}, {"item", "die"}, {"hero_id", 999}, {"delay", 1}}, nullptr,
         [](ServerInfoTest& t) {
             EXPECT_EQ(t.hero(100)->status, 20);
             EXPECT_EQ(t.hero(101)->status, 20);
         }},
        {"hero item without its keys", {{"info", "hero_info"}, {"item", "change"}, {"hero_id", 100}}, nullptr,
         [](ServerInfoTest& t) { EXPECT_EQ(t.hero(100)->soilder_num, 1); }},
        {"kind without its key", {{"info", "SETTING_RANK"}}, nullptr,
         [&](ServerInfoTest& t) {
             EXPECT_EQ(u->rank, 3);
             EXPECT_EQ(t.lastLine(), "");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshWorld();
        if (row.setup) row.setup(*this);
        t0 = g_serverTime_sec;
        info(row.params);
        row.check(*this);
    }
}

TEST_F(ServerInfoTest, BoostEndsReleaseTheirBoostWithOneLine) {
    const std::vector<std::pair<const char*, std::shared_ptr<PropertyUsed> UserInfoFields::*>> rows = {
        {"wmfc_end", &UserInfoFields::kmzs}, {"wgfd_end", &UserInfoFields::xzfn}, {"nnyy_end", &UserInfoFields::cygj},
        {"dscj_end", &UserInfoFields::tjtz}, {"bdjg_end", &UserInfoFields::zbmm}};
    UserInfo* u = UserInfo::getInstance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        freshWorld();
        for (const auto& other : rows) u->*other.second = PropertyUsed::fromRecord("1$2$50$0$1700086400");
        info({{"info", row.first}});
        EXPECT_FALSE(u->*row.second);
        for (const auto& other : rows)
            if (other.second != row.second) {
                EXPECT_TRUE(u->*other.second);
            }
        EXPECT_EQ(lastLine(), text("kmzs_disabled"));
    }
}

TEST_F(ServerInfoTest, HeroPropEndEmptiesItsSlot) {
    freshWorld();
    auto* cache = DataCacheManager::getInstance();
    auto prop = std::make_shared<Property>();
    prop->id = 110;
    prop->name = "Drum";
    cache->propertyMap[110] = prop;
    HeroPtr h = hero(100);
    const int slot = Hero::slotForProp(110);
    h->propSlot(slot) = PropertyUsed::fromRecord("1$2$110$0$9");
    h->propSlot(Hero::slotForProp(100)) = PropertyUsed::fromRecord("1$2$100$0$9");

    info({{"info", "hero_addi"}, {"hero_id", 100}, {"pro_id", 110}});
    EXPECT_FALSE(h->propSlot(slot));
    EXPECT_TRUE(h->propSlot(Hero::slotForProp(100)));
    const std::string line = g_formatString(text("hero_addi_disabled"), {"hero100", "Drum"});
    EXPECT_EQ(lastLine(), line);

    // Already empty: the line comes again. Without "pro_id", or for an unknown prop: nothing.
    MyListener::getInstance()->recentChatQueue.clear();
    info({{"info", "hero_addi"}, {"hero_id", 100}, {"pro_id", 110}});
    EXPECT_EQ(lastLine(), line);
    MyListener::getInstance()->recentChatQueue.clear();
    info({{"info", "hero_addi"}, {"hero_id", 100}});
    info({{"info", "hero_addi"}, {"hero_id", 100}, {"pro_id", 4321}});
    info({{"info", "hero_addi"}, {"hero_id", 999}, {"pro_id", 110}});
    EXPECT_EQ(lastLine(), "");
    EXPECT_TRUE(h->propSlot(Hero::slotForProp(100)));
}

TEST_F(ServerInfoTest, FlagsOnlyWithoutTheMainMenu) {
    freshWorld();
    driver->runScene(CityBattle::createScene(10));
    UserInfo* u = UserInfo::getInstance();
    info({{"info", "TASK_COMPLETED"}});
    info({{"info", "NEW_MAIL"}});
    info({{"info", "ORGAN_INVITING"}});
    EXPECT_TRUE(u->hasTaskDone);
    EXPECT_FALSE(u->taskAwardKnown);  // the timer keeps asking until the menu lights the button
    EXPECT_TRUE(u->hasNewMail);
    EXPECT_TRUE(u->hasTeamInvite);
    EXPECT_EQ(MyListener::getInstance()->inviteList.size(), 1u);
}

TEST_F(ServerInfoTest, InvitationListKeepsTheLastTen) {
    freshWorld();
    for (int i = 1; i <= 11; ++i) info({{"info", "ORGAN_INVITING"}, {"team", i}});
    const auto& list = MyListener::getInstance()->inviteList;
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(eng::vInt(list.front(), "team"), 2);
    EXPECT_EQ(eng::vInt(list.back(), "team"), 11);
    DataCacheManager::getInstance()->clearAllCache();
    EXPECT_TRUE(list.empty());
}

TEST_F(ServerInfoTest, TeamLobbiesFollowTheirPushes) {
    freshWorld();
    auto* north = NorthFightTeam::create();
    auto* boss = BossFightTeam::create();
    scene()->addChild(north, 107, kNorthFightTeamTag);
    scene()->addChild(boss, 107, kBossFightTeamTag);

    // Each room asked for its team when it opened.
    info({{"info", "ORGAN_TEAM_CHANGED"}, {"war_type", 50}});
    EXPECT_TRUE(sentTimes("northfight.get_team_detials", 2));
    EXPECT_TRUE(hasWaitingLayer());
    EXPECT_EQ(MyListener::getInstance()->getReplyHandler().getTarget(), north);
    info({{"info", "ORGAN_TEAM_CHANGED"}, {"war_type", 100}});
    EXPECT_TRUE(sentTimes("bossfight.get_team_detials", 2));
    EXPECT_EQ(MyListener::getInstance()->getReplyHandler().getTarget(), boss);

    north->cooldown = 30;
    info({{"info", "ORGAN_CLEAR_TIME"}, {"war_type", 100}});
    EXPECT_EQ(north->cooldown, 30);
    info({{"info", "ORGAN_CLEAR_TIME"}, {"war_type", 50}});
    EXPECT_EQ(north->cooldown, 0);
    EXPECT_EQ(north->cooldownText->getString(), "");
    driver->advance(2.0);
    EXPECT_EQ(north->cooldown, 0);  // the timer is stopped

    info({{"info", "ORGAN_TEAM_WAR_BEGIN"}, {"war_type", 50}});
    EXPECT_TRUE(sentTimes("northfight.review_war", 1));
    info({{"info", "ORGAN_TEAM_WAR_BEGIN"}, {"war_type", 100}});
    EXPECT_TRUE(sentTimes("bossfight.enter_battle", 1));

    info({{"info", "ORGAN_TEAM_KICKED"}, {"war_type", 50}});
    EXPECT_FALSE(scene()->getChildByTag(kNorthFightTeamTag));
    ASSERT_TRUE(dynamic_cast<NorthFight*>(scene()->getChildByTag(kNorthFightTag)));
    EXPECT_EQ(scene()->getChildByTag(kNorthFightTag)->getLocalZOrder(), 107);
    info({{"info", "ORGAN_TEAM_KICKED"}, {"war_type", 100}});
    EXPECT_FALSE(scene()->getChildByTag(kBossFightTeamTag));
    EXPECT_TRUE(dynamic_cast<BossFight*>(scene()->getChildByTag(kBossFightTag)));

    // Without a lobby showing these do nothing.
    const size_t sent = server->received().size();
    info({{"info", "ORGAN_TEAM_CHANGED"}, {"war_type", 50}});
    info({{"info", "ORGAN_TEAM_KICKED"}, {"war_type", 100}});
    info({{"info", "ORGAN_TEAM_WAR_BEGIN"}, {"war_type", 50}});
    EXPECT_TRUE(sentTimes("northfight.get_team_detials", 2));
    EXPECT_TRUE(sentTimes("northfight.review_war", 1));
    EXPECT_GE(server->received().size(), sent);
}

TEST_F(ServerInfoTest, UpgradePushSetsTheExperienceTotal) {
    freshWorld();
    UserInfo* u = UserInfo::getInstance();
    const int before = u->getLevel();
    info({{"info", "USER_UPGRADE"}, {"experi", 90000}});
    EXPECT_EQ(u->experience, 90000);
    EXPECT_GE(u->getLevel(), before);
}

}  // namespace
}  // namespace conntest
