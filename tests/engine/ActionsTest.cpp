/*
 * Checks what actions do to a node as virtual time passes. A test starts an action on a node in
 * the running scene, moves time on through the driver or through one Director frame of a chosen
 * length, then reads the node's state or the record left by the callbacks. The time steps are
 * picked against the durations, so a check falls inside a step or right at its end. Callbacks
 * write to the fixture's log or to captured locals, which must live as long as the action can
 * still call them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene has to run first: driver.scene() is used next, and the node must be on stage
        // for its actions to advance.
        driver.runScene(Scene::create());
        node = Node::create();
        driver.scene()->addChild(node);
    }
    TestDriver driver;
    // A plain pointer that owns nothing; the scene keeps the node alive, so a test that takes the
    // node off the stage needs its own reference to go on using it.
    Node* node = nullptr;
    std::vector<std::string> log;
};

TEST_F(ActionsTest, SequenceFinishesEachStepAndCallsInOrder) {
    node->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(640, 0)),
                                     CallFunc::create([this] { log.push_back("moved"); }),
                                     DelayTime::create(0.5f),
                                     CallFunc::create([this] { log.push_back("waited"); })));
    // Half of the 0.4 s move has passed, so x is 640 / 2 = 320 and the first call is not due yet.
    driver.advance(0.2);
    EXPECT_NEAR(node->getPositionX(), 320.f, 0.01f);
    EXPECT_TRUE(log.empty());
    // The move ends here at exactly 640, hence the comparison without a tolerance, and the call
    // behind it runs in the same advance because it takes no time.
    driver.advance(0.2);
    EXPECT_EQ(node->getPositionX(), 640.f);
    EXPECT_EQ(log, (std::vector<std::string>{"moved"}));
    driver.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "waited"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, LongFrameStillRunsEveryCallOfASequence) {
    node->runAction(Sequence::create({CallFunc::create([this] { log.push_back("a"); }), DelayTime::create(0.1f),
                                      CallFunc::create([this] { log.push_back("b"); }), DelayTime::create(0.1f),
                                      CallFunc::create([this] { log.push_back("c"); })}));
    // One frame of 1 s is far longer than the two delays together (0.2 s). The time left over from
    // a finished step must carry into the next one, or "b" and "c" would be missing after this
    // single frame.
    Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ActionsTest, SequenceFromAListSkipsNullsAndScaleToHitsItsValues) {
    // The null sits between two real steps, which shows that it is passed over and does not end
    // the list there.
    std::vector<FiniteTimeAction*> steps{ScaleTo::create(0.06f, 1.05f), nullptr, ScaleTo::create(0.08f, 0.95f),
                                         ScaleTo::create(0.08f, 1.0f)};
    node->setScale(0.1f);
    node->runAction(Sequence::create(steps));
    auto* d = Director::getInstance();
    // Each frame lasts exactly as long as the step it finishes (0.06, 0.08, 0.08), so the scale is
    // read at that step's target before the next step changes it.
    d->mainLoop(0.06f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.05f);
    d->mainLoop(0.08f);
    EXPECT_FLOAT_EQ(node->getScale(), 0.95f);
    d->mainLoop(0.08f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    // An empty list gives no sequence at all, so code that builds its steps at run time must
    // expect null.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndReverseOfMoveGoesBack) {
    Size win = Director::getInstance()->getWinSize();
    node->setScale(1.f);
    // Both parts last 0.5 s and start together, so one advance of 0.5 s ends both; run one after
    // the other they would need 1 s.
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(win.width - 50, win.height - 330)),
                                  ScaleTo::create(0.5f, 0.1f)));
    driver.advance(0.5);
    EXPECT_TRUE(node->getPosition().equals(Vec2(win.width - 50, win.height - 330)));
    EXPECT_FLOAT_EQ(node->getScale(), 0.1f);

    auto* slide = MoveBy::create(0.5f, Vec2(-358, 0));
    node->setPosition(0, 0);
    // The same move serves as the first step and as the source of its reverse: x goes from 0 to
    // -358 and back to 0.
    node->runAction(Sequence::create(slide, slide->reverse()));
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), -358.f);
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);

    int calls = 0;
    // This sequence is only a source for reverse() and is not run itself, so calls counts the
    // reversed copy alone.
    auto* there = Sequence::create(MoveBy::create(0.5f, Vec2(0, 560)), CallFunc::create([&] { calls++; }));
    Sequence* back = there->reverse(); // the call comes first on the way back
    ASSERT_NE(back, nullptr);
    node->runAction(back);
    // A single frame is enough for the call, since no timed step stands before it in the reversed
    // order.
    driver.frame();
    EXPECT_EQ(calls, 1);
    driver.advance(0.5);
    // The move starts from y = 0, set by setPosition above, and its reversed offset is (0, -560).
    EXPECT_FLOAT_EQ(node->getPositionY(), -560.f);
    EXPECT_EQ(ScaleTo::create(0.5f, 1.f)->reverse(), nullptr); // no reverse of an absolute action
}

TEST_F(ActionsTest, RepeatForeverRotatesUntilStopped) {
    node->runAction(RepeatForever::create(RotateBy::create(1.f, -360.f)));
    driver.advance(0.25);
    EXPECT_NEAR(node->getRotation(), -90.f, 0.01f);
    // 1.25 s in total at -360 degrees a second gives -450: a new round goes on from where the last
    // one ended, and the angle is not wrapped at a full turn.
    driver.advance(1.0);
    EXPECT_NEAR(node->getRotation(), -450.f, 0.01f);
    node->stopAllActions();
    driver.advance(1.0);
    EXPECT_NEAR(node->getRotation(), -450.f, 0.01f);
}

TEST_F(ActionsTest, RepeatRunsTheInnerActionTimes) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { calls++; })), 3));
    // Three rounds of 0.1 s need 0.3 s. The rest of the second shows that no fourth round follows.
    driver.advance(1.0);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, FadeAndPlaceAndEaseLandOnTheirEnds) {
    node->runAction(Sequence::create({FadeOut::create(0.2f), Place::create(Vec2(5, 6)), FadeIn::create(0.1f)}));
    // The fade out ends here. Placing takes no time, so the fade in has its whole 0.1 s in the
    // next advance.
    driver.advance(0.2);
    EXPECT_EQ(node->getOpacity(), 0);
    driver.advance(0.1);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));

    auto* n2 = Node::create();
    driver.scene()->addChild(n2);
    bool done = false;
    n2->runAction(Sequence::create(EaseExponentialOut::create(RotateBy::create(15.f, 720.f)),
                                   CallFunc::create([&] { done = true; })));
    // 3 of 15 s is 0.2 of the time; the usual curve 1 - 2^(-10t) gives 0.75 there, about 540
    // degrees, above the 504 asked for. A linear turn would be at 144.
    driver.advance(3.0); // exponential out: most of the turn happens early
    EXPECT_GT(n2->getRotation(), 720.f * 0.7f);
    driver.advance(12.0);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(n2->getRotation(), 720.f);
}

TEST_F(ActionsTest, NodeMayRemoveItselfFromItsOwnActionCallback) {
    // The weak reference does not keep the node alive, so it can tell whether removal really freed
    // it.
    WeakRef<Node> weak(node);
    int after = 0;
    node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)),
                                      CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                      CallFunc::create([&] { after++; })}));
    driver.advance(0.2);
    driver.frame();
    EXPECT_TRUE(weak.expired()); // gone, and nothing ran on it afterwards
    EXPECT_EQ(after, 0);
    EXPECT_EQ(ActionManager::getInstance()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallbackThatStopsAllActionsEndsItsSequenceAndMayStartAnother) {
    node->runAction(Sequence::create({CallFunc::create([this] {
                                          log.push_back("first");
                                          node->stopAllActions();
                                          node->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
                                      }),
                                      CallFunc::create([this] { log.push_back("never"); })}));
    driver.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    // The one action left is the move started inside the callback; the stopped sequence no longer
    // counts.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    driver.advance(0.2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ActionsTest, RemoveSelfAndTargetedAction) {
    auto* child = Node::create();
    node->addChild(child);
    // The sequence runs on node, but the move inside it acts on child. RemoveSelf then takes away
    // node, the scene's only child, and child goes with it.
    node->runAction(Sequence::create(TargetedAction::create(child, MoveBy::create(0.1f, Vec2(0, 100))),
                                     RemoveSelf::create()));
    driver.advance(0.1);
    driver.frame();
    EXPECT_EQ(driver.scene()->getChildrenCount(), 0);
}

TEST_F(ActionsTest, ActionsPauseOffStageAndStopWithCleanup) {
    // Removal drops the parent's hold on the node, so this reference keeps it valid for the checks
    // made off stage.
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    // Without cleanup the action stays with the node but stands still. The 0.5 s spent off stage
    // do not count, so the move still needs its full second after the node is added again.
    node->removeFromParentAndCleanup(false);
    driver.advance(0.5);
    EXPECT_EQ(node->getPositionX(), 0.f);
    driver.scene()->addChild(node);
    driver.advance(1.0);
    EXPECT_EQ(node->getPositionX(), 100.f);
    node->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 0))));
    // This removal does clean up, which ends even an action that would repeat forever.
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, AnimateShowsFramesWithDelayAndLoops) {
    auto* sprite = Sprite::create();
    driver.scene()->addChild(sprite);
    auto* anim = Animation::create();
    for (int i = 1; i <= 3; ++i) anim->addSpriteFrameWithFile("new/none/fire" + std::to_string(i) + ".png");
    anim->setDelayPerUnit(0.2f);
    anim->setLoops(2);
    AnimationCache::getInstance()->addAnimation(anim, "cityfire");
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.6f);
    auto* animate = Animate::create(anim);
    // One pass is 3 frames x 0.2 s = 0.6 s, and the two loops make 1.2 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.2f);
    bool done = false;
    sprite->runAction(Sequence::create(animate, CallFunc::create([&] { done = true; })));
    driver.frame();
    EXPECT_EQ(sprite->getFileName(), "new/none/fire1.png");
    // The time is now a little over 0.25 s, inside the second frame's span of 0.2 to 0.4 s.
    driver.advance(0.25);
    EXPECT_EQ(sprite->getFileName(), "new/none/fire2.png");
    driver.advance(0.4); // second loop started
    EXPECT_EQ(sprite->getFileName(), "new/none/fire1.png");
    // About 1.25 s have passed, more than the 1.2 s of both loops, so the call has run and the
    // last frame stays on show.
    driver.advance(0.6);
    EXPECT_TRUE(done);
    EXPECT_EQ(sprite->getFileName(), "new/none/fire3.png");

    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("cityfire"), anim);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("nothing"), nullptr);
}

} // namespace
