// The reply dispatcher: the login sequence, the commands handled in place, war news, chat queues
// and malformed replies, all arriving over the loopback connection.
#include <climits>

#include "ConnectionFixture.h"
#include "PlayerState.h"
#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "city/InnerCity2.h"
#include "core/PlayerRecords.h"
#include "core/SafeFormat.h"
#include "login/CreateRole.h"
#include "manor/ManorLayer2.h"
#include "messaging/ChatTab.h"
#include "ui/TopLayer.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace conntest {
namespace {

// Goes through a VariantMap, so a key listed twice keeps its last value, and the wire types are
// whatever addMapToISFSObject picks. Tests that need one exact or deliberately wrong wire type put
// it into an SFSObject by hand instead.
sfs::SFSObjectPtr obj(std::initializer_list<std::pair<const char*, Variant>> entries) {
    VariantMap m;
    for (const auto& e : entries) m[e.first] = e.second;
    auto o = sfs::SFSObject::newInstance();
    QuaymarkServer::addMapToISFSObject(&m, o);
    return o;
}

// Each test starts with an open, logged-in connection but without a player: UserInfo's id stays 0
// until login() pushes a game_user.info reply. Tests that only need the connection, such as the
// chat ones, leave login() out.
class DispatcherTest : public ConnectionTest {
public:
    // The table of in-place commands reaches these from its lambdas.
    using ConnectionTest::driver;
    using ConnectionTest::plainPopup;
    using ConnectionTest::scene;

    void SetUp() override {
        ConnectionTest::SetUp();
        connectAndLogin();
    }
    // Logs in with a player state and lets the scene change land.
    void login(const sfs::SFSObjectPtr& state = playerState()) {
        push("game_user.info", state);
        driver->frame();
    }
    void run(eng::Scene* s) { driver->runScene(s); }
    // Returns the newest line of the recent chat queue, whatever kind it is, or an empty text when
    // there is none. The chat limit test relies on this to wait for an ordinary public line.
    std::string lastSystemText() const {
        const auto& q = MyListener::getInstance()->recentChatQueue;
        return q.empty() ? "" : eng::vString(q.back(), "message");
    }
    CityPtr city(int id) const { return DataCacheManager::getInstance()->getCityByPoint(id); }
    // A screen waiting for an answer to something else.
    Probe* pendingProbe() {
        // Takes over the listener's single reply slot. A test then proves that a reply was handled
        // in place by finding p->got empty, or that a request left the slot alone by finding the
        // handler's target still equal to p.
        probe_.reset(Probe::make("unrelated"));
        MyListener::getInstance()->setReplyHandler(probe_.get(), reply_selector(Probe::onReply));
        return probe_.get();
    }
    // Owns the probe after pendingProbe() has returned its raw pointer. The next call to
    // pendingProbe() replaces it, so a pointer from an earlier call must not be used after that.
    eng::RefPtr<Probe> probe_;
};

TEST_F(DispatcherTest, FirstLoginFillsProfileAndCacheAndOpensTheLoadingScene) {
    login();
    UserInfo* u = UserInfo::getInstance();
    EXPECT_EQ(u->id, 4242);
    EXPECT_EQ(u->name, "Zhao");
    EXPECT_EQ(u->gold, 4096);
    EXPECT_EQ(u->army_group_name, "Tigers");
    EXPECT_EQ(u->army_job, 1);
    EXPECT_EQ(u->transportS, 12);
    EXPECT_EQ(u->fresh_code, "ABCD");
    EXPECT_EQ(u->country, "Shu");
    EXPECT_TRUE(u->hasNewMail);
    ASSERT_TRUE(u->kmzs);
    EXPECT_EQ(u->kmzs->prop_id, 50);
    EXPECT_EQ(u->lastWorldChatTime, 1700000000 - 10);
    // The report carries the balance as text: the gold of 4096 checked above comes out as "4096".
    EXPECT_EQ(u->roleReport("1").at("balance"), "4096");

    DataCacheManager* cache = DataCacheManager::getInstance();
    EXPECT_EQ(cache->heroList.size(), 2u);
    EXPECT_EQ(cache->manorList.size(), 1u);
    EXPECT_EQ(cache->userPropertyList.size(), 2u);
    EXPECT_EQ(cache->equipmentProductList.size(), 1u);
    ASSERT_TRUE(city(3011));
    EXPECT_EQ(city(3011)->traffic, 9800);

    // The loading layer is what a login leads to while isLoaded_global_bool has not been set; the
    // next test sets the flag and gets the world map from the same reply.
    EXPECT_TRUE(scene()->getChildByTag(kLoadingLayerTag));
    // The timer's target is the UserInfo object and not a scene, so it goes on ticking when scenes
    // are replaced.
    EXPECT_TRUE(eng::Scheduler::getInstance()->isScheduled(schedule_selector(UserInfo::globalSchedule), u));
}

TEST_F(DispatcherTest, LaterLoginCrossFadesToTheWorldMapAndKeepsOneTimer) {
    login();
    UserInfo* u = UserInfo::getInstance();
    driver->advance(3.0);
    // Kept to show at the end that the second login carries on with the count and does not start
    // it again.
    int ticks = u->tickCount;
    EXPECT_GE(ticks, 2);

    // Set by hand to stand for a finished loading screen, which this test does not run through.
    // The login reply below is the same as the first one; only this flag changes where it leads.
    isLoaded_global_bool = true;
    login();
    // Right after the login the running scene is the fade itself, so the map's layers can be
    // looked up only once the transition has ended. Advancing 0.6 s gets past it.
    EXPECT_TRUE(dynamic_cast<eng::TransitionFade*>(scene()));
    driver->advance(0.6);
    ASSERT_TRUE(dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)));
    EXPECT_TRUE(scene()->getChildByTag(kTopMenuTag));
    EXPECT_TRUE(scene()->getChildByTag(kTopLayerTag));
    // The same list again replaces the records instead of doubling them.
    EXPECT_EQ(DataCacheManager::getInstance()->heroList.size(), 2u);

    // Two seconds give one or two ticks, depending on where in a second the count starts. A second
    // timer left over from the repeated login would give about four and break the upper bound.
    int before = u->tickCount;
    driver->advance(2.0);
    EXPECT_GE(u->tickCount - before, 1);
    EXPECT_LE(u->tickCount - before, 2);  // one timer, not two
    EXPECT_GT(u->tickCount, ticks);
}

