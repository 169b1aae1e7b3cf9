// The shared ready-made widgets: the invisible full-window menu, sharper text, the caption strip and
// the custom button styles.
#include "ScreenTestSupport.h"

#include "core/WidgetHelpers.h"
#include "platform/ui/Layout.h"

using namespace screens_test;
using eng::Vec2;

namespace {

// Builds each shared widget through its helper and reads back tags, geometry, fonts and pictures.
// Catcher is a node that just counts calls, so a test can name it as a menu's target and see
// whether a tap got through. The tap test starts a plain scene and adds both nodes to it before
// running a frame; the other tests look at widgets that were never put on screen.
class Catcher : public eng::Node {
public:
    ENG_CREATE_FUNC(Catcher)
    void caught(eng::Ref*) { ++taps; }
    int taps = 0;
};

class WidgetHelpersTest : public ScreenTest {};

TEST_F(WidgetHelpersTest, NullMenuCatchesEveryTapOnlyWhileVisible) {
    runPlainScene();
    Catcher* catcher = Catcher::create();
    driver.scene()->addChild(catcher);
    eng::Menu* menu = g_createNullMenu(24, catcher, menu_selector(Catcher::caught));
    driver.scene()->addChild(menu, 24);
    driver.frame();
    EXPECT_EQ(menu->getTag(), 24);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(menu->getChildrenCount(), 1);
    eng::Node* item = menu->getChildren()[0];
    EXPECT_EQ(item->getTag(), 24);
    EXPECT_EQ(item->getContentSize(), eng::Size(640, 1136));
    EXPECT_EQ(item->getPosition(), Vec2(320, 568));

    // The count adds up over the whole test, so a zero here means the later 3 comes from the three
    // taps on the visible menu alone.
    driver.tapAt(Vec2(100, 100));
    EXPECT_EQ(catcher->taps, 0);
    menu->setVisible(true);
    // Points near two opposite corners and the exact centre of the 640 by 1136 window, so an item
    // that is too small or off centre misses one.
    for (Vec2 at : {Vec2(5, 5), Vec2(320, 568), Vec2(635, 1130)}) driver.tapAt(at);
    EXPECT_EQ(catcher->taps, 3);
}

TEST_F(WidgetHelpersTest, SharperTextDoublesTheFontSizeOnce) {
    eng::ui::Text* text = eng::ui::Text::create("gold", "", 20);
    gMakeMoreClear(text);
    // The second call must change nothing: 20 becomes 40 at scale 0.5, which still draws at size
    // 20, while doubling again would give 80.
    gMakeMoreClear(text);
    EXPECT_EQ(text->getFontSize(), 40);
    EXPECT_FLOAT_EQ(text->getScale(), 0.5f);
    gMakeMoreClear(nullptr);
}

TEST_F(WidgetHelpersTest, CaptionStripSpansTheNodeLessForty) {
    eng::Node* node = eng::Node::create();
    node->setContentSize(eng::Size(600, 300));
    g_createBlackBackText(node, 7, "Manor", 8);
    auto* strip = dynamic_cast<eng::ui::Layout*>(node->getChildByTag(7));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 7);
    // 600 less 40 is 560, and starting at x 20 leaves 20 free on both sides. The text then sits at
    // half of 560 by 20, which is (280, 10).
    EXPECT_EQ(strip->getContentSize(), eng::Size(560, 20));
    EXPECT_EQ(strip->getPosition(), Vec2(20, 20));
    EXPECT_EQ(strip->getBackGroundColorOpacity(), 165);
    auto* text = dynamic_cast<eng::ui::Text*>(strip->getChildByTag(8));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Manor");
    EXPECT_EQ(text->getFontSize(), 18);
    EXPECT_EQ(text->getLocalZOrder(), 8);
    EXPECT_EQ(text->getPosition(), Vec2(280, 10));
}

TEST_F(WidgetHelpersTest, CustomButtonStyles) {
    struct Case {
        int style;
        const char *normal, *pressed, *disabled;
    };
    // Style 3 gets the same three pictures as style 2, while style 1 uses one picture for both
    // pressed and disabled.
    const Case cases[] = {
        {1, "new/public/button1.png", "new/public/button2.png", "new/public/button2.png"},
        {2, "new/public/button12.png", "new/public/button13.png", "new/public/button14.png"},
        {4, "new/public/button5.png", "new/public/button6.png", "new/public/button7.png"},
        {3, "new/public/button12.png", "new/public/button13.png", "new/public/button14.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        eng::ui::Button* b = g_createCustomButton("Buy", c.style);
        EXPECT_EQ(b->getTitleText(), "Buy");
        EXPECT_EQ(b->getNormalPicture().name, c.normal);
        EXPECT_EQ(b->getPressedPicture().name, c.pressed);
        EXPECT_EQ(b->getDisabledPicture().name, c.disabled);
    }
}

} // namespace
