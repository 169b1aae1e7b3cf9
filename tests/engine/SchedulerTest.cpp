/*
 * Checks the order, timing and lifetime of scheduled callbacks on a virtual clock of 60 frames a
 * second. TimerNode callbacks append the node's name and the callback to the shared g_calls, so
 * one list shows both who ran and in what order; Pump does the same job with a counter for targets
 * that are not nodes. The fixture puts an empty scene on stage first, and nodes added to it get
 * their timers run as the driver steps frames. Several tests depend on who still holds a
 * reference, because the pool drops its own at the end of a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

std::vector<std::string> g_calls;

class TimerNode : public Node {
public:
    ENG_CREATE_FUNC(TimerNode)
    void tickA(float) { g_calls.push_back(name_ + ":A"); }
    void tickB(float) { g_calls.push_back(name_ + ":B"); }
    void once(float) { g_calls.push_back(name_ + ":once"); }
    void update(float) override { g_calls.push_back(name_ + ":update"); }
};

// A non-node target, like a process-wide listener object.
class Pump : public Ref {
public:
    // The autorelease leaves the new object with the pool, so a caller that needs it past the next
    // frame must take a RefPtr.
    static Pump* create() {
        auto* p = new Pump();
        p->autorelease();
        return p;
    }
    void tick(float) { ticks++; }
    int ticks = 0;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        scene = Scene::create();
        driver.runScene(scene);
    }
    TestDriver driver;
    // A plain pointer is enough here because the Director holds the running scene.
    Scene* scene = nullptr;
};

TEST_F(SchedulerTest, UpdatesThenTimersInCreationOrderAndNextFrameOneShot) {
    auto* a = TimerNode::create();
    a->setName("a");
    auto* b = TimerNode::create();
    b->setName("b");
    scene->addChild(a);
    scene->addChild(b);
    b->schedule(schedule_selector(TimerNode::tickA), 0.f);
    a->schedule(schedule_selector(TimerNode::tickA), 0.f);
    a->scheduleUpdate();
    a->scheduleOnce(schedule_selector(TimerNode::once), 0.f);
    driver.frame();
    // The update comes first although it was scheduled third. The timers follow in the order they
    // were scheduled, so b runs before a even though a was added to the scene first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:update", "b:A", "a:A", "a:once"}));
    g_calls.clear();
    driver.frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:update", "b:A", "a:A"}));
}

TEST_F(SchedulerTest, OneShotMadeDuringAStepRunsNextFrame) {
    auto* a = TimerNode::create();
    a->setName("a");
    scene->addChild(a);
    // Frame 1 runs the outer callback, which only arms the inner one. Frame 2 runs that, and frame
    // 3 shows it does not repeat. Running the new timer within the same step would let a callback
    // that re-arms itself loop without end.
    a->scheduleOnce([a](float) { a->scheduleOnce(schedule_selector(TimerNode::once), 0.f); }, 0.f, "arm");
    driver.frame();
    EXPECT_TRUE(g_calls.empty());
    driver.frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:once"}));
    driver.frame();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(SchedulerTest, IntervalAndDelayOnVirtualClock) {
    auto* a = TimerNode::create();
    a->setName("a");
    scene->addChild(a);
    a->schedule(schedule_selector(TimerNode::tickA), 1.0f);
    a->scheduleOnce(schedule_selector(TimerNode::once), 2.0f);
    driver.advanceFrames(59);
    EXPECT_TRUE(g_calls.empty());
    driver.frame(); // 60 frames: one second
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:A"}));
    driver.advance(1.0);
    // At two seconds both timers are due, and the repeating one was scheduled first, so it is
    // logged first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:A", "a:A", "a:once"}));
    driver.advance(3.0);
    // Five seconds have passed in all: 5 ticks and the single one-shot make 6.
    EXPECT_EQ(g_calls.size(), 6u); // three more ticks, the one-shot is gone
}

TEST_F(SchedulerTest, ScheduleAgainOnlyUpdatesTheInterval) {
    auto* p = Pump::create();
    // Holds the object once the pool has let go; otherwise it would be gone after the first frame.
    RefPtr<Pump> keep(p);
    auto* s = Scheduler::getInstance();
    s->schedule(schedule_selector(Pump::tick), p, 1.0f, false);
    driver.advance(0.5);
    s->schedule(schedule_selector(Pump::tick), p, 1.0f, false); // again: still one timer, time kept
    EXPECT_EQ(s->timerCount(), 1u);
    driver.advance(0.5);
    // The tick comes at 1.0 s, 0.5 s before and 0.5 s after the repeated call. Had that call
    // restarted the timer, the count would still be 0.
    EXPECT_EQ(p->ticks, 1);
    // The shorter interval replaces the old one on the same timer: 1.0 s now holds two ticks, and
    // 1 + 2 = 3.
    s->schedule(schedule_selector(Pump::tick), p, 0.5f, false);
    driver.advance(1.0);
    EXPECT_EQ(p->ticks, 3);
}

TEST_F(SchedulerTest, NonNodeTargetLosesItsTimersWhenDestroyed) {
    auto* s = Scheduler::getInstance();
    {
        RefPtr<Pump> p(Pump::create());
        s->schedule(schedule_selector(Pump::tick), p.get(), 0.f, false);
        driver.frame(); // drops the pool's reference
        EXPECT_EQ(p->ticks, 1);
        EXPECT_EQ(s->timerCount(), 1u);
    }
    // The block held the last reference. Pump has no parent to be removed from, so its destruction
    // alone must take the timer out of the scheduler.
    EXPECT_EQ(s->timerCount(), 0u);
    driver.advanceFrames(3); // nothing calls into the freed object (ASan would tell)
}

TEST_F(SchedulerTest, RemovalWithCleanupCancelsTimersAndDestroyCancelsToo) {
    auto* a = TimerNode::create();
    a->setName("a");
    auto* child = TimerNode::create();
    child->setName("c");
    a->addChild(child);
    scene->addChild(a);
    a->scheduleOnce(schedule_selector(TimerNode::once), 2.0f);
    child->schedule(schedule_selector(TimerNode::tickB), 0.5f);
    driver.advance(0.5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:B"}));
    // Only the parent is removed, yet the child's repeating timer has to stop as well, so the
    // cleanup must reach the whole subtree. The parent's one-shot was due at 2.0 s and must not
    // fire in the 3 s that follow.
    a->removeFromParent();
    driver.advance(3.0);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Scheduler::getInstance()->timerCount(), 0u);
}

TEST_F(SchedulerTest, RemovalWithoutCleanupPausesAndReAddResumes) {
    // This reference keeps the node alive while it has no parent; without it the removal would
    // destroy the node and its timer.
    RefPtr<TimerNode> a(TimerNode::create());
    a->setName("a");
    scene->addChild(a.get());
    a->schedule(schedule_selector(TimerNode::tickA), 0.f);
    driver.frame();
    a->removeFromParentAndCleanup(false);
    driver.advanceFrames(3);
    EXPECT_EQ(g_calls.size(), 1u); // paused while off stage
    scene->addChild(a.get());
    driver.frame();
    // The timer was kept, not scheduled again: one call before the removal, none in the 3 frames
    // away, one after the return.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(SchedulerTest, AllOfATargetsTimersGoAtOnceAndOthersStay) {
    auto* a = TimerNode::create();
    a->setName("a");
    auto* b = TimerNode::create();
    b->setName("b");
    scene->addChild(a);
    scene->addChild(b);
    // Interleaved, so the target's timers are not the last ones of the list.
    a->schedule(schedule_selector(TimerNode::tickA), 0.f);
    b->schedule(schedule_selector(TimerNode::tickA), 0.f);
    a->schedule(schedule_selector(TimerNode::tickB), 0.5f);
    a->scheduleOnce(schedule_selector(TimerNode::once), 1.f);
    b->schedule(schedule_selector(TimerNode::tickB), 0.f);
    a->unscheduleAllCallbacks();
    driver.advance(2.0);
    for (const std::string& call : g_calls) EXPECT_EQ(call.substr(0, 2), "b:") << call;
    // The loop above would pass on an empty list, so this makes sure that b's timers really ran.
    EXPECT_FALSE(g_calls.empty());
    EXPECT_FALSE(a->isScheduled(schedule_selector(TimerNode::tickA)));
}

TEST_F(SchedulerTest, TimerMayUnscheduleAndRemoveItsOwnNode) {
    auto* a = TimerNode::create();
    scene->addChild(a);
    int calls = 0;
    // The removal cancels the very timer that is running. It comes last in the callback, and the
    // count stays at 1 over three frames because nothing is left to fire.
    a->schedule([&](float) { calls++; a->removeFromParent(); }, 0.f, "self");
    driver.advanceFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST_F(SchedulerTest, MainThreadQueueTakesWorkFromOtherThreads) {
    int sum = 0;
    std::vector<std::thread> threads;
    for (int i = 1; i <= 4; ++i)
        threads.emplace_back([&sum, i] {
            // Each thread queues its own i 25 times. The queued functions change sum without a
            // lock, which works because they run on the main thread during a frame and not on the
            // thread that queued them.
            for (int k = 0; k < 25; ++k)
                Scheduler::getInstance()->performFunctionInMainThread([&sum, i] { sum += i; });
        });
    // Joining first guarantees that all 100 functions are queued before the frame; the sum is then
    // 25 * 10 = 250.
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum, 0); // nothing runs before the frame
    driver.frame();
    EXPECT_EQ(sum, 25 * (1 + 2 + 3 + 4));
}

} // namespace

namespace {

class SelfClosing : public Node {
public:
    ENG_CREATE_FUNC(SelfClosing)
    void close(float) {
        // With the scene as the only holder, this gives up the last outside reference. The
        // scheduler has to keep its target alive during the call, or the next line would write to
        // a freed object.
        removeFromParent();
        closed++; // still alive until the timer returns
    }
    int closed = 0;
};

TEST(SchedulerSelfRemoval, TimerMayRemoveItsOwnNodeAndGoOn) {
    TestDriver driver;
    driver.runScene(Scene::create());
    auto* n = SelfClosing::create();
    driver.scene()->addChild(n);
    // Watches the node without holding it, so the final check can tell that the node was freed and
    // not merely taken off the stage.
    WeakRef<SelfClosing> weak(n);
    n->scheduleOnce(schedule_selector(SelfClosing::close), 2.0f);
    driver.frame(); // the pool lets go: only the scene holds it
    driver.advance(2.0);
    EXPECT_TRUE(weak.expired());
}

} // namespace