// Covers two jobs of the global timer: removing a waiting overlay that has stood for more than 20
// s, and sending game_user.res_sync on every 60th tick without taking the reply slot from the
// screen that is waiting.
TEST_F(DispatcherTest, TimerSweepsAStaleOverlayAndSyncsWithoutTouchingTheSlot) {
    login();
    run(eng::Scene::create());
    Probe* p = pendingProbe();
    UserInfo* u = UserInfo::getInstance();
    // The clock is set before the overlay goes up, so the overlay's age counts from 5000. The ages
    // tested below are then 5020 - 5000 = 20, which is still allowed, and 21, which is not.
    g_serverTime_sec = 5000;
    MyListener::getInstance()->addWaitingLayer();
    // Runs frames until the server clock reaches the given second. The frames themselves move the
    // clock, so this ends only while the global timer started by login() is running.
    auto tickTo = [&](int second) {
        while (g_serverTime_sec < second) driver->frame();
    };
    tickTo(5020);
    EXPECT_TRUE(hasWaitingLayer());  // exactly 20 s keeps it
    tickTo(5021);
    EXPECT_FALSE(hasWaitingLayer());

    // Forgets earlier requests, so that a res_sync found below must have been sent from here on.
    // The loop then runs up to the next tick count divisible by 60.
    server->clearReceived();
    while (u->tickCount % 60 != 0) driver->frame();
    // The request travels over the real loopback connection, so the server may see it a little
    // after the client's frame; hence the wait instead of a direct check.
    ASSERT_TRUE(server->waitUntil([&] { return !received("game_user.res_sync").empty(); }));
    EXPECT_EQ(MyListener::getInstance()->getReplyHandler().getTarget(), p);
}

// A missing key does not mean the same for every field: without the army keys the player has no
// army (0 and an empty name), while a missing experience leaves the held value.
TEST_F(DispatcherTest, OptionalKeysOfTheProfile) {
    UserInfo* u = UserInfo::getInstance();
    // Both values are preset so that clearing and keeping can be told apart: unread_mail 0 has to
    // turn the flag off, and the missing experience has to leave 900 standing.
    u->hasNewMail = true;
    u->experience = 900;
    auto state = playerState();
    for (const char* k : {"army_group_id", "army_group_name", "army_job", "experience", "fresh_code"})
        state->removeElement(k);
    state->putInt("unread_mail", 0);
    login(state);
    EXPECT_EQ(u->army_group_id, 0);
    EXPECT_EQ(u->army_group_name, "");
    EXPECT_EQ(u->army_job, 0);
    EXPECT_EQ(u->experience, 900);
    EXPECT_FALSE(u->hasNewMail);
}

