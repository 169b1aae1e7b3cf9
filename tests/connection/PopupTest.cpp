// Message pop-ups, confirmation boxes and the waiting overlay, driven by taps and the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/render/Raster.h"
#include "platform/sdk/QuickSDK.h"
#include "platform/testing/TestDriver.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/WaitingLayer.h"
#include "ui/WarnBox.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace {

// Counts the calls a pop-up or a box makes, with the node it hands over.
class Receiver : public eng::Node {
public:
    // The node comes autoreleased. A caller that needs it beyond the next frame has to take its
    // own reference.
    static Receiver* make() {
        auto* r = new Receiver();
        r->autorelease();
        return r;
    }
    // A null node is recorded as -1000, which keeps it apart from a real node whose tag is 0.
    void onClose(eng::Node* n) {
        ++calls;
        lastTag = n ? n->getTag() : -1000;
    }
    int calls = 0;
    int lastTag = 0;
};

// Runs each test on an empty scene with generated pictures, the real string table and a receiver
// that counts callbacks. The driver moves the clock, so the timing checks take no real waiting.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver comes first: the picture directory lies under its writable path, and the
        // scene is run through it.
        driver = std::make_unique<eng::TestDriver>();
        pictures = std::filesystem::path(driver->writablePath()) / "pictures";
        std::filesystem::create_directories(pictures / "new/public");
        struct Pic {
            const char* name;
            int w, h;
        } pics[] = {{"popup_boxbg.png", 400, 240}, {"button5.png", 120, 50}, {"button6.png", 120, 50},
                    {"waiting.png", 64, 64}};
        // Plain one-colour pictures of known sizes, written anew for each test, so the boxes can
        // be laid out without the game's own art.
        for (const auto& p : pics)
            ASSERT_TRUE(eng::render::savePng(eng::render::Image(p.w, p.h, eng::render::RGBA(90, 60, 30, 255)),
                                             (pictures / "new/public" / p.name).string()));
        // The generated pictures are searched before Resources, which is looked up from the
        // working directory, so the tests depend on where they are started.
        eng::FileUtils::getInstance()->setSearchPaths(
            {pictures.string(), (std::filesystem::current_path() / "Resources").string()});
        // File names resolved by an earlier test could still point into that test's directory.
        eng::FileUtils::getInstance()->purgeCache();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        driver->runScene(eng::Scene::create());
        receiver.reset(Receiver::make());
        // The quit tests compare the number of "exit" calls exactly, so calls from an earlier test
        // must not count.
        sdk::QuickSDKStandIn::reset();
    }
    void TearDown() override {
        // The receiver is a node and is let go while the driver is still there.
        receiver.reset();
        driver.reset();
    }
    eng::Scene* scene() const { return driver->scene(); }
    // Looks only at the direct children of the scene. The pointers are not retained, so they must
    // not be used once the box has been removed.
    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> out;
        for (auto* c : scene()->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    void tapCentre() { driver->tapAt(eng::Vec2(320, 568)); }

    std::unique_ptr<eng::TestDriver> driver;
    std::filesystem::path pictures;
    eng::RefPtr<Receiver> receiver;
};

// The second box enters at 1.0 s. At 2.8 s the first one's time is long over and the box is still
// there; at 3.1 s the second one's two seconds have passed and it is gone.
TEST_F(PopupTest, APlainPopupReplacesTheLastAndClosesAfterTwoSeconds) {
    g_addPopBox("first", true);
    driver->advance(1.0);
    g_addPopBox("second", true);
    driver->frame();
    auto boxes = all<PopBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), "second");
    EXPECT_EQ(boxes[0]->getTag(), kPopBoxTag);
    EXPECT_EQ(boxes[0]->getLocalZOrder(), kPopupZOrder);
    driver->advance(1.8);  // the second one's 2 s started when it entered
    EXPECT_EQ(all<PopBox>().size(), 1u);
    driver->advance(0.3);
    EXPECT_TRUE(all<PopBox>().empty());
}

TEST_F(PopupTest, APopupThatDoesNotCloseItselfWaitsForATap) {
    g_addPopBox("stay", false);
    driver->advance(10.0);
    ASSERT_EQ(all<PopBox>().size(), 1u);
    tapCentre();
    EXPECT_TRUE(all<PopBox>().empty());
}

