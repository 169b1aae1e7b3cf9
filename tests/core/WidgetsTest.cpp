/*
 * Checks the small interface helpers by creating widgets and reading back their sizes, positions,
 * pictures and colours. Only the menu test sends taps through a running scene; the others look at
 * the widgets directly and hold them with retain where they must outlive the helper calls. Core
 * state is reset around each test because the colour test fills the shared DataCacheManager.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/Widgets.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"

namespace {

class Widgets : public ::testing::Test {
protected:
    void SetUp() override { resetCoreState(); }
    void TearDown() override { resetCoreState(); }
    eng::TestDriver driver;
};

// The menu starts out hidden and ignores taps until it is shown. After that it catches them far
// apart, at (30, 40) and at (600, 1100), so it covers the screen and not just a button's area.
TEST_F(Widgets, NullMenuCatchesTapsOnlyWhileVisible) {
    auto* scene = eng::Scene::create();
    int taps = 0;
    eng::Menu* menu = g_createNullMenu(24, [&](eng::Ref*) { ++taps; });
    scene->addChild(menu, 24, 24);
    driver.runScene(scene);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getTag(), 24);
    driver.tapAt(eng::Vec2(30, 40));
    EXPECT_EQ(taps, 0);
    menu->setVisible(true);
    driver.tapAt(eng::Vec2(30, 40));
    driver.tapAt(eng::Vec2(600, 1100));
    EXPECT_EQ(taps, 2);
}

TEST_F(Widgets, SharperTextOnlyOnce) {
    auto* text = eng::ui::Text::create("hi", "", 20);
    // create() hands out an object that nobody owns yet. With no parent to hold it, retain keeps
    // it alive until the matching release.
    text->retain();
    gMakeMoreClear(text);
    gMakeMoreClear(text);
    // Doubling the font and halving the scale leaves the size on screen as it was. A second
    // doubling would give 80 and 0.25, so the call must recognise a text it has already treated.
    EXPECT_FLOAT_EQ(text->getFontSize(), 40);
    EXPECT_FLOAT_EQ(text->getScale(), 0.5f);
    text->release();
    // A new widget (possibly at a freed one's address) is treated afresh.
    auto* other = eng::ui::Text::create("ho", "", 10);
    other->retain();
    gMakeMoreClear(other);
    EXPECT_FLOAT_EQ(other->getFontSize(), 20);
    other->release();
}

// The strip leaves 20 on either side of its parent: 600 - 2 * 20 = 560 wide, starting at x 20. The
// text sits at 560 / 2 = 280, measured inside the strip and not in the parent.
TEST_F(Widgets, CaptionStrip) {
    auto* node = eng::Node::create();
    node->retain();
    node->setContentSize(eng::Size(600, 300));
    g_createBlackBackText(node, 7, "Manor", 8);
    auto* strip = dynamic_cast<eng::ui::Layout*>(node->getChildByTag(7));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(strip->getContentSize().width, 560);
    EXPECT_FLOAT_EQ(strip->getContentSize().height, 20);
    EXPECT_FLOAT_EQ(strip->getPosition().x, 20);
    EXPECT_FLOAT_EQ(strip->getPosition().y, 20);
    auto* text = dynamic_cast<eng::ui::Text*>(strip->getChildByTag(8));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "Manor");
    EXPECT_FLOAT_EQ(text->getFontSize(), 18);
    EXPECT_FLOAT_EQ(text->getPosition().x, 280);
    node->release();
}

// Style 3 has no pictures of its own and gets those of style 2. Style 1 uses one picture for both
// pressed and disabled.
TEST_F(Widgets, CustomButtonStyles) {
    struct Case {
        int style;
        const char *normal, *pressed, *disabled;
    } cases[] = {
        {1, "new/public/button1.png", "new/public/button2.png", "new/public/button2.png"},
        {2, "new/public/button12.png", "new/public/button13.png", "new/public/button14.png"},
        {4, "new/public/button5.png", "new/public/button6.png", "new/public/button7.png"},
        {3, "new/public/button12.png", "new/public/button13.png", "new/public/button14.png"},
    };
    for (const auto& c : cases) {
        auto* b = g_createCustomButton("OK", c.style);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getTitleText(), "OK");
        EXPECT_EQ(b->getNormalPicture().name, c.normal) << c.style;
        EXPECT_EQ(b->getPressedPicture().name, c.pressed) << c.style;
        EXPECT_EQ(b->getDisabledPicture().name, c.disabled) << c.style;
    }
}

// The order matters: the level 20 colour must be set first, or the unknown id 404 could not be
// seen to leave it alone. A negative id is not in the map either, but it sets white instead of
// changing nothing.
TEST_F(Widgets, HeroNameColour) {
    auto t = std::make_shared<Swordman>();
    t->id = 9;
    t->level = 20;
    DataCacheManager::getInstance()->swordmanMap[9] = t;
    auto* text = eng::ui::Text::create("Zhao", "", 20);
    text->retain();
    DataCacheManager::getInstance()->setHeroColor(9, text);
    EXPECT_EQ(text->getColor(), eng::Color3B(220, 70, 255));
    DataCacheManager::getInstance()->setHeroColor(404, text);  // unknown template: unchanged
    EXPECT_EQ(text->getColor(), eng::Color3B(220, 70, 255));
    DataCacheManager::getInstance()->setHeroColor(-3, text);
    EXPECT_EQ(text->getColor(), eng::Color3B(255, 255, 255));
    text->release();
}

}  // namespace