TEST_F(DispatcherTest, VersionReport) {
    // A login sends game_user.client_info only when the stored version differs from the current
    // one. An unset key counts as 1.0, so a fresh install at that version reports nothing.
    struct Case {
        const char* name;
        const char* stored;  // nullptr: unset
        bool sent;
    } cases[] = {{"unset key, version 1.0", nullptr, false}, {"same version", "1.0", false}, {"older", "0.9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* store = eng::UserDefault::getInstance();
        // The store outlives a round, so the unset case has to delete the key actively; a value
        // left from before would turn it into one of the other cases.
        if (c.stored) store->setStringForKey("client_info_ver", c.stored);
        else store->deleteValueForKey("client_info_ver");
        server->clearReceived();
        // A new probe is needed each round because a report that is sent empties the reply slot.
        // An untouched slot is therefore a second proof that nothing went out.
        Probe* p = pendingProbe();
        login();
        settle();
        // The report may still be on its way to the server when the client has settled.
        if (c.sent) {
            ASSERT_TRUE(server->waitUntil([&] { return !received("game_user.client_info").empty(); }));
        }
        auto calls = received("game_user.client_info");
        ASSERT_EQ(calls.size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            EXPECT_EQ(MyListener::getInstance()->getReplyHandler().getTarget(), p);
            continue;
        }
        EXPECT_EQ(calls[0].params->getUtfString("zfchannel"), g_getText("zfchannel"));
        EXPECT_EQ(calls[0].params->getUtfString("plat"), g_getText("version") + " 2");
        EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
        // Until the server answers, the stored version stays.
        EXPECT_EQ(store->getStringForKey("client_info_ver"), "0.9");
        // Only this answer writes the new version to the store. If the answer is lost, the old
        // version stays and the next login reports again.
        push("game_user.client_info", obj({}));
        EXPECT_EQ(store->getStringForKey("client_info_ver"), g_getText("version"));
    }
}

TEST_F(DispatcherTest, ChannelSwitchGoesIntoTheVersionReport) {
    auto* store = eng::UserDefault::getInstance();
    // An old version forces the report to be sent; without it there would be no request in which
    // to look for the channel.
    store->setStringForKey("client_info_ver", "0.1");
    // A stored channel_switch takes the place of the zfchannel text that the report carries
    // otherwise, as the version test above shows.
    store->setStringForKey("channel_switch", "1210101");
    login();
    settle();
    ASSERT_TRUE(server->waitUntil([&] { return !received("game_user.client_info").empty(); }));
    auto calls = received("game_user.client_info");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].params->getUtfString("zfchannel"), "1210101");
}

// One row of the command table. before builds the screen the command needs and check looks at the
// effect; both may be null. params is a function, so the reply is built only when its row runs.
struct InPlaceCase {
    const char* cmd;
    std::function<void(DispatcherTest&)> before;
    std::function<sfs::SFSObjectPtr()> params;
    std::function<void(DispatcherTest&)> check;
};

