// The top overlay: system and chat lines, the broadcast strip's runs and queue, the chat panel's
// countdown and toggle, and texts that arrive while no overlay is showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/TestDriver.h"
#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"

namespace {

using eng::VariantMap;

class TopLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<eng::TestDriver>();
        eng::FileUtils::getInstance()->setSearchPaths({(std::filesystem::current_path() / "Resources").string()});
        eng::FileUtils::getInstance()->purgeCache();
        MyListener::getInstance()->resetForTests();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        g_countryStrMap.clear();
        g_fillCodeMaps();
    }
    void TearDown() override {
        MyListener::getInstance()->resetForTests();
        driver.reset();
    }
    // A scene carrying a new overlay, as the main scenes do.
    TopLayer* showOverlay() {
        auto* scene = eng::Scene::create();
        auto* top = TopLayer::create();
        scene->addChild(top, kTopLayerTag, kTopLayerTag);
        driver->runScene(scene);
        return top;
    }
    static std::string line(TopLayer* top, int tag) { return top->chatLine(tag)->getString(); }
    static VariantMap player(int type, const char* nick, int country, const char* message) {
        return VariantMap{{"type", type}, {"nick_name", nick}, {"country_id", country}, {"message", message}};
    }
    std::unique_ptr<eng::TestDriver> driver;
};

TEST_F(TopLayerTest, SystemTextsKeepTheLastFourNewestAtTheBottom) {
    TopLayer* top = showOverlay();
    addMessage4Show("t1");
    EXPECT_EQ(line(top, 4), "t1");
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(line(top, tag), "");
    EXPECT_TRUE(top->chatPanel->isVisible());
    EXPECT_EQ(top->chatLine(4)->getColor(), eng::Color3B(255, 255, 0));

    for (const char* t : {"t2", "t3", "t4", "t5"}) addMessage4Show(t);
    EXPECT_EQ(MyListener::getInstance()->recentChatQueue.size(), 4u);
    EXPECT_EQ(line(top, 1), "t2");
    EXPECT_EQ(line(top, 4), "t5");
    // The lines sit top to bottom, 22 apart.
    EXPECT_EQ(top->chatLine(1)->getPositionY(), 66);
    EXPECT_EQ(top->chatLine(4)->getPositionY(), 0);
}

TEST_F(TopLayerTest, ChatLinesShowCountryNickAndColourByType) {
    struct Case {
        VariantMap record;
        std::string text;
        eng::Color3B colour;
    };
    const std::string you = g_getText("country_you");
    const Case cases[] = {
        {player(1, "Li", 3, "hi"), "[" + you + "]Li:hi", eng::Color3B(0, 255, 0)},
        {player(2, "Li", 3, "hi"), "[" + you + "]Li:hi", eng::Color3B(122, 200, 255)},
        {player(3, "Li", 3, "hi"), "[" + you + "]Li:hi", eng::Color3B(255, 165, 0)},
        {player(4, "Li", 3, "hi"), "[" + you + "]Li:hi", eng::Color3B(255, 255, 255)},
        {player(1, "Wu", 4, "x"), "[]Wu:x", eng::Color3B(0, 255, 0)},  // 4 is no country
        {VariantMap{{"type", 99}, {"message", "sys"}}, "sys", eng::Color3B(255, 255, 0)},
        {player(7, "Qi", 1, "odd"), "[" + g_getText("country_liang") + "]Qi:odd", eng::Color3B(255, 255, 0)},
    };
    TopLayer* top = showOverlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MyListener::pushLimited(MyListener::getInstance()->recentChatQueue, c.record, MyListener::kRecentChatLimit);
        top->refreshChatLayer();
        EXPECT_EQ(line(top, 4), c.text);
        EXPECT_EQ(top->chatLine(4)->getColor(), c.colour);
    }
    EXPECT_EQ(g_countryStrMap.count(4), 0u);
}

TEST_F(TopLayerTest, BroadcastStaysSixSecondsOrTenWithAType) {
    struct Case {
        VariantMap message;
        double stay;
        eng::Color3B colour;
    };
    const Case cases[] = {
        {VariantMap{{"message", "plain"}}, 6.0, eng::Color3B(255, 165, 0)},
        {VariantMap{{"message", "typed"}, {"type", 35}}, 10.0, eng::Color3B(255, 165, 0)},
        {VariantMap{{"message", "green"}, {"type", 20}}, 10.0, eng::Color3B(0, 255, 0)},
        {VariantMap{{"message", "red"}, {"type", 80}}, 10.0, eng::Color3B(243, 89, 89)},
        {VariantMap{{"message", "pink"}, {"type", 90}}, 10.0, eng::Color3B(248, 51, 228)},
    };
    const float half = eng::Director::getInstance()->getWinSize().width / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(eng::vString(c.message, "message"));
        TopLayer* top = showOverlay();
        addLampMessage4Show(c.message);
        EXPECT_FALSE(top->isLampIdle);
        EXPECT_TRUE(top->lampStrip->isVisible());
        EXPECT_EQ(top->lampText->getString(), eng::vString(c.message, "message"));
        EXPECT_EQ(top->lampText->getColor(), c.colour);
        EXPECT_EQ(top->lampText->getPositionX(), top->lampStrip->getContentSize().width);
        driver->advance(3.1);
        EXPECT_NEAR(top->lampText->getPositionX(), half, 0.5);
        driver->advance(c.stay - 0.2);
        EXPECT_NEAR(top->lampText->getPositionX(), half, 0.5);  // still waiting
        driver->advance(0.4);
        EXPECT_LT(top->lampText->getPositionX(), half);          // leaving
        EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
        driver->advance(4.0);
        EXPECT_TRUE(top->isLampIdle);
        EXPECT_FALSE(top->lampStrip->isVisible());
        EXPECT_TRUE(MyListener::getInstance()->lampQueue.empty());
    }
}

