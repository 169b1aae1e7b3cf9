/*
 * Sends taps and drags through nested, scaled panels and checks which widget takes a touch, what
 * it reports and how it looks afterwards. The fixture hangs a button inside two panels under the
 * running scene and lets it write to a log shared with the tests, which read there who was touched
 * and how. Cloning and resetting are tried on the same button, whose handler goes along with the
 * copy and so writes to the same log. Check box, slider, loading bar, text and image tests build
 * their own widgets and compare sizes, positions or events with numbers worked out by hand.
 */
#include <functional>

#include "UiTestUtil.h"
#include "platform/engine/Actions.h"

using namespace eng;
using namespace eng::ui;
using uitest::TouchLog;

namespace {

// The window rectangle comes from the inside out: in the inner panel the button covers x 30..70, y
// 40..60; halved and moved by 10 that is 25..45, 30..40 in the outer panel; doubled and moved by
// (100, 200) it is 150..190, 260..280. Changing a position or scale here moves the points tapped
// throughout the tests.
class WidgetTouchTest : public uitest::UiTest {
protected:
    // outer panel at (100, 200) scaled 2; inner panel at (10, 10) in it scaled 0.5; a 40 x 20 button
    // centred at (50, 50) in the inner panel. In window space the button covers x 150..190, y 260..280.
    void SetUp() override {
        // Runs first because it makes the scene that the outer panel is added to.
        UiTest::SetUp();
        outer = Layout::create();
        outer->setName("outer");
        outer->setContentSize(Size(200, 200));
        outer->setPosition(Vec2(100, 200));
        outer->setScale(2.f);
        scene->addChild(outer);
        inner = Layout::create();
        inner->setName("inner");
        inner->setContentSize(Size(100, 100));
        inner->setPosition(Vec2(10, 10));
        inner->setScale(0.5f);
        outer->addChild(inner);
        button = Button::create();
        button->setName("btnOk");
        // Stops the button from sizing itself by its content, so that the 40 x 20 set next holds
        // and the touch rectangle is known.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(40, 20));
        button->setPosition(Vec2(50, 50));
        button->addTouchEventListener(log.on("btnOk"));
        inner->addChild(button);
    }

    Layout* outer = nullptr;
    Layout* inner = nullptr;
    Button* button = nullptr;
    // The callbacks made by on() keep a pointer to this log, so it has to stay in one place while
    // the button can still be touched.
    TouchLog log;
};

// One tap goes by window point and one by the path of names; both must count. The log is compared
// whole after the first, so a stray "moved" would fail.
TEST_F(WidgetTouchTest, TapInsideScaledNestedPanelReachesButton) {
    driver.tapAt(Vec2(170, 270));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"btnOk:began", "btnOk:ended"}));
    EXPECT_TRUE(driver.tapWidget("outer/inner/btnOk"));
    EXPECT_EQ(button->getTapCount(), 2u);
}

TEST_F(WidgetTouchTest, TouchesJustOutsideTheScaledRectMiss) {
    // Each point lies 2 outside one edge: left of 150, right of 190, below 260, above 280.
    for (Vec2 p : {Vec2(148, 270), Vec2(192, 270), Vec2(170, 258), Vec2(170, 282)}) driver.tapAt(p);
    EXPECT_TRUE(log.lines.empty());
    driver.tapAt(Vec2(150, 260)); // the corner counts
    EXPECT_TRUE(log.has("btnOk:ended"));
}

TEST_F(WidgetTouchTest, TouchEndingOutsideIsNoTap) {
    driver.touchDown(Vec2(170, 270));
    // x 230 is 40 past the right edge, so the release there is reported as cancelled and leaves
    // the tap count at 0.
    driver.touchMove(Vec2(230, 270));
    driver.touchUp(Vec2(230, 270));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"btnOk:began", "btnOk:moved", "btnOk:cancelled"}));
    EXPECT_EQ(button->getTapCount(), 0u);
    EXPECT_FALSE(button->isHighlighted());
}

// The pressed look follows the finger while it is held, but the touch stays with the button after
// leaving it. What decides between a tap and a cancel is where the finger is let go.
TEST_F(WidgetTouchTest, FingerComingBackBeforeReleaseIsATap) {
    driver.touchDown(Vec2(170, 270));
    driver.touchMove(Vec2(230, 270));
    EXPECT_EQ(button->getLook(), Button::Look::NORMAL);
    driver.touchMove(Vec2(172, 271));
    EXPECT_EQ(button->getLook(), Button::Look::PRESSED);
    driver.touchUp(Vec2(172, 271));
    EXPECT_TRUE(log.has("btnOk:ended"));
}

