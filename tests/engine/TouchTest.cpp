/*
 * Sends simulated touches, key presses and gestures through TestDriver and checks which listeners
 * receive them, and in what order. In the earlier tests pad() builds a named node whose listener
 * appends "name:phase" strings to the shared g_seen log, and the tests compare that log with an
 * expected sequence. The fixture clears the log and runs a fresh scene before each test, so a test
 * adds its nodes to driver.scene() before it sends input. Later tests record results in Layer
 * subclasses or in local variables captured by the listener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

// Entries stand in delivery order. The log lives outside the nodes, so it can still be read after
// a pad has been destroyed.
std::vector<std::string> g_seen;

// A square that claims touches inside itself.
Node* pad(const std::string& name, Node* parent, bool swallow, int z = 0) {
    auto* n = Node::create();
    n->setName(name);
    n->setContentSize(Size(100, 100));
    parent->addChild(n, z);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // Returning false leaves the touch unclaimed, so this listener gets none of its later phases.
    // The lambda holds n as a raw pointer, which relies on the listener not being called once the
    // node is gone.
    l->onTouchBegan = [n, name](Touch* t, Event*) {
        if (!n->hitTest(t->getLocation())) return false;
        g_seen.push_back(name + ":began");
        return true;
    };
    // Moved, ended and cancelled do no hit test: they belong to a touch already claimed in
    // onTouchBegan, wherever the finger is now.
    l->onTouchMoved = [name](Touch*, Event*) { g_seen.push_back(name + ":moved"); };
    l->onTouchEnded = [name](Touch*, Event*) { g_seen.push_back(name + ":ended"); };
    l->onTouchCancelled = [name](Touch*, Event*) { g_seen.push_back(name + ":cancelled"); };
    // Tying the listener to the node gives it the node's place in the drawing order and makes it
    // go away with the node.
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, n);
    return n;
}

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        driver.runScene(Scene::create());
    }
    TestDriver driver;
};

TEST_F(TouchTest, HitTestingFollowsScaleAndPosition) {
    Node* n = pad("big", driver.scene(), true);
    n->setPosition(100, 100);
    n->setScale(2.f); // covers 100..300
    // Without the scale the pad would end at 200, so 290 hits only if the scale counts. The second
    // tap has x = 310, just past 300, and must log nothing.
    driver.tapAt(Vec2(290, 290));
    driver.tapAt(Vec2(310, 150));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"big:began", "big:ended"}));
    // Tapping by name adds one began and one ended, which takes the log from 2 entries to 4.
    EXPECT_TRUE(driver.tap("big"));
    EXPECT_EQ(g_seen.size(), 4u);
    n->setScale(0.f); // collapsed (a pop-in about to start) covers nothing, not everything
    driver.tapAt(Vec2(100, 100));
    driver.tapAt(Vec2(0, 0));
    EXPECT_EQ(g_seen.size(), 4u);
}

// Both pads cover 0..100, so (50, 50) hits both. The pad with z 1 is asked first and swallows the
// touch, so "under" gets neither began nor ended.
TEST_F(TouchTest, TopNodeFirstAndSwallowingStopsTheRest) {
    pad("under", driver.scene(), true, 0);
    pad("over", driver.scene(), true, 1);
    driver.tapAt(Vec2(50, 50));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"over:began", "over:ended"}));
}

// Each phase goes to all claiming listeners, top first, before the next phase starts. The log is
// therefore grouped by phase and not by pad.
TEST_F(TouchTest, NotSwallowingLetsTheNextListenerClaimToo) {
    pad("under", driver.scene(), true, 0);
    pad("over", driver.scene(), false, 1);
    driver.touchDown(Vec2(50, 50));
    driver.touchMove(Vec2(60, 60));
    driver.touchUp(Vec2(60, 60));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"over:began", "under:began", "over:moved", "under:moved",
                                                "over:ended", "under:ended"}));
}

TEST_F(TouchTest, GlobalZOrderBeatsDrawingOrder) {
    Node* low = pad("low", driver.scene(), true, 0);
    pad("high", driver.scene(), true, 1);
    // By local order "high" (z 1) would win over "low" (z 0). The global order overrides that, and
    // since "low" swallows, "high" logs nothing.
    low->setGlobalZOrder(6000);
    driver.tapAt(Vec2(50, 50));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"low:began", "low:ended"}));
}

TEST_F(TouchTest, OffStageListenersGetNothingAndRemovalMidTouchIsSafe) {
    Node* n = pad("p", driver.scene(), true);
    // This reference keeps the node alive while it has no parent. Without it the removal could
    // destroy the node before it is added again.
    RefPtr<Node> keep(n);
    // Passing false skips the cleanup, so the listener is merely paused and answers again once the
    // node is back in the scene, without a second registration.
    n->removeFromParentAndCleanup(false);
    driver.tapAt(Vec2(50, 50));
    EXPECT_TRUE(g_seen.empty());
    driver.scene()->addChild(n);
    driver.touchDown(Vec2(50, 50));
    keep.reset();
    n->removeFromParent(); // destroyed while its touch is down
    // The release finds no listener, so the log must stay at the single began, with no ended or
    // cancelled entry.
    driver.touchUp(Vec2(50, 50));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"p:began"}));
}

// Whole pages of buttons come and go: removals in any order keep the others' order and counts,
// also across the compaction of the dispatcher's list, and a second removal does nothing.
TEST_F(TouchTest, ManyRemovalsKeepTheRestInOrder) {
    EventDispatcher* d = EventDispatcher::getInstance();
    // The dispatcher is a singleton and may already hold listeners, so the counts are checked
    // relative to this one.
    const size_t before = d->listenerCount();
    std::vector<Node*> pads;
    // The pads do not swallow, so one tap reaches every pad on stage. With z equal to i, the last
    // one created is asked first.
    for (int i = 0; i < 200; ++i) pads.push_back(pad("p" + std::to_string(i), driver.scene(), false, i));
    EXPECT_EQ(d->listenerCount(), before + 200);
    // Destroyed nodes take their listeners with them; paused ones (off stage, still held) stay.
    RefPtr<Node> held(pads[0]);
    // Indices with i % 4 == 1 stay: 1, 5, ... 197, which is 50 pads. Pad 0 leaves the stage too
    // but is still held, so its listener counts as well: 50 + 1 = 51.
    for (int i = 0; i < 200; ++i)
        if (i % 4 != 1) pads[i]->removeFromParent();
    driver.frame();  // the autorelease pool lets them go
    EXPECT_EQ(d->listenerCount(), before + 51);
    EXPECT_TRUE(d->hasListenersFor(held.get()));
    driver.tapAt(Vec2(50, 50));
    std::vector<std::string> expected;
    // Highest z first: p197, p193, down to p1. p0 is missing here because its listener is paused,
    // although it still counts.
    for (int i = 197; i >= 1; i -= 4) expected.push_back("p" + std::to_string(i) + ":began");
    for (int i = 197; i >= 1; i -= 4) expected.push_back("p" + std::to_string(i) + ":ended");
    EXPECT_EQ(g_seen, expected);
    // A listener removed twice, and one never added, change nothing.
    auto* stray = EventListenerTouchOneByOne::create();
    d->removeEventListener(stray);
    auto* l = EventListenerTouchOneByOne::create();
    // A listener with a fixed priority has no node to take it away, so it has to be removed
    // explicitly.
    d->addEventListenerWithFixedPriority(l, 5);
    d->removeEventListener(l);
    d->removeEventListener(l);
    EXPECT_EQ(d->listenerCount(), before + 51);
    // Dropping the last hold on p0 frees its paused listener. Removing the children frees the
    // other 50, which brings the count back to the starting value.
    held = nullptr;
    driver.scene()->removeAllChildren();
    driver.frame();
    EXPECT_EQ(d->listenerCount(), before);
}

TEST_F(TouchTest, BackKeyReachesKeyListeners) {
    auto* n = Node::create();
    driver.scene()->addChild(n);
    auto* l = EventListenerKeyboard::create();
    int released = 0;
    l->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) released++;
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, n);
    driver.pressBack();
    EXPECT_EQ(released, 1);
    // Pins the number itself, because TouchLayer below stores key codes as plain ints and its test
    // expects 6.
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK), 6);
}

} // namespace

namespace {

// Records what the Layer handlers receive. Began points are stored in the layer's own space and
// ended points as the touch reports them, so the test can check the conversion.
class TouchLayer : public Layer {
public:
    ENG_CREATE_FUNC(TouchLayer)
    bool onTouchBegan(Touch* t, Event*) override {
        began.push_back(convertTouchToNodeSpace(t));
        return true;
    }
    void onTouchEnded(Touch* t, Event*) override { ended.push_back(t->getLocation()); }
    void onKeyReleased(EventKeyboard::KeyCode code, Event*) override { keys.push_back(static_cast<int>(code)); }
    std::vector<Vec2> began, ended;
    std::vector<int> keys;
};

TEST_F(TouchTest, LayerHandlersOnceSwitchedOn) {
    auto* layer = TouchLayer::create();
    layer->setPosition(100, 0);
    driver.scene()->addChild(layer);
    // The overridden handlers alone are not enough: until touch and keyboard are switched on,
    // neither vector may fill.
    driver.tapAt(Vec2(150, 50));
    driver.pressBack();
    EXPECT_TRUE(layer->began.empty());
    EXPECT_TRUE(layer->keys.empty());
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    driver.tapAt(Vec2(150, 50));
    driver.pressBack();
    ASSERT_EQ(layer->began.size(), 1u);
    // The layer stands at x = 100, so the tap at (150, 50) becomes (50, 50) in its space.
    EXPECT_TRUE(layer->began[0].equals(Vec2(50, 50)));
    EXPECT_EQ(layer->ended.size(), 1u);
    EXPECT_EQ(layer->keys, (std::vector<int>{6}));
    layer->setTouchEnabled(false);
    driver.tapAt(Vec2(150, 50));
    EXPECT_EQ(layer->began.size(), 1u);
}

} // namespace

namespace {

// Removes itself inside its own handler and then writes a member, so whoever calls the handler
// must hold the layer until it returns.
class ClosingLayer : public Layer {
public:
    ENG_CREATE_FUNC(ClosingLayer)
    bool onTouchBegan(Touch*, Event*) override { return true; }
    void onTouchEnded(Touch*, Event*) override {
        removeFromParent();
        closes++; // still alive until the handler returns
    }
    int closes = 0;
};

TEST_F(TouchTest, HandlerMayRemoveItsOwnScreenAndGoOn) {
    auto* layer = ClosingLayer::create();
    layer->setTouchEnabled(true);
    driver.scene()->addChild(layer);
    // A weak reference does not keep the layer alive, so it expires exactly when the layer is
    // destroyed.
    WeakRef<ClosingLayer> weak(layer);
    driver.frame(); // the pool lets go: only the scene holds it
    driver.tapAt(Vec2(10, 10));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(driver.scene()->getChildrenCount(), 0);
}

} // namespace

namespace {

TEST_F(TouchTest, AllAtOnceListenerSeesBothFingersOfAPinch) {
    auto* n = Node::create();
    driver.scene()->addChild(n);
    auto* l = EventListenerTouchAllAtOnce::create();
    float startGap = 0, lastGap = 0;
    size_t most = 0;
    l->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        // The gap needs two touches in the same call, so a call with one finger leaves it
        // unchanged.
        if (t.size() >= 2) startGap = t[0]->getStartLocation().distance(t[1]->getStartLocation());
    };
    l->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
        // Keeps the largest number of touches seen in one move call. A result of 2 shows that both
        // fingers arrive together and not one by one.
        most = std::max(most, t.size());
        if (t.size() >= 2) lastGap = t[0]->getLocation().distance(t[1]->getLocation());
    };
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, n);
    // One finger goes from x = 300 to 250, the other from 340 to 390. The gap is 340 - 300 = 40 at
    // the start and 390 - 250 = 140 at the end.
    driver.twoFingerGesture(Vec2(300, 500), Vec2(250, 500), Vec2(340, 500), Vec2(390, 500));
    EXPECT_EQ(most, 2u);
    EXPECT_FLOAT_EQ(startGap, 40.f);
    EXPECT_FLOAT_EQ(lastGap, 140.f);
}

} // namespace