// In the third case the tap closes the box and the clock then runs past its two seconds. The count
// must stay at one, so closing by tap has to cancel the timer or make it harmless.
TEST_F(PopupTest, ClosingCallbackRunsOnceWhicheverComesFirst) {
    struct Case {
        const char* name;
        bool autoClose;
        bool tapFirst;
    } cases[] = {{"tap", false, true}, {"timer", true, false}, {"tap then timer", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->calls = 0;
        g_addPopBox("question", receiver.get(), callfuncN_selector(Receiver::onClose), 0, c.autoClose);
        driver->frame();
        ASSERT_EQ(all<PopBox>().size(), 1u);
        EXPECT_EQ(all<PopBox>()[0]->getTag(), eng::Node::INVALID_TAG);
        if (c.tapFirst) tapCentre();
        driver->advance(2.5);
        EXPECT_EQ(receiver->calls, 1);
        EXPECT_EQ(receiver->lastTag, -1000);  // a null node
        EXPECT_TRUE(all<PopBox>().empty());
    }
}

TEST_F(PopupTest, PopupsWithCallbacksStackAndPlainOnesDoNotReplaceThem) {
    g_addPopBox("a", receiver.get(), callfuncN_selector(Receiver::onClose), 0, false);
    g_addPopBox("b", receiver.get(), callfuncN_selector(Receiver::onClose), 0, false);
    g_addPopBox("plain", false);
    g_addPopBox("plain 2", false);
    // Boxes a and b stay, and "plain 2" has taken the place of "plain", which makes three.
    EXPECT_EQ(all<PopBox>().size(), 3u);
    EXPECT_EQ(receiver->calls, 0);
}

TEST_F(PopupTest, PopupCallbackOfAGoneTargetIsSkipped) {
    Receiver* gone = Receiver::make();
    gone->retain();
    g_addPopBox("q", gone, callfuncN_selector(Receiver::onClose), 0, false);
    // Leaves the autorelease pool as the only holder. The frame below empties the pool, so the
    // target is gone before the tap, provided the pop-up does not keep it alive.
    gone->release();
    driver->frame();
    tapCentre();
    EXPECT_TRUE(all<PopBox>().empty());
}

// The callback gets a node with the caller's tag, while the box itself keeps kWarnBoxTag. A tag of
// 0 must arrive as 0 and not be taken for a missing one.
TEST_F(PopupTest, ConfirmHandsTheButtonWithTheCallersTag) {
    struct Case {
        int tag;
        int want;
    } cases[] = {{7, 7}, {0, 0}};  // 0 too: it may be the id the callback acts on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        receiver->calls = 0;
        g_addWarnBox("sure?", receiver.get(), callfuncN_selector(Receiver::onClose), c.tag);
        driver->advance(0.3);  // pop-in done
        auto boxes = all<WarnBox>();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->getTag(), kWarnBoxTag);
        EXPECT_FLOAT_EQ(boxes[0]->panel->getScale(), 1.0f);
        ASSERT_TRUE(driver->tap(boxes[0]->confirmButton));
        EXPECT_EQ(receiver->calls, 1);
        EXPECT_EQ(receiver->lastTag, c.want);
        EXPECT_TRUE(all<WarnBox>().empty());
    }
}

// A new question removes the open one without calling back, and cancelling the new one does not
// call back either, so the count stays at zero for both.
TEST_F(PopupTest, CancelAndReplacementNeverCallBack) {
    g_addWarnBox("first?", receiver.get(), callfuncN_selector(Receiver::onClose), 3);
    g_addWarnBox("second?", receiver.get(), callfuncN_selector(Receiver::onClose), 6);
    driver->advance(0.3);
    auto boxes = all<WarnBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), "second?");
    ASSERT_TRUE(driver->tap(boxes[0]->cancelButton));
    EXPECT_TRUE(all<WarnBox>().empty());
    EXPECT_EQ(receiver->calls, 0);
}