TEST_F(TopLayerTest, QueuedBroadcastsRunOneAfterAnother) {
    TopLayer* top = showOverlay();
    const float half = eng::Director::getInstance()->getWinSize().width / 2;
    for (const char* m : {"a", "b", "c"}) addLampMessage4Show(VariantMap{{"message", m}});
    EXPECT_EQ(top->lampText->getString(), "a");
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 3u);
    driver->advance(13.1);  // 3 + 6 + 4
    EXPECT_EQ(top->lampText->getString(), "b");
    EXPECT_FALSE(top->isLampIdle);
    // Coming in again from the strip's right end, just on its way to the middle.
    const float end = top->lampStrip->getContentSize().width, x = top->lampText->getPositionX();
    EXPECT_LE(std::min(end, half), x);
    EXPECT_LE(x, std::max(end, half));
    EXPECT_LT(std::abs(x - end), std::abs(x - half));
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 2u);
    driver->advance(13.0);
    EXPECT_EQ(top->lampText->getString(), "c");
    driver->advance(13.0);
    EXPECT_TRUE(top->isLampIdle);
    EXPECT_TRUE(MyListener::getInstance()->lampQueue.empty());
}

TEST_F(TopLayerTest, InterruptedBroadcastRunsAgainOnTheNextOverlay) {
    showOverlay();
    addLampMessage4Show(VariantMap{{"message", "long"}});
    driver->advance(5.0);
    TopLayer* next = showOverlay();
    EXPECT_EQ(next->lampText->getString(), "long");
    EXPECT_EQ(next->lampText->getPositionX(), next->lampStrip->getContentSize().width);
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
}

TEST_F(TopLayerTest, TwoOverlaysInASceneTransitionLoseNoBroadcast) {
    showOverlay();
    for (const char* m : {"a", "b"}) addLampMessage4Show(VariantMap{{"message", m}});
    driver->advance(12.8);  // "a" almost through its 13 s
    auto* scene = eng::Scene::create();
    auto* next = TopLayer::create();
    scene->addChild(next, kTopLayerTag, kTopLayerTag);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, scene));
    driver->frame();
    EXPECT_EQ(next->lampText->getString(), "a");
    // The old overlay ends its run of "a" while the scenes cross.
    driver->advance(1.0);
    ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
    // The new one ends its own run of "a" and goes on with "b".
    driver->advance(12.2);
    EXPECT_EQ(next->lampText->getString(), "b");
    EXPECT_FALSE(next->isLampIdle);
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
    driver->advance(13.1);
    EXPECT_TRUE(next->isLampIdle);
    EXPECT_TRUE(MyListener::getInstance()->lampQueue.empty());
}

TEST_F(TopLayerTest, AQueueRefilledOnAReconnectKeepsItsNewBroadcasts) {
    TopLayer* top = showOverlay();
    addLampMessage4Show(VariantMap{{"message", "old"}});
    driver->advance(5.0);
    DataCacheManager::getInstance()->clearAllCache();
    EXPECT_TRUE(MyListener::getInstance()->lampQueue.empty());
    addLampMessage4Show(VariantMap{{"message", "new1"}});
    addLampMessage4Show(VariantMap{{"message", "new2"}, {"type", 20}});
    EXPECT_EQ(top->lampText->getString(), "old");  // its run goes on
    driver->advance(8.1);
    EXPECT_EQ(top->lampText->getString(), "new1");
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 2u);
    driver->advance(13.1);
    EXPECT_EQ(top->lampText->getString(), "new2");
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
}

TEST_F(TopLayerTest, PanelClearsThirtyOneTicksAfterTheLastLine) {
    TopLayer* top = showOverlay();
    addMessage4Show("first");
    driver->advance(20.0);
    ASSERT_TRUE(top->chatPanel->isVisible());
    addMessage4Show("second");  // back to 30
    driver->advance(30.5);
    EXPECT_TRUE(top->chatPanel->isVisible());
    EXPECT_EQ(line(top, 4), "second");
    driver->advance(1.0);
    EXPECT_FALSE(top->chatPanel->isVisible());
    for (int tag = 1; tag <= 4; ++tag) EXPECT_EQ(line(top, tag), "");
    EXPECT_TRUE(MyListener::getInstance()->recentChatQueue.empty());

    // A later line starts over with only itself.
    addMessage4Show("third");
    EXPECT_TRUE(top->chatPanel->isVisible());
    EXPECT_EQ(line(top, 3), "");
    EXPECT_EQ(line(top, 4), "third");
}