// Rows run in order within one login and share UserInfo, the cache and the chat queues, so a new
// row must not count on values that an earlier one has changed. A row without a check still proves
// that neither the pending handler nor the overlay was touched.
TEST_F(DispatcherTest, EveryInPlaceCommandHasItsEffectAndNeverReachesThePendingHandler) {
    auto self = [](DispatcherTest& t) -> DispatcherTest& { return t; };
    // Gives null when the current scene holds no battle, which is why some rows assert the result
    // before using it.
    auto battleOf = [self](DispatcherTest& t) {
        return dynamic_cast<CityBattle*>(self(t).scene()->getChildByTag(kCityBattleTag));
    };
    const InPlaceCase cases[] = {
        {"join_zone", nullptr, [] { return obj({{"server_warning", "bye soon"}}); },
         [](DispatcherTest&) { EXPECT_EQ(gServerKickReason, "bye soon"); }},
        {"game_user.country_list", nullptr, [] { return obj({{"countries", "1,2,3"}}); },
         [self](DispatcherTest& t) {
             // The new scene arrives with the next frame; before that, the search below would
             // still go through the old one.
             self(t).driver->frame();
             CreateRole* role = nullptr;
             for (auto* c : self(t).scene()->getChildren())
                 if ((role = dynamic_cast<CreateRole*>(c))) break;
             // An ASSERT inside a lambda leaves only that lambda: the row fails, but the loop goes
             // on with the next command.
             ASSERT_TRUE(role);
             EXPECT_EQ(eng::vString(role->countryListParams, "countries"), "1,2,3");
         }},
        {"game_user.client_info", nullptr, [] { return obj({}); },
         [](DispatcherTest&) {
             EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("client_info_ver"), g_getText("version"));
         }},
        {"war.warn", nullptr, [] { return obj({{"city_id", 3012}, {"time", "20:00"}}); },
         [self](DispatcherTest& t) {
             EXPECT_EQ(self(t).lastSystemText(),
                       g_formatString(g_getText("war_warn"), {self(t).city(3012)->name, "20:00"}));
         }},
        {"game_user.output", nullptr, [] { return obj({{"x", 1}}); }, nullptr},
        {"country.country_info", nullptr, [] { return obj({{"x", 1}}); }, nullptr},
        {"game_user.check_exist", nullptr, [] { return obj({{"x", 1}}); }, nullptr},
        {"vice_war.end", [self](DispatcherTest& t) { self(t).run(CityBattle::createScene(20)); },
         [] { return obj({{"rst_str", "boss down"}}); },
         [battleOf](DispatcherTest& t) {
             ASSERT_TRUE(battleOf(t));
             EXPECT_TRUE(battleOf(t)->isEnded);
             EXPECT_EQ(battleOf(t)->endText, "boss down");
         }},
        {"war.details", [self](DispatcherTest& t) { self(t).run(CityBattle::createScene(10)); },
         [] { return obj({{"track", "t1"}}); },
         [battleOf](DispatcherTest& t) { EXPECT_EQ(battleOf(t)->trackQueue.back(), "t1"); }},
        {"war_boss.details", [self](DispatcherTest& t) { self(t).run(CityBattle::createScene(20)); },
         [] { return obj({{"track", "b1"}}); },
         [battleOf](DispatcherTest& t) { EXPECT_EQ(battleOf(t)->trackQueue.back(), "b1"); }},
        {"city.sw_list_battle",
         [self, battleOf](DispatcherTest& t) {
             self(t).run(CityBattle::createScene(10));
             // A leftover action, there to show that a full unit list makes queued actions
             // obsolete: the queue must be empty afterwards, and unit 7 of country 1 must come
             // from the list.
             battleOf(t)->addActionToQueue("old");
         },
         [] { return obj({{"lines", 1}, {"list0", "7,Liu,1,x,me,16,1,100,10"}}); },
         [battleOf](DispatcherTest& t) {
             EXPECT_TRUE(battleOf(t)->trackQueue.empty());
             EXPECT_NE(battleOf(t)->getUnitByIdNCountry(7, 1), nullptr);
         }},
        {"game_user.res_sync", nullptr,
         [] { return obj({{"food", 10}, {"wood", 20}, {"iron", 30}, {"copper", 40}, {"gold", 50}, {"soul", 60}}); },
         [](DispatcherTest&) {
             UserInfo* u = UserInfo::getInstance();
             EXPECT_EQ(u->food, 10);
             EXPECT_EQ(u->copper, 40);
             EXPECT_EQ(u->gold, 50);
             EXPECT_EQ(u->silver, 5000);  // absent: unchanged
             EXPECT_EQ(u->soul, 60);
         }},
        {"user_swordman.physical_sync", nullptr,
         [] {
             // One hero the player has and one that is not in the cache. The unknown id 99999 must
             // be passed over without spoiling the update of hero 100.
             return obj({{"physicalArray", VariantList{Variant(VariantMap{{"id", 100}, {"physical", 555}}),
                                                       Variant(VariantMap{{"id", 99999}, {"physical", 1}})}}});
         },
         [](DispatcherTest&) { EXPECT_EQ(DataCacheManager::getInstance()->getHeroById(100)->physical, 555); }},
        {"activity.if_remain_activity", [self](DispatcherTest& t) { self(t).run(WorldMap2::createScene(0)); },
         [] { return obj({}); },
         [self](DispatcherTest& t) {
             auto* menu = dynamic_cast<TopMenu*>(self(t).scene()->getChildByTag(kTopMenuTag));
             ASSERT_TRUE(menu);
             EXPECT_TRUE(menu->hasGlow(2002));
             EXPECT_TRUE(UserInfo::getInstance()->hasNewActivity);
         }},
        {"country.msg", nullptr,
         [] { return obj({{"fix_type", 2}, {"fix_user", 1}, {"fix_city", 3011}, {"fix_value", 500}, {"values", "fixed"}}); },
         [self](DispatcherTest& t) {
             // The repair is added and then capped: 9800 + 500 = 10300, which becomes 10000.
             // fix_user is 1, so it is somebody else's repair and counts here; the player's own is
             // tested further down.
             EXPECT_EQ(self(t).city(3011)->traffic, 10000);
             EXPECT_EQ(self(t).lastSystemText(), "fixed");
         }},
        {"army_group.create_feedback", nullptr, [] { return obj({{"id", 31}, {"army_group_name", "Wolves"}}); },
         [self](DispatcherTest& t) {
             UserInfo* u = UserInfo::getInstance();
             EXPECT_EQ(u->army_group_id, 31);
             EXPECT_EQ(u->army_group_name, "Wolves");
             EXPECT_EQ(u->army_job, 2);
             EXPECT_EQ(self(t).lastSystemText(), g_formatString(g_getText("sys_army_accept"), {"Wolves"}));
         }},
        {"system.info", nullptr, [] { return obj({{"info", "UNKNOWN_KIND"}}); }, nullptr},
        {"system.auto_build",
         [self](DispatcherTest& t) {
             // Starting from 0, the 7 expected below can only come from the experi of this push.
             UserInfo::getInstance()->experience = 0;
             self(t).run(ManorLayer2::scene(500, false));
         },
         [] { return obj({{"manor_id", 500}, {"count", 2}, {"experi", 7}}); },
         [](DispatcherTest&) {
             // The shown manor applies the push itself (its experience); the cached count stays.
             EXPECT_EQ(UserInfo::getInstance()->experience, 7);
             EXPECT_EQ(DataCacheManager::getInstance()->getManorById(500)->queue, 0);
         }},
        {"top_message", nullptr, [] { return obj({{"pop_mes", 1}, {"message", "notice!"}}); },
         [self](DispatcherTest& t) {
             // pop_mes decides the way a notice is shown: with 1 it opens a box that stays until
             // answered, and without it the text joins the lamp queue, as the next test shows.
             PopBox* box = self(t).plainPopup();
             ASSERT_TRUE(box);
             EXPECT_EQ(box->label->getString(), "notice!");
             EXPECT_FALSE(box->isAutoClose);
         }},
        {"person_message", nullptr, [] { return obj({{"type", 2}, {"message", "c-line"}, {"nick_name", "Ma"}}); },
         [](DispatcherTest&) {
             const auto& q = MyListener::getInstance()->countryChatQueue;
             ASSERT_EQ(q.size(), 1u);
             EXPECT_EQ(eng::vString(q.back(), "message"), "c-line");
         }},
        {"city.action", [self](DispatcherTest& t) { self(t).run(CityOutLayer::scene()); },
         [] { return obj({{"type", "add"}, {"value", "100,Hero,3,0,Ann,10,1,500,1"}}); },
         [self](DispatcherTest& t) {
             // In the record "100,Hero,3,0,Ann,10,1,500,1" the first field is the unit's id, 100,
             // and the sixth its cell, 10.
             auto* out = dynamic_cast<CityOutLayer*>(self(t).scene()->getChildByTag(kCityOutTag));
             ASSERT_NE(out->getUnitById(100), nullptr);
             EXPECT_EQ(out->getUnitById(100)->cell, 10);
         }},
    };
    login();
    driver->frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        // An empty scene drops the previous row's screen, so a command cannot pass by finding a
        // layer it did not set up itself.
        run(eng::Scene::create());
        if (c.before) c.before(*this);
        // Must come after before(): a screen that is just opening may send requests of its own and
        // claim the reply slot or the overlay, which would blur the checks below.
        Probe* p = pendingProbe();
        MyListener::getInstance()->addWaitingLayer();
        push(c.cmd, c.params());
        EXPECT_TRUE(p->got.empty());
        EXPECT_TRUE(hasWaitingLayer());  // in-place commands leave the overlay alone
        if (c.check) c.check(*this);
    }
}