TEST_F(WidgetTouchTest, HiddenDisabledOrUntouchableWidgetTakesNoTouchAndLetsItThrough) {
    // A second button right under the first one gets what the first does not take.
    Button* under = Button::create();
    under->ignoreContentAdaptWithSize(false);
    under->setContentSize(Size(400, 400));
    under->setPosition(Vec2(170, 270));
    under->addTouchEventListener(log.on("under"));
    // The z-order of -1 puts it behind the outer panel, so it is offered a touch after the button.
    // Being 400 x 400 around the same centre, it lies under every point tapped here.
    scene->addChild(under, -1);

    struct Case {
        // The cases share one button and one set of panels, so each undo has to restore exactly
        // what its apply changed, or the next case starts from a wrong state.
        const char* what;
        std::function<void()> apply, undo;
    };
    std::vector<Case> cases = {
        {"hidden", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"parent hidden", [&] { inner->setVisible(false); }, [&] { inner->setVisible(true); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"parent disabled", [&] { outer->setEnabled(false); }, [&] { outer->setEnabled(true); }},
        {"touch off", [&] { button->setTouchEnabled(false); }, [&] { button->setTouchEnabled(true); }},
        {"clipped by parent", [&] { inner->setContentSize(Size(45, 45)); inner->setClippingEnabled(true); },
         [&] { inner->setContentSize(Size(100, 100)); inner->setClippingEnabled(false); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        c.apply();
        // This point is (60, 55) in the inner panel: ((180 - 100) / 2 - 10) / 0.5 = 60 and ((275 -
        // 200) / 2 - 10) / 0.5 = 55. That is inside the button, yet outside the panel once it is
        // cut to 45 x 45, which is what the clipping case needs.
        driver.tapAt(Vec2(180, 275));
        EXPECT_FALSE(log.has("btnOk:began"));
        EXPECT_TRUE(log.has("under:ended"));
        c.undo();
        log.lines.clear();
        // The same tap after the undo shows that it was the case, and not the point, that kept the
        // button from taking the touch.
        driver.tapAt(Vec2(180, 275));
        EXPECT_TRUE(log.has("btnOk:ended"));
        EXPECT_FALSE(log.has("under:began")) << "the button swallows";
    }
}

TEST_F(WidgetTouchTest, DisabledButtonShowsDisabledPicture) {
    // The pictures are given in the order normal, pressed, disabled.
    button->loadTextures("pics/button.png", "pics/frame.png", "pics/box.png");
    button->setEnabled(false);
    EXPECT_EQ(button->getDisplayedPicture().name, "pics/box.png");
    button->setEnabled(true);
    EXPECT_EQ(button->getDisplayedPicture().name, "pics/button.png");
}

TEST_F(WidgetTouchTest, NonSwallowingWidgetSharesTheTouch) {
    Button* under = Button::create();
    under->ignoreContentAdaptWithSize(false);
    under->setContentSize(Size(400, 400));
    under->setPosition(Vec2(170, 270));
    under->addTouchEventListener(log.on("under"));
    scene->addChild(under, -1);
    // With swallowing off, the touch goes on to the widget behind, and both see it through to the
    // end.
    button->setSwallowTouches(false);
    driver.tapAt(Vec2(170, 270));
    EXPECT_TRUE(log.has("btnOk:ended"));
    EXPECT_TRUE(log.has("under:ended"));
}

TEST_F(WidgetTouchTest, ButtonMayRemoveItselfInItsHandler) {
    button->addTouchEventListener([](Ref* sender, TouchEventType t) {
        // The button leaves the tree while its own touch is still being handed out, so the
        // delivery must not depend on the parent still holding it.
        if (t == TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    driver.tapAt(Vec2(170, 270));
    EXPECT_EQ(inner->getChildrenCount(), 0);
    driver.tapAt(Vec2(170, 270)); // nothing there any more
}

TEST_F(WidgetTouchTest, TargetSelectorIsSkippedOnceTargetIsGone) {
    struct Screen : Node {
        int taps = 0;
        void onTouch(Ref*, TouchEventType t) {
            if (t == TouchEventType::ENDED) ++taps;
        }
        static Screen* create() { return createAutoreleased<Screen>(); }
    };
    // The screen is made autoreleased and this pointer holds it as well. It goes away only when
    // both have let go, which is why the reset below is followed by a frame.
    RefPtr<Screen> s(Screen::create());
    button->addTouchEventListener(s.get(), toucheventselector(Screen::onTouch));
    driver.tapAt(Vec2(170, 270));
    EXPECT_EQ(s->taps, 1);
    s.reset();
    driver.frame(); // the pool lets go of the screen
    driver.tapAt(Vec2(170, 270));
    // The log is written by the callback from the set-up, so that one keeps working beside the
    // target and selector added here.
    EXPECT_TRUE(log.has("btnOk:ended"));
}

TEST_F(WidgetTouchTest, SelectedLookLastsThroughTaps) {
    button->loadTextures("pics/button.png", "pics/frame.png");
    button->setSelected(true);
    EXPECT_EQ(button->getDisplayedPicture().name, "pics/frame.png");
    // A release would normally bring back the first picture; while selected is set, the second one
    // stays.
    driver.tapAt(Vec2(170, 270));
    EXPECT_EQ(button->getDisplayedPicture().name, "pics/frame.png");
    button->setSelected(false);
    EXPECT_EQ(button->getDisplayedPicture().name, "pics/button.png");
}

TEST_F(WidgetTouchTest, PressedZoomGrowsOnlyWhilePressed) {
    button->setPressedActionEnabled(true);
    driver.touchDown(Vec2(170, 270));
    EXPECT_FLOAT_EQ(button->getRendererScale(), 1.1f);
    driver.touchUp(Vec2(170, 270));
    EXPECT_FLOAT_EQ(button->getRendererScale(), 1.f);
}

// The copy is deep: its label is found under the same name but is another object. The touch
// callback is copied with the name it was made with, so a tap on the copy is logged as "btnOk"
// too.
TEST_F(WidgetTouchTest, CloneCarriesChildrenPropertiesAndHandlers) {
    Text* label = Text::create("go", "", 18);
    label->setName("txtLabel");
    button->addChild(label);
    button->setTitleText("OK");
    button->setTitleColor(Color3B(1, 2, 3));
    button->setTag(7);
    button->setUserFlag(true);
    Widget* copy = button->clone();
    ASSERT_NE(copy, nullptr);
    auto* b = dynamic_cast<Button*>(copy);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTitleText(), "OK");
    EXPECT_EQ(b->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_EQ(b->getTag(), 7);
    EXPECT_TRUE(b->getUserFlag());
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    auto* t = dynamic_cast<Text*>(b->getChildWidgetByName("txtLabel"));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, label);
    EXPECT_EQ(t->getString(), "go");
    // Away from the original, which ends at x 190, so the tap below can only come from the copy.
    b->setPosition(Vec2(300, 600));
    scene->addChild(b);
    driver.tapAt(b->getWorldCenter());
    EXPECT_TRUE(log.has("btnOk:ended"));
}

// A row used again is set back to what a fresh copy of its model would be; a row whose shape
// changed is refused untouched.
TEST_F(WidgetTouchTest, ResetToACopyInPlace) {
    Text* label = Text::create("go", "", 18);
    label->setName("txtLabel");
    button->addChild(label);
    button->setTag(7);
    RefPtr<Widget> row(button->clone());
    // The description taken before any change is the yardstick: after the reset the row must read
    // the same, children included.
    const std::string fresh = TestDriver::describeTree(row.get());
    auto* b = dynamic_cast<Button*>(row.get());
    b->setTag(99);
    b->setVisible(false);
    b->setColor(Color3B(9, 9, 9));
    dynamic_cast<Text*>(b->getChildWidgetByName("txtLabel"))->setString("changed");
    // Still running when the row is reset. If it were left alone it would go on moving the row
    // after its position had been set back.
    b->runAction(MoveBy::create(5.f, Vec2(100, 0)));
    // Makes sure the changes show in the description; otherwise the equality after the reset would
    // prove nothing.
    ASSERT_NE(TestDriver::describeTree(row.get()), fresh);
    EXPECT_TRUE(row->resetToCopyOf(*button));
    EXPECT_EQ(TestDriver::describeTree(row.get()), fresh);
    EXPECT_EQ(row->getNumberOfRunningActions(), 0);
    scene->addChild(row.get());
    row->setPosition(Vec2(300, 600));
    driver.tapAt(row->getWorldCenter());
    EXPECT_TRUE(log.has("btnOk:ended"));

    auto* extra = Text::create("x", "", 18);
    row->addChild(extra);
    extra->setString("mine");
    // The refusal must come before anything is written, so the extra child still says "mine".
    EXPECT_FALSE(row->resetToCopyOf(*button));
    EXPECT_EQ(extra->getString(), "mine");
    extra->removeFromParent();
    // The extra child is gone again, so the z-order of the model's label is now the one difference
    // in shape.
    label->setLocalZOrder(3);
    EXPECT_FALSE(row->resetToCopyOf(*button)) << "a child's z-order differs";
}

// A kept child of the row (or of its model) takes no part in the shape and is left as it is.
TEST_F(WidgetTouchTest, ResetToACopyKeepsANamedChild) {
    Text* label = Text::create("go", "", 18);
    label->setName("txtLabel");
    button->addChild(label);
    RefPtr<Widget> row(button->clone());
    auto* kept = Text::create("kept", "", 18);
    kept->setName("keptPart");
    kept->setPosition(Vec2(5, 6));
    row->addChild(kept, 4);
    dynamic_cast<Text*>(row->getChildWidgetByName("txtLabel"))->setString("changed");
    EXPECT_FALSE(row->resetToCopyOf(*button)) << "without the name the extra child is a change of shape";
    // Given the name, the reset passes over that child: the label goes back to "go" while the kept
    // text holds its string, place and parent.
    ASSERT_TRUE(row->resetToCopyOf(*button, "keptPart"));
    EXPECT_EQ(dynamic_cast<Text*>(row->getChildWidgetByName("txtLabel"))->getString(), "go");
    EXPECT_EQ(kept->getParent(), row.get());
    EXPECT_EQ(kept->getString(), "kept");
    EXPECT_EQ(kept->getPosition(), Vec2(5, 6));

    auto* modelsOwn = Text::create("model", "", 18);
    modelsOwn->setName("keptPart");
    button->addChild(modelsOwn);
    EXPECT_TRUE(row->resetToCopyOf(*button, "keptPart")) << "the model's own kept child is passed over too";
    EXPECT_EQ(kept->getString(), "kept");
    // Cloning with the name leaves the kept child out. The copy therefore lacks a child the row
    // has, and still counts as the same shape when reset with that name.
    RefPtr<Widget> copy(row->clone("keptPart"));
    EXPECT_EQ(copy->getChildByName("keptPart"), nullptr);
    EXPECT_NE(copy->getChildWidgetByName("txtLabel"), nullptr);
    EXPECT_TRUE(copy->resetToCopyOf(*row, "keptPart")) << "the copy has the row's other children";
    // Now the model has a kept child and the row has none; that is no change of shape either.
    row->removeChild(kept, true);
    EXPECT_TRUE(row->resetToCopyOf(*button, "keptPart"));
    label->setName("txtOther");
    EXPECT_FALSE(row->resetToCopyOf(*button, "keptPart")) << "the other children still make the shape";
}

TEST_F(WidgetTouchTest, SeekByNameFindsDirectAndNestedWidgets) {
    EXPECT_EQ(seekWidgetByName(scene, "btnOk"), button);
    // Each step of a path looks at any depth below the last one, so "outer/btnOk" finds the button
    // although the inner panel lies between. getChildWidgetByName looks at direct children only.
    EXPECT_EQ(seekWidgetByName(scene, "outer/btnOk"), button);
    EXPECT_EQ(seekWidgetByName<Button>(outer, "inner/btnOk"), button);
    // The name is found but the type does not match, which gives null and not a wrongly cast
    // pointer.
    EXPECT_EQ(seekWidgetByName<Text>(outer, "btnOk"), nullptr);
    EXPECT_EQ(seekWidgetByName(outer, "nothing"), nullptr);
    EXPECT_EQ(outer->getChildWidgetByName("btnOk"), nullptr) << "not a direct child";
    EXPECT_EQ(inner->getChildWidgetByName("btnOk"), button);
    EXPECT_EQ(Helper::seekWidgetByName(scene, "btnOk"), button);
}

TEST_F(WidgetTouchTest, CheckBoxTapFlipsAndReports) {
    CheckBox* box = CheckBox::create("pics/box.png", "", "pics/box.png", "", "");
    box->setPosition(Vec2(400, 600));
    scene->addChild(box);
    std::vector<CheckBoxEventType> seen;
    box->addEventListener([&](Ref*, CheckBoxEventType t) { seen.push_back(t); });
    // The size is taken from the picture, as no size is set here.
    EXPECT_EQ(box->getContentSize(), Size(30, 30));
    EXPECT_TRUE(driver.tapWidget(box));
    EXPECT_TRUE(box->isSelected());
    EXPECT_NE(box->getDisplayedCross(), nullptr);
    driver.tapWidget(box);
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(seen, (std::vector<CheckBoxEventType>{CheckBoxEventType::SELECTED, CheckBoxEventType::UNSELECTED}));
    box->setSelected(true); // by code: no event
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WidgetTouchTest, SliderFollowsTheFingerInWholePercents) {
    Slider* s = Slider::create();
    s->ignoreContentAdaptWithSize(false);
    s->setContentSize(Size(200, 20));
    s->setPosition(Vec2(320, 500)); // covers x 220..420
    scene->addChild(s);
    std::vector<int> seen;
    s->addEventListener([&](Ref* sender, SliderEventType) { seen.push_back(static_cast<Slider*>(sender)->getPercent()); });
    driver.touchDown(Vec2(270, 500));
    driver.touchMove(Vec2(321, 500));
    driver.touchMove(Vec2(500, 500));
    driver.touchUp(Vec2(500, 500));
    // The bar is 200 wide from x 220: 270 gives 50 / 200 = 25, 321 gives 50.5 and is reported as
    // 50, and 500 lies past the end and is held at 100. The release at the same place changes
    // nothing and adds no event.
    EXPECT_EQ(seen, (std::vector<int>{25, 50, 100}));
    s->setPercent(-5);
    EXPECT_EQ(s->getPercent(), 0);
    s->setPercent(150);
    EXPECT_EQ(s->getPercent(), 100);
}

TEST_F(WidgetTouchTest, LoadingBarFillsFromItsSide) {
    LoadingBar* bar = LoadingBar::create("pics/button.png", 30.f);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getContentSize(), Size(120, 40));
    // 30 percent of 120 is 36. Filled from the right, the same strip starts at 120 - 36 = 84.
    EXPECT_TRUE(bar->getFilledRect().equals(Rect(0, 0, 36, 40)));
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_TRUE(bar->getFilledRect().equals(Rect(84, 0, 36, 40)));
    bar->setPercent(140);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.f);
}

TEST_F(WidgetTouchTest, TextMeasuresUtf8AndKeepsAFixedArea) {
    Text* t = Text::create("ab中文", "", 20);
    EXPECT_EQ(t->getContentSize(), Size(60, 25)); // 2 x 10 + 2 x 20 wide, 1.25 lines high
    // Counts code points, not bytes: the string has 8 bytes in UTF-8.
    EXPECT_EQ(t->getStringLength(), 4u);
    t->setTextAreaSize(Size(45, 100));
    t->setString("ab中文字");
    EXPECT_EQ(t->getContentSize(), Size(45, 100));
    // "ab中" is 40 wide and the next character would make 60, more than 45. The widget keeps the
    // area it was given, however much the two lines take.
    EXPECT_EQ(t->getLines(), (std::vector<std::string>{"ab中", "文字"}));
    t->setTextHorizontalAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::CENTER);
}

TEST_F(WidgetTouchTest, PercentPlacedChildFollowsParentResize) {
    Layout* root = Layout::create();
    root->setContentSize(Size(640, 960));
    ImageView* frame = ImageView::create();
    frame->setPositionPercent(Vec2(0.5f, 0.5f));
    frame->setPositionType(PositionType::PERCENT);
    root->addChild(frame);
    // The place is worked out when the child is added, since it has no parent to measure before
    // that, and again when the parent's size changes: 0.5 x 1136 = 568.
    EXPECT_EQ(frame->getPosition(), Vec2(320, 480));
    root->setContentSize(Size(640, 1136));
    EXPECT_EQ(frame->getPosition(), Vec2(320, 568));
}

} // namespace