TEST_F(PopupTest, ABoxTakesTheTouchesItsButtonsDoNotTake) {
    bool reached = false;
    auto* item = eng::MenuItem::create([&](eng::Ref*) { reached = true; });
    item->setContentSize(eng::Size(640, 1136));
    auto* menu = eng::Menu::create(item);
    menu->setPosition(0, 0);
    scene()->addChild(menu, 107);
    g_addWarnBox("q", receiver.get(), callfuncN_selector(Receiver::onClose), 0);
    driver->advance(0.3);
    // A point near the corner, away from the box's buttons. The box must take the touch without
    // closing, and the full-screen item beneath must not see it.
    driver->tapAt(eng::Vec2(20, 20));
    EXPECT_FALSE(reached);
    EXPECT_EQ(all<WarnBox>().size(), 1u);
}

TEST_F(PopupTest, ConfirmWithAGoneTargetStillCloses) {
    Receiver* gone = Receiver::make();
    gone->retain();
    g_addWarnBox("q", gone, callfuncN_selector(Receiver::onClose), 2);
    gone->release();
    driver->advance(0.3);
    ASSERT_TRUE(driver->tap(all<WarnBox>()[0]->confirmButton));
    EXPECT_TRUE(all<WarnBox>().empty());
    // A box whose target has died must not be treated like a box made without a target, because
    // confirming that one quits the game.
    EXPECT_FALSE(eng::Director::getInstance()->isEndRequested());
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("exit"), 0u);
}

TEST_F(PopupTest, QuitQuestionRemovesTheMainMenuThenEnds) {
    driver->runScene(WorldMap2::createScene(0));
    // Makes sure the menu is there to begin with, so that its absence after the tap shows that the
    // quit removed it.
    ASSERT_TRUE(scene()->getChildByTag(kTopMenuTag));
    g_addWarnBox4Quit(g_getText("quit_game_ask"));
    driver->advance(0.3);
    auto boxes = all<WarnBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->getTag(), kWarnBoxTag);
    ASSERT_TRUE(driver->tap(boxes[0]->confirmButton));
    EXPECT_FALSE(scene()->getChildByTag(kTopMenuTag));
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("exit"), 1u);
    EXPECT_TRUE(eng::Director::getInstance()->isEndRequested());
}

TEST_F(PopupTest, UntaggedBoxWithoutTargetQuitsToo) {
    g_addWarnBox("leave?");
    g_addWarnBox("leave again?");
    driver->advance(0.3);
    auto boxes = all<WarnBox>();
    // Boxes made without a target carry no tag, so the second does not replace the first as tagged
    // questions do. The later one, at index 1, is tapped.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->getTag(), eng::Node::INVALID_TAG);
    ASSERT_TRUE(driver->tap(boxes[1]->confirmButton));
    EXPECT_EQ(sdk::QuickSDKStandIn::callCount("exit"), 1u);
    EXPECT_TRUE(eng::Director::getInstance()->isEndRequested());
}

// Resetting the director leaves no running scene. Each of these calls must then do nothing, and
// must not create a scene of its own.
TEST_F(PopupTest, NothingWithoutARunningScene) {
    eng::Director::getInstance()->reset();
    g_addPopBox("x", true);
    g_addPopBox("x", receiver.get(), callfuncN_selector(Receiver::onClose), 0, true);
    g_addWarnBox("x", receiver.get(), callfuncN_selector(Receiver::onClose), 0);
    g_addWarnBox("x");
    g_addWarnBox4Quit("x");
    MyListener::getInstance()->addWaitingLayer();
    MyListener::getInstance()->removeWaitingLayer();
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(PopupTest, WaitingOverlayRemembersTheServerSecondAndTurns) {
    g_serverTime_sec = 12345;
    MyListener::getInstance()->addWaitingLayer();
    auto* w = dynamic_cast<WaitingLayer*>(scene()->getChildByTag(126));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->createdAt, 12345);
    auto* wheel = w->getChildByName("wheel");
    ASSERT_TRUE(wheel);
    driver->advance(0.25);
    // A quarter of a second makes a quarter turn, so the wheel needs one second for a full one.
    // The 10 degrees of tolerance allow for whole frame steps.
    EXPECT_NEAR(wheel->getRotation(), -90.f, 10.f);
    MyListener::getInstance()->removeWaitingLayer();
    EXPECT_FALSE(scene()->getChildByTag(126));
    MyListener::getInstance()->removeWaitingLayer();  // nothing to remove
    // The server time is a global, so it is set back for the tests that follow.
    g_serverTime_sec = 0;
}

} // namespace