// The same commands when the layer they act on is not on screen. Each must fall back to the cached
// data or do nothing; several pushes have no check of their own and pass by not crashing.
TEST_F(DispatcherTest, InPlaceCommandsWithoutTheirScreen) {
    login();
    run(eng::Scene::create());
    UserInfo* u = UserInfo::getInstance();
    u->hasNewActivity = false;
    push("activity.if_remain_activity", obj({}));
    EXPECT_TRUE(u->hasNewActivity);

    push("system.auto_build", obj({{"manor_id", 500}, {"count", 2}}));
    // With no manor shown, the count goes into the cached record: 0 + 2 = 2. Adding INT_MAX to
    // that 2 further down would overflow an int, so the sum has to be limited before it is stored.
    EXPECT_EQ(DataCacheManager::getInstance()->getManorById(500)->queue, 2);
    push("system.auto_build", obj({{"manor_id", 98765}, {"count", 2}}));  // no such manor
    push("system.auto_build", obj({{"manor_id", 500}, {"count", INT_MAX}}));  // the queue stops at the end
    EXPECT_EQ(DataCacheManager::getInstance()->getManorById(500)->queue, INT_MAX);

    for (const char* cmd : {"vice_war.end", "war.details", "city.sw_list_battle", "city.action"})
        push(cmd, obj({{"track", "x"}}));

    push("top_message", obj({{"message", "broadcast"}, {"type", 20}}));
    ASSERT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
    EXPECT_EQ(eng::vString(MyListener::getInstance()->lampQueue.back(), "message"), "broadcast");
    EXPECT_FALSE(plainPopup());

    // A message without a type is taken as a system line, type 99, and goes to the recent queue.
    push("person_message", obj({{"message", "sys text"}}));
    EXPECT_EQ(lastSystemText(), "sys text");
    EXPECT_EQ(eng::vInt(MyListener::getInstance()->recentChatQueue.back(), "type"), 99);

    // A notice sent by the player's own repair changes nothing but is still shown.
    push("country.msg", obj({{"fix_type", 1}, {"fix_user", 4242}, {"fix_city", 3011}, {"fix_value", 50}, {"values", "own"}}));
    EXPECT_EQ(city(3011)->defence, 0);
    EXPECT_EQ(lastSystemText(), "own");
    push("country.msg", obj({{"fix_type", 3}, {"fix_user", 1}, {"fix_city", 3011}, {"fix_value", 20000}, {"values", "safe"}}));
    // fix_type picks the value that is repaired: 1 is defence, 2 traffic, 3 safe. The 20000 sent
    // here is far over the limit and ends at 10000.
    EXPECT_EQ(city(3011)->safe, 10000);
    push("country.msg", obj({{"fix_type", 1}, {"fix_user", 1}, {"fix_city", 99999}, {"fix_value", 5}, {"values", "nowhere"}}));
    // A city missing from the cache skips the repair but not the text.
    EXPECT_EQ(lastSystemText(), "nowhere");
}

