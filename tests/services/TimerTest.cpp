// The one-second timer on the virtual clock, with its requests read off a loopback game server
// over real TCP, and the two sync replies it asks for.
#include "tests/connection/ConnectionFixture.h"

#include <climits>

#include "core/Hero.h"
#include "platform/engine/Scheduler.h"

namespace svctest {
namespace {

using conntest::Probe;
using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
namespace ts = sfs::testserver;

// Plays seconds of game time against a logged-in connection and checks what the timer sends and
// how sync replies change the player. startTimer hangs UserInfo::globalSchedule on the scheduler,
// driver->advance runs the ticks, and calls() reads the requests at the server and then empties
// its record, so each check covers just what came since the last. Reply tests go the other way, by
// a server push or by calling the refresh methods with hand-made maps. The UserInfo singleton, the
// hero cache and g_serverTime_sec are shared by the timer, the replies and the tests.
class TimerTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        connectAndLogin();
        // Two frames a second keep long runs of ticks quick; the timer is on whole seconds anyway.
        eng::Director::getInstance()->setAnimationInterval(0.5);
        // Cleared after the login, so that its requests are not counted as the timer's.
        server->clearReceived();
        // The connect's overlay stays until a scene change; these tests start without one.
        MyListener::getInstance()->removeWaitingLayer();
    }

    // The target is the UserInfo singleton and not a node, so the timer does not depend on a
    // scene. Tests call this after setting the clock, counter or heroes they need.
    void startTimer() {
        eng::Scheduler::getInstance()->schedule(schedule_selector(UserInfo::globalSchedule), UserInfo::getInstance(),
                                                1.0f, false);
    }

    // Appends straight to the cache; the order of these calls is the order of ids in the stamina
    // request.
    void addHero(int id, int physical) {
        auto hero = std::make_shared<Hero>();
        hero->id = id;
        hero->physical = physical;
        DataCacheManager::getInstance()->heroList.push_back(hero);
    }

    // The extension commands the server has received so far, in arrival order, once count of
    // them have arrived (count 0: after a short settle).
    std::vector<ts::ExtensionCall> calls(size_t count) {
        // Rebuilds the list from the server's full record on each call and clears nothing, so it
        // can be polled while waiting. Traffic other than extension calls is skipped. A call's
        // params may be null, which callers have to check.
        auto collect = [this] {
            std::vector<ts::ExtensionCall> out;
            for (const auto& r : server->received()) {
                if (r.controller != 1 || r.action != sfs::action::CALL_EXTENSION || !r.params) continue;
                ts::ExtensionCall c;
                c.cmd = r.params->getUtfString("c");
                c.params = r.params->getSFSObject("p");
                out.push_back(c);
            }
            return out;
        };
        if (count == 0) {
            // Nothing expected: give a stray request the time to show up.
            VariantMap p;
            // The marker travels on the same connection behind whatever the timer has sent, and
            // TCP keeps the order. Once it is the last command received, earlier requests have
            // arrived too, so an empty result really means nothing was sent.
            MyListener::getInstance()->sendExtensionMessage("probe.marker", &p, false);
            server->waitUntil([&] { return !collect().empty() && collect().back().cmd == "probe.marker"; });
            auto out = collect();
            // Takes the marker itself off, leaving the timer's own requests.
            out.pop_back();
            server->clearReceived();
            return out;
        }
        // Waits for at least count commands, and extras already there are returned as well. If too
        // few arrive, the shorter list makes the caller's comparison fail.
        server->waitUntil([&] { return collect().size() >= count; });
        auto out = collect();
        server->clearReceived();
        return out;
    }
    static std::vector<std::string> names(const std::vector<ts::ExtensionCall>& calls) {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.cmd);
        return out;
    }
};