TEST_F(TopLayerTest, ToggleSlidesThePanelAndTheNextOverlayKeepsTheState) {
    TopLayer* top = showOverlay();
    addMessage4Show("x");
    const float openX = top->chatPanel->getPositionX();
    ASSERT_TRUE(driver->tap(top->chatPanel->getChildByTag(TopLayer::kToggleTag)));
    driver->advance(0.6);
    EXPECT_TRUE(top->isChatClosed);
    EXPECT_NEAR(top->chatPanel->getPositionX(), openX - 350, 0.5);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("isChatClose", false));

    TopLayer* next = showOverlay();
    EXPECT_TRUE(next->isChatClosed);
    EXPECT_NEAR(next->chatPanel->getPositionX(), openX - 350, 0.5);
    // The chat record reappears on the new overlay.
    EXPECT_EQ(line(next, 4), "x");
    // The toggle is at the panel's right end, reachable even when slid out.
    eng::Node* toggle = next->chatPanel->getChildByTag(TopLayer::kToggleTag);
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(driver->tap(toggle));
    driver->advance(0.6);
    EXPECT_FALSE(next->isChatClosed);
    EXPECT_NEAR(next->chatPanel->getPositionX(), openX, 0.5);
    eng::UserDefault::destroyInstance();  // read back from the file
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("isChatClose", true));
}

// The lines are 440 wide from x 5 of the panel: the toggle at the panel's right end must begin where they end,
// open or slid out, so a long line is not cut by it.
TEST_F(TopLayerTest, TheToggleLiesBesideTheLinesNotOverTheirEnds) {
    TopLayer* top = showOverlay();
    addMessage4Show("[幽]吕奉先:国战在即，请各位备好粮草，明日辰时城下集合");
    eng::Node* toggle = top->chatPanel->getChildByTag(TopLayer::kToggleTag);
    ASSERT_TRUE(toggle);
    const eng::Rect box = toggle->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 445.f);
    EXPECT_FLOAT_EQ(box.getMaxX(), top->chatPanel->getContentSize().width);
    for (int tag = 1; tag <= 4; ++tag) EXPECT_LE(top->chatLine(tag)->getBoundingBox().getMaxX(), box.getMinX()) << tag;

    ASSERT_TRUE(driver->tap(toggle));
    driver->advance(0.6);
    ASSERT_TRUE(top->isChatClosed);
    const eng::Vec2 left = top->chatPanel->convertToWorldSpace(eng::Vec2(box.getMinX(), box.getMinY()));
    const eng::Vec2 right = top->chatPanel->convertToWorldSpace(eng::Vec2(box.getMaxX(), box.getMinY()));
    EXPECT_NEAR(left.x, 95.f, 0.5f);
    EXPECT_NEAR(right.x, 135.f, 0.5f);
}

TEST_F(TopLayerTest, TappingTheStripRaisesAndLowersIt) {
    TopLayer* top = showOverlay();
    addLampMessage4Show(VariantMap{{"message", "m"}});
    const float y = top->lampStrip->getPositionY();
    ASSERT_TRUE(driver->tap(top->lampStrip));
    driver->advance(1.1);
    EXPECT_TRUE(top->isStripRaised);
    EXPECT_NEAR(top->lampStrip->getPositionY(), y + 150, 0.5);
    ASSERT_TRUE(driver->tap(top->lampStrip));
    driver->advance(1.1);
    EXPECT_FALSE(top->isStripRaised);
    EXPECT_NEAR(top->lampStrip->getPositionY(), y, 0.5);
}

TEST_F(TopLayerTest, TextsWithoutAnOverlayWaitForTheNextOne) {
    driver->runScene(eng::Scene::create());
    addMessage4Show("while loading");
    addLampMessage4Show(VariantMap{{"message", "news"}});
    EXPECT_EQ(MyListener::getInstance()->recentChatQueue.size(), 1u);
    EXPECT_EQ(MyListener::getInstance()->lampQueue.size(), 1u);
    TopLayer* top = showOverlay();
    EXPECT_TRUE(top->chatPanel->isVisible());
    EXPECT_EQ(line(top, 4), "while loading");
    EXPECT_EQ(top->lampText->getString(), "news");
    EXPECT_FALSE(top->isLampIdle);
}

TEST_F(TopLayerTest, ClockShowsTheServerTimeFromTheFirstFrame) {
    g_serverTime_sec = 1600000000;
    TopLayer* top = showOverlay();
    EXPECT_EQ(top->clockLabel->getString(), g_dateToString(1600000000, "%H:%M:%S"));
    g_serverTime_sec = 1700000000;
    top->showSystemTime();
    EXPECT_EQ(top->clockLabel->getString(), g_dateToString(1700000000, "%H:%M:%S"));
    EXPECT_EQ(top->clockLabel->getString().size(), 8u);
}

}  // namespace
