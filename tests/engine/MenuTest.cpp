/*
 * Checks which menu item a tap reaches and what its callback may do, and the point test of a
 * clipping node. Tests put menus on a Screen in the running scene, tap through the driver by name
 * or by position, and read the tags that Screen collected in order. Menus are placed at zero, so
 * item positions can be read as window coordinates.
 */
#include <gtest/gtest.h>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

class Screen : public Layer {
public:
    ENG_CREATE_FUNC(Screen)
    void onTap(Ref* sender) { taps.push_back(static_cast<Node*>(sender)->getTag()); }
    std::vector<int> taps;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.runScene(Scene::create());
        screen = Screen::create();
        driver.scene()->addChild(screen);
    }
    // The tag is what onTap records from the sender, and the name built from it ("item7" for 7) is
    // what driver.tap looks up. The item is centred on x, y: 40 wide at 100 covers 80 to 120.
    MenuItem* item(int tag, float x, float y, float w = 100, float h = 50) {
        auto* i = MenuItem::create(screen, menu_selector(Screen::onTap));
        i->setContentSize(Size(w, h));
        i->setPosition(x, y);
        i->setTag(tag);
        i->setName("item" + std::to_string(tag));
        return i;
    }
    TestDriver driver;
    Screen* screen = nullptr;
};

TEST_F(MenuTest, TapOnAnItemCallsItsTargetWithTheItemAsSender) {
    auto* menu = Menu::create(item(6, 100, 100), item(7, 300, 100));
    menu->setPosition(Vec2::ZERO);
    screen->addChild(menu);
    EXPECT_TRUE(driver.tap("item7"));
    driver.tapAt(Vec2(500, 500)); // no item there
    EXPECT_EQ(screen->taps, (std::vector<int>{7}));
}

TEST_F(MenuTest, HiddenMenusAndItemsTakeNoTouchesAndTheUpperMenuWins) {
    auto* lower = Menu::create(item(1, 320, 568));
    lower->setPosition(Vec2::ZERO);
    screen->addChild(lower, 5001);
    Size win = Director::getInstance()->getWinSize();
    // Both items lie under the point (320, 568), so only the order of the menus, 6000 over 5001,
    // decides which one gets the tap.
    auto* catcher = item(26, win.width / 2, win.height / 2, win.width, win.height); // window-sized tap catcher
    auto* upper = Menu::create(catcher);
    upper->setPosition(Vec2::ZERO);
    upper->setTag(91);
    screen->addChild(upper, 6000);
    driver.tapAt(Vec2(320, 568));
    EXPECT_EQ(screen->taps, (std::vector<int>{26}));
    // Hiding the menu is enough to take its item out of play; the item's own flag is not touched.
    upper->setVisible(false);
    driver.tapAt(Vec2(320, 568));
    EXPECT_EQ(screen->taps, (std::vector<int>{26, 1}));
    // Now the item is hidden while its menu stays visible, and the tap adds no third entry.
    lower->getChildByTag(1)->setVisible(false);
    driver.tapAt(Vec2(320, 568));
    EXPECT_EQ(screen->taps.size(), 2u);
}

TEST_F(MenuTest, ItemWithoutCallbackBlocksTouchesBelow) {
    auto* below = Menu::create(item(1, 320, 568));
    below->setPosition(Vec2::ZERO);
    screen->addChild(below, 1);
    // Created without target or callback, yet it covers the window and still uses up the tap, so
    // the item below hears nothing.
    auto* blocker = MenuItem::create();
    Size win = Director::getInstance()->getWinSize();
    blocker->setContentSize(win);
    blocker->setPosition(win.width / 2, win.height / 2);
    auto* top = Menu::create(blocker);
    top->setPosition(Vec2::ZERO);
    screen->addChild(top, 2);
    driver.tapAt(Vec2(320, 568));
    EXPECT_TRUE(screen->taps.empty());
}

TEST_F(MenuTest, CallbackMayRemoveTheScreenThatHoldsTheMenu) {
    WeakRef<Screen> weak(screen);
    // The callback removes the screen that holds the very menu being handled, so the menu code
    // must survive losing its owner during the call.
    auto* i = MenuItem::create([this](Ref*) { screen->removeFromParent(); });
    i->setContentSize(Size(100, 100));
    i->setPosition(50, 50);
    auto* menu = Menu::create(i);
    menu->setPosition(Vec2::ZERO);
    screen->addChild(menu);
    driver.tapAt(Vec2(50, 50));
    driver.frame();
    EXPECT_TRUE(weak.expired());
}

TEST_F(MenuTest, ScaledMenuItemHitsThroughTheTransform) {
    auto* i = item(3, 100, 100, 40, 40); // 80..120 unscaled
    i->setScale(2.f);                    // 60..140
    auto* menu = Menu::create(i);
    menu->setPosition(Vec2::ZERO);
    screen->addChild(menu);
    // 135 is inside 60..140 but would miss the unscaled 80..120. The next tap, at x 145, is
    // outside even the scaled item.
    driver.tapAt(Vec2(135, 135));
    driver.tapAt(Vec2(145, 100));
    EXPECT_EQ(screen->taps, (std::vector<int>{3}));
}

TEST_F(MenuTest, ClippingNodeKeepsStencilAndInversion) {
    auto* stencil = Node::create();
    stencil->setContentSize(Size(100, 100));
    // The stencil covers 50 to 150 on both axes. Inverted, the clip hides (100, 100) and shows
    // (10, 10).
    stencil->setPosition(50, 50);
    auto* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    screen->addChild(clip);
    // The stencil was never added as a child, so the clipping node itself must bring it on stage.
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_FALSE(clip->isPointShown(Vec2(100, 100))); // inside the hole of an inverted clip
    EXPECT_TRUE(clip->isPointShown(Vec2(10, 10)));
    EXPECT_EQ(clip->getAlphaThreshold(), 0.f);
}

} // namespace