TEST_F(TimerTest, TickOrderAt60And300) {
    addHero(11, 999);
    addHero(12, 1000);
    addHero(13, 5);
    g_serverTime_sec = 5000;
    startTimer();

    // 59 ticks move the clock from 5000 to 5059 and stay one short of the first resource sync at
    // tick 60.
    driver->advance(59);
    EXPECT_TRUE(calls(0).empty());
    EXPECT_EQ(5059, g_serverTime_sec);
    driver->advance(1);
    EXPECT_EQ((std::vector<std::string>{"game_user.res_sync"}), names(calls(1)));

    // This ends at tick 299, having passed 120, 180 and 240, hence three syncs.
    driver->advance(239);
    EXPECT_EQ(3u, calls(3).size());  // three more resource syncs, nothing of the 300th yet
    driver->advance(1);
    auto at300 = calls(3);
    // An assertion and not an expectation, because the lines below index into the list. At tick
    // 300 both periods fall due, and the resource sync goes first.
    ASSERT_EQ((std::vector<std::string>{"game_user.res_sync", "user_swordman.physical_sync", "task.if_has_task_award"}),
              names(at300));
    // Missing params and an empty object both count as a request without arguments.
    EXPECT_EQ(0u, at300[0].params ? at300[0].params->size() : 0u);
    ASSERT_TRUE(at300[1].params);
    // Heroes at 999 or less, in cache order; 1000 is left out.
    EXPECT_EQ("11,13", at300[1].params->getUtfString("ids"));
    EXPECT_EQ(1u, at300[1].params->size());
    EXPECT_EQ(0u, at300[2].params ? at300[2].params->size() : 0u);
    EXPECT_EQ(5300, g_serverTime_sec);
    EXPECT_EQ(300, UserInfo::getInstance()->tickCount);
}

// Heroes at 1000 and 4000 are above the 999 limit, so 300 ticks give five resource syncs and the
// task question but no stamina sync.
TEST_F(TimerTest, NoStaminaSyncWithoutATiredHeroAndNoTaskQuestionOnceKnown) {
    addHero(21, 1000);
    addHero(22, 4000);
    startTimer();
    driver->advance(300);
    EXPECT_EQ((std::vector<std::string>{"game_user.res_sync", "game_user.res_sync", "game_user.res_sync",
                                        "game_user.res_sync", "game_user.res_sync", "task.if_has_task_award"}),
              names(calls(6)));

    // From here the task question must stop, while the new hero at 0 brings the stamina sync in:
    // again six commands, with a different last one.
    UserInfo::getInstance()->taskAwardKnown = true;
    addHero(23, 0);
    driver->advance(300);
    auto later = names(calls(6));
    EXPECT_EQ((std::vector<std::string>{"game_user.res_sync", "game_user.res_sync", "game_user.res_sync",
                                        "game_user.res_sync", "game_user.res_sync", "user_swordman.physical_sync"}),
              later);
    // The task question would follow the stamina sync, so six matching names alone could miss it.
    // This checks that no seventh command came.
    EXPECT_TRUE(calls(0).empty());
}

// Starting the counter at 50 makes the tenth tick number 60, so the first sync comes after ten
// seconds and not sixty.
TEST_F(TimerTest, PeriodsRunOnTheProcesssCounterNotFromTheLogin) {
    UserInfo::getInstance()->tickCount = 50;
    startTimer();
    driver->advance(9);
    EXPECT_TRUE(calls(0).empty());
    driver->advance(1);
    EXPECT_EQ((std::vector<std::string>{"game_user.res_sync"}), names(calls(1)));
}

