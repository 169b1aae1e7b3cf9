#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

class App : public Application {
public:
    bool applicationDidFinishLaunching() override {
        launches++;
        auto* d = Director::getInstance();
        if (!d->getOpenGLView()) d->setOpenGLView(GLView::create("Vesk"));
        d->runWithScene(Scene::create());
        // The callback captures this, and with a null target there is no object whose destruction
        // would cancel it. That is why the tests that launch an App end with unschedule("tick",
        // nullptr) while their App is still alive.
        d->getScheduler()->schedule([this](float) { ticks++; }, nullptr, 0.f, false, "tick");
        return launchOk;
    }
    void applicationDidEnterBackground() override {
        background++;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        foreground++;
        Director::getInstance()->startAnimation();
    }
    bool launchOk = true;
    int launches = 0, background = 0, foreground = 0, ticks = 0;
};

TEST(PlatformTest, RunLaunchesOnceAndStopsAfterTheVirtualTime) {
    TestDriver driver;
    // Without a view the launch code takes its create branch, which the check for the name "Vesk"
    // relies on.
    Director::getInstance()->setOpenGLView(nullptr);
    App app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(2.0), 0);
    EXPECT_EQ(app.launches, 1);
    // Virtual time runs at 60 frames a second, so 2.0 s give exactly 120 frames.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 120u);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getViewName(), "Vesk");
    Director::getInstance()->getScheduler()->unschedule("tick", nullptr);
}

TEST(PlatformTest, FailedLaunchAndEndOfTheDirectorStopTheProgram) {
    TestDriver driver;
    {
        App app;
        app.launchOk = false;
        EXPECT_EQ(app.run(1.0), 1);
    }
    Director::getInstance()->reset();
    App app;
    // Fires at 0.5 s, about 30 frames in. The bound of 40 below leaves room for the frame in which
    // the end takes hold, yet fails if the loop runs on.
    Director::getInstance()->getScheduler()->schedule(
        [](float) { Director::getInstance()->end(); }, nullptr, 0.5f, 0, 0.f, false, "quit");
    EXPECT_EQ(app.run(), 0); // no limit: ends through the director
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_LT(Director::getInstance()->getTotalFrames(), 40u);
    Director::getInstance()->getScheduler()->unschedule("tick", nullptr);
}

TEST(PlatformTest, BackgroundStopsFramesUntilForeground) {
    TestDriver driver;
    App app;
    // Launching directly instead of through run() leaves the stepping to the test: 3 frames give 3
    // ticks, 5 stopped frames add none, and one more after the return makes 4.
    app.applicationDidFinishLaunching();
    driver.advanceFrames(3);
    app.enterBackground();
    driver.advanceFrames(5);
    EXPECT_EQ(app.ticks, 3);
    app.enterForeground();
    driver.advanceFrames(1);
    EXPECT_EQ(app.ticks, 4);
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    Director::getInstance()->getScheduler()->unschedule("tick", nullptr);
}

TEST(PlatformTest, AudioRecordsItsState) {
    TestDriver driver;
    auto* audio = SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("new/music/login.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isMusicLooping());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    unsigned id = audio->playEffect("new/music/click.mp3", true);
    EXPECT_EQ(audio->playingEffectCount(), 1u);
    audio->stopEffect(id);
    // The first effect was stopped by its id and this one goes with stopAllEffects(). Stopping
    // leaves the history alone, so it still lists 2 at the end.
    audio->playEffect("new/music/click.mp3", true);
    audio->stopAllEffects();
    EXPECT_EQ(audio->playingEffectCount(), 0u);
    SimpleAudioEngine::end();
    // The pointer is read after end(), so shutting down must leave the engine object itself in
    // place.
    EXPECT_TRUE(audio->wasShutDown());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getEffectHistory().size(), 2u);
}

TEST(PlatformTest, BrowserAndJavaCallsAreRecordedAndAnswered) {
    TestDriver driver;
    EXPECT_TRUE(openURL("https://example.com/new-version"));
    ASSERT_EQ(openedURLs().size(), 1u);
    EXPECT_EQ(openedURLs()[0], "https://example.com/new-version");

    auto* java = JavaBridge::getInstance();
    java->setHandler("PhotoTestClass", "showPhotoByAlbum", [](const JavaBridge::Call&) { return "ok"; });
    EXPECT_EQ(java->callStaticStringMethod("PhotoTestClass", "showPhotoByAlbum", "()Ljava/lang/Object;"), "ok");
    // No handler is set for this method; the call must still be recorded, in call order, as entry
    // 1.
    java->callStaticVoidMethod("PhotoTestClass", "showPhotoByCamera", "()Ljava/lang/Object;");
    ASSERT_EQ(java->getCalls().size(), 2u);
    EXPECT_EQ(java->getCalls()[1].method, "showPhotoByCamera");
    EXPECT_EQ(java->getCalls()[1].signature, "()Ljava/lang/Object;");
}

} // namespace
