/*
 * Checks when the Director swaps scenes and in which order the scenes enter, exit and are freed.
 * HookScene writes these three moments to the shared g_log, and the tests compare the whole log,
 * so a missing, doubled or misplaced step fails. A replacement or an end is only a request until
 * the next frame, which is why driver steps stand between a call and its checks. The last part
 * feeds frame sizes through the resolution policies and compares the resulting design sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

class HookScene : public Scene {
public:
    ENG_CREATE_FUNC(HookScene)
    void onEnter() override {
        Scene::onEnter();
        g_log.push_back(name_ + ":enter");
    }
    void onExit() override {
        g_log.push_back(name_ + ":exit");
        Scene::onExit();
    }
    // Logged when the last reference goes, so the log tells leaving the stage apart from being
    // freed.
    ~HookScene() override { g_log.push_back(name_ + ":gone"); }
};

// The caller gets a plain pointer and no reference of its own; the scene has to reach the Director
// before the pool lets go of it at the next frame.
HookScene* named(const std::string& n) {
    auto* s = HookScene::create();
    s->setName(n);
    return s;
}

class SceneTest : public ::testing::Test {
protected:
    // Clearing at the start also drops what scenes of an earlier test logged while its driver was
    // being destroyed, which happens after the test body.
    void SetUp() override { g_log.clear(); }
    TestDriver driver;
};

TEST_F(SceneTest, ReplaceTakesEffectAtTheNextFrame) {
    auto* d = Director::getInstance();
    d->runWithScene(named("first"));
    EXPECT_EQ(d->getRunningScene(), nullptr);
    driver.frame();
    ASSERT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningScene()->getName(), "first");

    d->replaceScene(named("second"));
    EXPECT_EQ(d->getRunningScene()->getName(), "first"); // still the old one during the call
    driver.frame();
    EXPECT_EQ(d->getRunningScene()->getName(), "second");
    // The old scene exits before the new one enters, but it is freed only after that.
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:enter", "first:exit", "second:enter", "first:gone"}));
}

TEST_F(SceneTest, LastReplaceInAFrameWins) {
    auto* d = Director::getInstance();
    driver.runScene(named("a"));
    d->replaceScene(named("b"));
    d->replaceScene(named("c"));
    driver.frame();
    EXPECT_EQ(d->getRunningScene()->getName(), "c");
    // Scene b was replaced before a frame could show it, so it has neither enter nor exit in the
    // log and is just released.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:enter", "a:exit", "c:enter", "a:gone", "b:gone"}));
}

TEST_F(SceneTest, CrossFadeRunsHalfASecondAndDropsWhatWasAddedToIt) {
    auto* d = Director::getInstance();
    driver.runScene(named("old"));
    auto* fresh = named("new");
    d->replaceScene(TransitionFade::create(0.5f, fresh));
    driver.frame();
    auto* running = d->getRunningScene();
    ASSERT_NE(dynamic_cast<TransitionFade*>(running), nullptr);
    // The fade itself is the running scene now and holds both others on stage: the new one has
    // entered while the old one has not yet exited.
    EXPECT_EQ(g_log, (std::vector<std::string>{"old:enter", "new:enter"}));
    running->addChild(Node::create(), 10000, 124); // a pop-up put up during the fade
    driver.advance(0.5);
    driver.frame(); // the end of the fade asks for the new scene, which comes a frame later
    ASSERT_EQ(d->getRunningScene(), fresh);
    // The pop-up was a child of the fade, not of the new scene, so it went away with the fade.
    EXPECT_EQ(fresh->getChildByTag(124), nullptr);
    // There is a single "new:enter": the handover from the fade must not enter the scene a second
    // time.
    EXPECT_EQ(g_log, (std::vector<std::string>{"old:enter", "new:enter", "old:exit", "old:gone"}));
    EXPECT_TRUE(fresh->isRunning());
}

TEST_F(SceneTest, CrossFadeOfTwoScenesEndsOnTheNewOne) {
    auto* d = Director::getInstance();
    driver.runScene(named("old"));
    auto* fresh = named("new");
    d->replaceScene(TransitionCrossFade::create(0.5f, fresh));
    driver.advance(0.5);
    // The fade takes 30 frames at 60 a second. The two extra ones cover putting the fade on stage
    // and the handover at its end, the same 32 frames as in the test above.
    driver.advanceFrames(2);
    EXPECT_EQ(d->getRunningScene(), fresh);
    EXPECT_EQ(g_log, (std::vector<std::string>{"old:enter", "new:enter", "old:exit", "old:gone"}));
}

TEST_F(SceneTest, ReplacingAnUnfinishedFadeExitsBothItsScenes) {
    auto* d = Director::getInstance();
    driver.runScene(named("old"));
    d->replaceScene(TransitionFade::create(0.5f, named("mid")));
    driver.frame();
    d->replaceScene(named("last"));
    driver.frame();
    EXPECT_EQ(d->getRunningScene()->getName(), "last");
    // The middle scene entered with the fade but never became the running scene. The fade has to
    // pass its own exit on to both scenes, or "mid:exit" would be missing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"old:enter", "mid:enter", "old:exit", "mid:exit", "last:enter",
                                               "old:gone", "mid:gone"}));
}

TEST_F(SceneTest, EndTearsDownAtTheNextFrame) {
    auto* d = Director::getInstance();
    driver.runScene(named("only"));
    d->end();
    EXPECT_FALSE(d->isEnded());
    driver.frame();
    EXPECT_TRUE(d->isEnded());
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"only:enter", "only:exit", "only:gone"}));
}

TEST_F(SceneTest, StoppedAnimationRunsNoFrames) {
    auto* d = Director::getInstance();
    driver.runScene(named("s"));
    int ticks = 0;
    // An interval of 0 fires once a frame, so ticks counts the frames that really ran. The final 2
    // also shows that the 5 stopped frames are not made up for later.
    d->getRunningScene()->schedule([&](float) { ticks++; }, 0.f, "t");
    d->stopAnimation();
    driver.advanceFrames(5);
    EXPECT_EQ(ticks, 0);
    d->startAnimation();
    driver.advanceFrames(2);
    EXPECT_EQ(ticks, 2);
}

// The screen size in pixels and the policy go in; winW and winH are the design size expected to
// come out.
struct PolicyCase {
    float frameW, frameH;
    ResolutionPolicy policy;
    float winW, winH;
};

class DesignSizeTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DesignSizeTest, FitPoliciesStretchOneSide) {
    TestDriver driver;
    const auto& c = GetParam();
    driver.setFrameSize(c.frameW, c.frameH, c.policy);
    auto* d = Director::getInstance();
    EXPECT_FLOAT_EQ(d->getWinSize().width, c.winW);
    EXPECT_FLOAT_EQ(d->getWinSize().height, c.winH);
    // The visible size equals the whole design size, so these policies crop nothing.
    EXPECT_FLOAT_EQ(d->getVisibleSize().width, c.winW);
    EXPECT_FLOAT_EQ(d->getOpenGLView()->getFrameSize().width, c.frameW);
}

// The fixed side keeps its design length, 640 wide or 1136 high, and the other follows the
// screen's shape. For 720x1280 with fixed width the height is 1280 * 640 / 720 = 1137.78; for
// 1536x2048 with fixed height the width is 1536 * 1136 / 2048 = 852.
INSTANTIATE_TEST_SUITE_P(Policies, DesignSizeTest,
                         ::testing::Values(PolicyCase{640, 960, ResolutionPolicy::FIXED_WIDTH, 640, 960},
                                           PolicyCase{1080, 1920, ResolutionPolicy::FIXED_HEIGHT, 639, 1136},
                                           PolicyCase{720, 1280, ResolutionPolicy::FIXED_WIDTH, 640, 1137.7778f},
                                           PolicyCase{1536, 2048, ResolutionPolicy::FIXED_HEIGHT, 852, 1136}));

} // namespace