TEST_F(TimerTest, OverlaySweepIsStrictlyAfterTwentySeconds) {
    // Set before the overlay is made, since the overlay takes its creation time from this clock.
    g_serverTime_sec = 1000;
    MyListener::getInstance()->addWaitingLayer();
    auto* overlay = dynamic_cast<WaitingLayer*>(scene()->getChildByTag(kWaitingLayerTag));
    ASSERT_NE(nullptr, overlay);
    EXPECT_EQ(1000, overlay->createdAt);
    startTimer();
    // At 1020 the overlay is exactly 20 seconds old and stays; at 1021 its age is 21 and it goes.
    driver->advance(20);
    EXPECT_EQ(1020, g_serverTime_sec);
    EXPECT_TRUE(hasWaitingLayer());
    driver->advance(1);
    EXPECT_EQ(1021, g_serverTime_sec);
    EXPECT_FALSE(hasWaitingLayer());
}

// The hero at 10 makes the stamina sync fire too, so the run covers all three requests: five
// resource syncs, one stamina sync and one task question make seven. The waiting screen must still
// be the reply target afterwards.
TEST_F(TimerTest, SyncsNeverTouchThePendingSlotOrShowTheOverlay) {
    addHero(31, 10);
    Probe* screen = Probe::make("hero.list");
    scene()->addChild(screen);
    MyListener::getInstance()->setReplyHandler(screen, reply_selector(Probe::onReply));
    startTimer();
    driver->advance(300);
    EXPECT_EQ(7u, calls(7).size());
    EXPECT_EQ(screen, MyListener::getInstance()->getReplyHandler().getTarget());
    EXPECT_FALSE(hasWaitingLayer());
}

TEST_F(TimerTest, TimerRunsWhateverSceneShows) {
    startTimer();
    // Replaces the scene after the timer has started; the sync at tick 60 must still come.
    driver->runScene(eng::Scene::create());
    driver->advance(60);
    EXPECT_EQ((std::vector<std::string>{"game_user.res_sync"}), names(calls(1)));
}

// ---- the sync replies ----

TEST_F(TimerTest, ResourceSyncFromTheServer) {
    UserInfo* u = UserInfo::getInstance();
    u->food = 1;
    u->wood = 2;
    u->iron = 3;
    u->copper = 4;
    u->silver = 5;
    u->gold = 6;
    u->soul = 7;
    auto p = sfs::SFSObject::newInstance();
    p->putInt("time", 777);
    p->putInt("food", 100);
    p->putInt("wood", 200);
    p->putInt("iron", 300);
    p->putInt("copper", 400);
    p->putInt("silver", 500);
    p->putInt("soul", 9);
    ASSERT_TRUE(server->push(userId, "game_user.res_sync", p));
    // The new server time is the sign that the pushed reply has been handled, so the totals are
    // read after it.
    ASSERT_TRUE(pumpUntil([] { return g_serverTime_sec == 777; }));
    EXPECT_EQ(100, u->food);
    EXPECT_EQ(200, u->wood);
    EXPECT_EQ(300, u->iron);
    EXPECT_EQ(400, u->copper);
    EXPECT_EQ(500, u->silver);
    EXPECT_EQ(6, u->gold);  // no "gold": unchanged
    EXPECT_EQ(9, u->soul);
}