TEST_F(DispatcherTest, WarStartWithTheWorldMapBurnsTheCity) {
    login();
    run(WorldMap2::createScene(0));
    push("war.start", obj({{"city_id", 3011}}));
    auto* map = dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag));
    EXPECT_TRUE(map->isBurning(3011));
    EXPECT_EQ(city(3011)->war_flag, 1);
    EXPECT_EQ(lastSystemText(), g_formatString(g_getText("war_start"), {city(3011)->name}));
    // Setting fire on the map and the chat line are enough here; the question whether to go to the
    // battle is for a player who is inside the attacked city.
    EXPECT_TRUE(popups().empty());
}

TEST_F(DispatcherTest, WarStartInTheSelectedCityAsksOnceThenOpensTheBattle) {
    login();
    // The selection has to be 3011 before the layers are built and the push arrives, since
    // war.start asks its question only for the selected city.
    g_currentSelectedCity.setId(3011);
    eng::Scene* s = InnerCity2::scene(0);
    s->addChild(ManorLayer2::create(0, false), 0, kManorTag);
    s->addChild(CityOutLayer::create(), 0, kCityOutTag);
    run(s);
    driver->frame();
    // The city outside asks for its units behind the waiting overlay; this server never answers.
    MyListener::getInstance()->removeWaitingLayer();
    push("war.start", obj({{"city_id", 3011}}));
    auto boxes = popups();
    // Inner city, manor and city outside are all in the scene, yet there must be one box and not
    // one for each layer.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("war_start_tip"));
    EXPECT_FALSE(boxes[0]->isAutoClose);
    driver->frame();
    // The tap answers the box. The frame before it lets the box settle in the scene, and the one
    // after it brings in the battle scene.
    driver->tapAt(eng::Vec2(320, 568));
    driver->frame();
    auto* battle = dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag));
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->battleType, 10);
}

TEST_F(DispatcherTest, WarNewsForOtherOrUnknownCities) {
    login();
    g_currentSelectedCity.setId(3012);
    run(InnerCity2::scene(0));
    push("war.start", obj({{"city_id", 3011}}));  // not the selected city
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(city(3011)->war_flag, 1);
    // A reference and not a copy, so the size read after the pushes is the current one.
    auto& recent = MyListener::getInstance()->recentChatQueue;
    size_t lines = recent.size();
    for (const char* cmd : {"war.start", "war.end", "war.warn"}) push(cmd, obj({{"city_id", 99999}, {"country_id", 1}}));
    // The queue holds at most 4 lines, hence the min. With one line before, there must still be
    // one after three pushes about a city that does not exist.
    EXPECT_EQ(recent.size(), std::min<size_t>(lines, 4));
    EXPECT_TRUE(popups().empty());
}

TEST_F(DispatcherTest, WarEndSendsFightingHeroesBackAndEndsTheBattle) {
    // Starts without heroes and then puts in three of its own, each differing in status or city: 1
    // fights (40) in 3011, 2 fights in 3012, and 3 is in 3011 with status 30.
    auto state = playerState(0);
    state->putText("heros", heroRecord(1, 40, 3011, 5) + "!" + heroRecord(2, 40, 3012, 5) + "!" +
                                heroRecord(3, 30, 3011, 5));
    login(state);
    run(WorldMap2::createScene(0));
    auto* map = dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag));
    ASSERT_NE(map, nullptr);
    // The reference keeps the old sprite alive. Without it, a new sprite could be given the freed
    // address and the pointer comparison below would pass by accident.
    eng::RefPtr<eng::Node> picture(map->getCitySprite(3011));
    ASSERT_TRUE(picture);
    // The winner already owned the city: the fire goes, the picture stays.
    push("war.end", obj({{"city_id", 3011}, {"country_id", 3}}));
    EXPECT_FALSE(map->isBurning(3011));
    EXPECT_EQ(map->getCitySprite(3011), picture.get());
    auto* cache = DataCacheManager::getInstance();
    // Both conditions are needed for a return to 20: hero 1 has status 40 and is in 3011. Hero 2
    // fights elsewhere and hero 3 does not fight, so they keep 40 and 30.
    EXPECT_EQ(cache->getHeroById(1)->status, 20);
    EXPECT_EQ(cache->getHeroById(2)->status, 40);
    EXPECT_EQ(cache->getHeroById(3)->status, 30);
    EXPECT_EQ(lastSystemText(), g_formatString(g_getText("war_end"), {city(3011)->name}));

    // createScene takes no city, so the selection is what ties this battle to 3012 and lets
    // war.end find it. This time the winner is a new owner, so the city's country changes as well.
    g_currentSelectedCity.setId(3012);
    run(CityBattle::createScene(10));
    push("war.end", obj({{"city_id", 3012}, {"country_id", 5}}));
    auto* battle = dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag));
    EXPECT_TRUE(battle->isEnded);
    EXPECT_EQ(battle->winnerCountry, 5);
    EXPECT_EQ(city(3012)->owner_country, 5);
    EXPECT_EQ(cache->getHeroById(2)->status, 20);
}