// The time is applied on its own, but food is the gate for the rest: without it, wood, gold and
// soul are ignored even when present. Past the gate, a missing key leaves its old value, so food
// 10 alone changes 1 to 10 and keeps wood at 2.
TEST_F(TimerTest, ResourceSyncWithMissingKeys) {
    struct Case {
        const char* name;
        VariantMap params;
        int time, food, wood, gold, soul;
    } cases[] = {
        {"empty", {}, 50, 1, 2, 6, 7},
        {"time only", {{"time", Variant(123)}}, 123, 1, 2, 6, 7},
        {"no food: nothing else applied",
         {{"wood", Variant(99)}, {"gold", Variant(99)}, {"soul", Variant(99)}}, 50, 1, 2, 6, 7},
        {"food without wood", {{"food", Variant(10)}}, 50, 10, 2, 6, 7},
        {"numbers as doubles and texts", {{"food", Variant(10.0)}, {"gold", Variant("60")}}, 50, 10, 2, 60, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo* u = UserInfo::getInstance();
        // Each case starts from the same values, so nothing carries over from the one before.
        g_serverTime_sec = 50;
        u->food = 1;
        u->wood = 2;
        u->gold = 6;
        u->soul = 7;
        // refreshResource takes a non-const pointer and the case is const, so it gets a copy.
        VariantMap params = c.params;
        u->refreshResource(&params);
        EXPECT_EQ(c.time, g_serverTime_sec);
        EXPECT_EQ(c.food, u->food);
        EXPECT_EQ(c.wood, u->wood);
        EXPECT_EQ(c.gold, u->gold);
        EXPECT_EQ(c.soul, u->soul);
    }
    // A null reply must simply be survived; there is no value to check.
    UserInfo::getInstance()->refreshResource(nullptr);
}

// Three million million is far outside a 32-bit int. The totals must end near the limit on the
// side of their sign, not wrap round to the other: food below -2000000000, gold above 2000000000.
TEST_F(TimerTest, ResourceSyncWithFarApartTotalsStaysInRange) {
    UserInfo* u = UserInfo::getInstance();
    u->food = 5;
    u->gold = -5;
    VariantMap params{{"food", Variant(-3e12)}, {"gold", Variant(3e12)}};
    u->refreshResource(&params);
    EXPECT_LT(u->food, -2000000000);
    EXPECT_GT(u->gold, 2000000000);
}

TEST_F(TimerTest, StaminaSyncAppliesKnownHeroesAndSkipsTheRest) {
    addHero(41, 100);
    addHero(42, 200);
    // One good entry among four that must be passed over: an unknown id, a text, an entry without
    // physical and one without id. A bad entry must not stop the list, and hero 42 keeps 200
    // because its entry has no new value.
    VariantMap params{{"physicalArray",
                       Variant(VariantList{Variant(VariantMap{{"id", Variant(41.0)}, {"physical", Variant(1000.0)}}),
                                           Variant(VariantMap{{"id", Variant(99)}, {"physical", Variant(5)}}),
                                           Variant("not a map"),
                                           Variant(VariantMap{{"id", Variant(42)}}),
                                           Variant(VariantMap{{"physical", Variant(7)}})})}};
    UserInfo::getInstance()->refreshHeroPhysical(&params);
    EXPECT_EQ(1000, DataCacheManager::getInstance()->getHeroById(41)->physical);
    EXPECT_EQ(200, DataCacheManager::getInstance()->getHeroById(42)->physical);
    // An unknown id must not create a hero.
    EXPECT_EQ(nullptr, DataCacheManager::getInstance()->getHeroById(99));

    // A missing list, a text in its place and a null reply all leave the cache as it was, so hero
    // 41 still has 1000.
    VariantMap noList;
    UserInfo::getInstance()->refreshHeroPhysical(&noList);
    VariantMap wrongKind{{"physicalArray", Variant("41,5")}};
    UserInfo::getInstance()->refreshHeroPhysical(&wrongKind);
    UserInfo::getInstance()->refreshHeroPhysical(nullptr);
    EXPECT_EQ(1000, DataCacheManager::getInstance()->getHeroById(41)->physical);
}

TEST_F(TimerTest, StaminaSyncFromTheServerReachesTheCache) {
    addHero(51, 3);
    auto entry = sfs::SFSObject::newInstance();
    entry->putInt("id", 51);
    entry->putInt("physical", 640);
    auto list = sfs::SFSArray::newInstance();
    list->addSFSObject(entry);
    auto p = sfs::SFSObject::newInstance();
    p->putSFSArray("physicalArray", list);
    ASSERT_TRUE(server->push(userId, "user_swordman.physical_sync", p));
    // The condition uses the hero without a null check, so it must be in the cache before pumping
    // starts.
    ASSERT_TRUE(pumpUntil([] { return DataCacheManager::getInstance()->getHeroById(51)->physical == 640; }));
}

} // namespace
} // namespace svctest