TEST_F(DispatcherTest, ChatQueuesKeepTheirLimits) {
    int bot = server->addBot("talker", {sfs::SFSUserVariable::newString("nick_name", "T")}, {kWorldRoom});
    MyListener* l = MyListener::getInstance();
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(server->sayPublic(bot, kWorldRoom, "line " + std::to_string(i)));
    ASSERT_TRUE(pumpUntil([&] { return !l->recentChatQueue.empty() && lastSystemText() == "line 21"; }));
    // The oldest lines go first: of 21, the world queue keeps 2 to 21 and the recent queue 18 to
    // 21.
    ASSERT_EQ(l->worldChatQueue.size(), 20u);
    EXPECT_EQ(eng::vString(l->worldChatQueue.front(), "message"), "line 2");
    ASSERT_EQ(l->recentChatQueue.size(), 4u);
    EXPECT_EQ(eng::vString(l->recentChatQueue.front(), "message"), "line 18");
    for (int i = 0; i < 30; ++i) addLampMessage4Show(VariantMap{{"message", "b"}});
    EXPECT_EQ(l->lampQueue.size(), 30u);  // broadcasts wait, however many
}

TEST_F(DispatcherTest, ChatLinesReachTheOpenChatWindowAndTheOverlay) {
    eng::Scene* s = WorldMap2::createScene(0);
    // The chat window picks its first tab from this stored index, so it has to be written before
    // the window opens.
    eng::UserDefault::getInstance()->setIntegerForKey("chat_tab_idx", 2);
    ChatTab* chat = ChatTab::create("", -1);
    s->addChild(chat, 107, kChatTabTag);
    run(s);
    driver->frame();  // the first tab opens on the frame after entering
    ASSERT_EQ(chat->currentTab, 2);
    auto* top = dynamic_cast<TopLayer*>(scene()->getChildByTag(kTopLayerTag));
    ASSERT_TRUE(top);
    // Opening the screen may already have refreshed the chat, so only the difference from here on
    // is counted.
    const int refreshes = top->chatRefreshes;
    int bot = server->addBot("talker", {}, {kWorldRoom, kCountryRoom});
    ASSERT_TRUE(server->sayPublic(bot, kWorldRoom, "w"));
    ASSERT_TRUE(server->sayPublic(bot, kCountryRoom, "c"));
    settle();
    // Tab 2 lists the country line alone, while the overlay is refreshed for both lines, hence the
    // 2 below.
    ASSERT_EQ(chat->lineList->getItemsCount(), 1);
    auto* text = dynamic_cast<eng::ui::Text*>(chat->lineList->getItem(0)->findDescendantByName("txtMessage"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "c");
    EXPECT_EQ(top->chatRefreshes - refreshes, 2);
    // Cache clearing empties the broadcasts; the chat history stays for the process.
    addLampMessage4Show(VariantMap{{"message", "b"}});
    DataCacheManager::getInstance()->clearAllCache();
    EXPECT_TRUE(MyListener::getInstance()->lampQueue.empty());
    EXPECT_EQ(MyListener::getInstance()->worldChatQueue.size(), 1u);
}

TEST_F(DispatcherTest, MalformedPlayerStatesLoseNothingHeld) {
    login();
    UserInfo* u = UserInfo::getInstance();
    DataCacheManager* cache = DataCacheManager::getInstance();
    ASSERT_EQ(cache->heroList.size(), 2u);

    // Missing keys, wrong types and short records.
    auto bad = sfs::SFSObject::newInstance();
    bad->putInt("id", 4242);
    bad->putUtfString("gold", "lots");             // text where a number belongs: the variant rule, 0
    bad->putSFSObject("food", sfs::SFSObject::newInstance());  // a map where a number belongs: kept
    bad->putSFSArray("name", sfs::SFSArray::newInstance());    // a list where a text belongs: kept
    bad->putInt("heros", 17);                       // not a record text: kept
    bad->putUtfString("manors", "1,2!garbage");     // no readable record: the held list stays
    bad->putUtfString("kmzs", "1$2");               // short boost: the old one stays
    push("game_user.info", bad);
    driver->frame();
    EXPECT_EQ(u->gold, 0);
    EXPECT_EQ(u->food, 1000);
    EXPECT_EQ(u->name, "Zhao");
    // silver was not in the reply at all, and a missing number keeps the held value just like an
    // unusable one.
    EXPECT_EQ(u->silver, 5000);
    EXPECT_EQ(cache->heroList.size(), 2u);
    EXPECT_EQ(cache->userPropertyList.size(), 2u);
    EXPECT_EQ(cache->manorList.size(), 1u);
    ASSERT_TRUE(u->kmzs);
    EXPECT_EQ(u->kmzs->prop_id, 50);

    // No player id: no player state at all.
    auto noId = playerState();
    noId->removeElement("id");
    // A gold of 1 would give away even a partly applied state, since the broken reply above left
    // it at 0.
    noId->putInt("gold", 1);
    // Clears away the loading layer of the first login, so that its absence below shows this reply
    // opened nothing.
    run(eng::Scene::create());
    push("game_user.info", noId);
    driver->frame();
    EXPECT_EQ(u->gold, 0);
    EXPECT_FALSE(scene()->getChildByTag(kLoadingLayerTag));
}

TEST_F(DispatcherTest, ARepeatedStateKeepsEachListWhoseTextHoldsNoReadableRecord) {
    login();  // 2 heroes, 1 manor, 2 stacks, 1 piece
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The order heroes, manors, stacks, pieces is also that of playerState's arguments, so a call
    // and its expected sizes can be read side by side.
    auto sizes = [&] {
        return std::vector<size_t>{cache->heroList.size(), cache->manorList.size(), cache->userPropertyList.size(),
                                   cache->equipmentProductList.size()};
    };
    const std::vector<size_t> held{2, 1, 2, 1};
    ASSERT_EQ(sizes(), held);
    for (const char* key : {"heros", "manors", "user_pro", "equipment_product"}) {
        // Text without separators, a record with too few fields, and separators with nothing
        // between them: each is not empty and yet yields no record, which must not be mistaken for
        // an empty list.
        for (const char* garbage : {"x", "1,2!garbage", "!!", "$$$"}) {
            SCOPED_TRACE(std::string(key) + " = " + garbage);
            // A fresh state each round means that only one list is damaged; the other three are
            // sent whole and replaced by equal ones.
            auto state = playerState();
            state->putUtfString(key, garbage);
            login(state);
            EXPECT_EQ(sizes(), held);
            EXPECT_TRUE(cache->getHeroById(101));
            EXPECT_TRUE(cache->getManorById(500));
        }
    }
    // Readable texts replace the lists, an empty one empties its list.
    login(playerState(1, 2, 3, 0));
    EXPECT_EQ(sizes(), (std::vector<size_t>{1, 2, 3, 0}));
    EXPECT_TRUE(cache->getHeroById(100));
    // Hero 101 is gone because a readable list replaces the held one and is not merged into it.
    EXPECT_FALSE(cache->getHeroById(101));
}

TEST_F(DispatcherTest, RepliesWithoutCommandOrParams) {
    Probe* p = pendingProbe();
    // Built by hand, since these messages must lack the "c" (command) or "p" (parameters) key that
    // a proper reply carries.
    auto noParams = sfs::SFSObject::newInstance();
    noParams->putUtfString("c", "some.reply");
    ASSERT_TRUE(server->sendMessage(userId, 1, sfs::action::CALL_EXTENSION, noParams));
    auto noCmd = sfs::SFSObject::newInstance();
    noCmd->putSFSObject("p", sfs::SFSObject::newInstance());
    ASSERT_TRUE(server->sendMessage(userId, 1, sfs::action::CALL_EXTENSION, noCmd));
    auto infoNoParams = sfs::SFSObject::newInstance();
    infoNoParams->putUtfString("c", "game_user.info");
    ASSERT_TRUE(server->sendMessage(userId, 1, sfs::action::CALL_EXTENSION, infoNoParams));
    settle();
    // Of three messages only the first reaches the handler. The one without a command is dropped,
    // and game_user.info is handled in place even when it has no parameters, leaving the player's
    // id at 0.
    ASSERT_EQ(p->got.size(), 1u);
    EXPECT_EQ(eng::vString(p->got[0], "cmd"), "some.reply");
    // A handler gets an empty map when the parameters are missing, so it can look up keys without
    // checking first.
    EXPECT_TRUE(eng::vMap(p->got[0], "params").empty());
    EXPECT_EQ(UserInfo::getInstance()->id, 0);
}

TEST_F(DispatcherTest, GarbageFromTheServerEndsInTheReconnectOffer) {
    login();
    // The length is given because the text contains a zero byte, where a plain C string would end:
    // 3 bytes plus the 7 letters make 10.
    ASSERT_TRUE(server->sendRaw(userId, std::string("\x80\x00\x05garbage", 10)));
    ASSERT_TRUE(pumpUntil([&] { return !popups().empty(); }));
    EXPECT_EQ(popups()[0]->label->getString(), g_getText("sfs_kick"));
    // Losing the connection takes nothing from the profile or the cache, so the player's data is
    // still there behind the box.
    EXPECT_EQ(UserInfo::getInstance()->id, 4242);
    EXPECT_EQ(DataCacheManager::getInstance()->heroList.size(), 2u);
}

} // namespace
} // namespace conntest
