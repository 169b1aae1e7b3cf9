// The base screen driven as a player meets it: fitting to tall windows, nesting, the close button
// with its slide, the main menu's bottom bar, and the help button with its topic chooser.
#include "ScreenTestSupport.h"

#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/HelpLayer.h"
#include "ui/PopupFunctions.h"

using namespace screens_test;
using eng::Vec2;

namespace {

// The smallest real screen: a 500 x 600 frame in the window's centre with the close button beside it.
class FramedScreen : public BaseLayer {
public:
    ENG_CREATE_FUNC(FramedScreen)
    bool init() override {
        if (!BaseLayer::init()) return false;
        frame = eng::ui::Layout::create();
        frame->setName("imageBg");
        frame->setContentSize(nextFrameSize);
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(320, 568);
        addChild(frame, 1);
        moveCloseItemByFrame(frame, 50, 50);
        return true;
    }
    eng::ui::Layout* frame = nullptr;
    // The frame size of the screens made next.
    static eng::Size nextFrameSize;
};
eng::Size FramedScreen::nextFrameSize(500, 600);

class BaseLayerTest : public ScreenTest {
protected:
    void TearDown() override {
        FramedScreen::nextFrameSize = eng::Size(500, 600);
        ScreenTest::TearDown();
    }
    // Adds a new screen to the running scene at the usual z-order and lets it enter.
    FramedScreen* open(eng::Node* parent = nullptr, bool nested = false) {
        FramedScreen* s = FramedScreen::create();
        s->isNested = nested;
        (parent ? parent : driver.scene())->addChild(s, 107);
        driver.frame();
        return s;
    }
    static bool onStage(eng::Node* n) { return n && n->getParent() != nullptr; }
};

TEST_F(BaseLayerTest, TallWindowsShrinkTheScreenToTheDesignRatio) {
    struct Case {
        float frameW, frameH;
        float scale;
    };
    // Fit height: the window is 1136 high and as wide as the frame's ratio gives.
    const Case cases[] = {
        {640, 1136, 1.0f},             // exactly the design ratio
        {1080, 2160, 0.8875f},         // 568 x 1136, ratio 2.0
        {720, 1280, 1.775f / (1280.f / 720.f)},  // 1.7778, just taller
        {640, 960, 1.0f},              // wider than the design
        {1536, 2048, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << " x " << c.frameH);
        driver.setFrameSize(c.frameW, c.frameH);
        runPlainScene();
        FramedScreen* s = open();
        EXPECT_NEAR(s->getScale(), c.scale, 1e-4);
        // The mask reaches half a window beyond every edge and dims without taking touches.
        eng::Size win = eng::Director::getInstance()->getWinSize();
        ASSERT_EQ(s->getChildren().front(), s->maskPanel);
        EXPECT_EQ(s->maskPanel->getContentSize(), eng::Size(win.width * 2, win.height * 2));
        EXPECT_EQ(s->maskPanel->getPosition(), Vec2(-win.width / 2, -win.height / 2));
        EXPECT_EQ(s->maskPanel->getBackGroundColorOpacity(), 130);
        EXPECT_FALSE(s->maskPanel->isTouchEnabled());
    }
    EXPECT_FLOAT_EQ(BaseLayer::scaleForWindow(eng::Size(640, 640 * 1.775f)), 1.0f);
}

TEST_F(BaseLayerTest, NestedScreensShowAtScaleOne) {
    driver.setFrameSize(1080, 2160);
    runMainScene();
    FramedScreen* outer = open();
    FramedScreen* inner = open(outer, true);
    EXPECT_FLOAT_EQ(outer->getScale(), 0.8875f);
    EXPECT_FLOAT_EQ(inner->getScale(), 1.0f);
    // Its parent's scale applies to it: the close button sits where the outer one would.
    EXPECT_EQ(inner->closeButton->convertToWorldSpace(Vec2()), outer->closeButton->convertToWorldSpace(Vec2()));

    // A screen added to something other than a base screen keeps its own scale.
    eng::Node* holder = eng::Node::create();
    driver.scene()->addChild(holder, 107);
    FramedScreen* third = open(holder);
    EXPECT_FLOAT_EQ(third->getScale(), 0.8875f);
}

TEST_F(BaseLayerTest, AScreenOverAnotherShowsOneCloseButtonWhereverTheyLie) {
    // Held: the lower screen sits in a holder drawn before the upper one (a window of the main menu).
    enum class Over { Nested, Stacked, Held };
    struct Case {
        Over how;
        eng::Size upperFrame;
        bool lowerHidden;  // while the upper screen is shown
    };
    const Case cases[] = {
        {Over::Nested, {500, 600}, true},   // the same place
        {Over::Stacked, {500, 600}, true},
        {Over::Nested, {480, 620}, true},   // 10 further in and 10 lower: still over it
        {Over::Stacked, {300, 300}, true},  // far inside: hidden all the same
        {Over::Nested, {200, 240}, true},
        {Over::Held, {300, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.how) << " " << c.upperFrame.width);
        runMainScene();
        eng::Node* holder = nullptr;
        if (c.how == Over::Held) {
            holder = eng::Node::create();
            driver.scene()->addChild(holder, 106);
        }
        FramedScreen* lower = open(holder);
        FramedScreen::nextFrameSize = c.upperFrame;
        FramedScreen* upper = open(c.how == Over::Nested ? lower : nullptr, c.how == Over::Nested);
        FramedScreen::nextFrameSize = eng::Size(500, 600);
        EXPECT_TRUE(upper->closeButton->isVisible());
        EXPECT_EQ(lower->closeButton->isVisible(), !c.lowerHidden);

        // Closing the upper screen brings the lower one's back, and it closes the lower screen.
        eng::WeakRef<FramedScreen> weakUpper(upper), weakLower(lower);
        ASSERT_TRUE(driver.tap(upper->closeButton));
        driver.advance(0.5);
        ASSERT_FALSE(weakUpper);
        ASSERT_TRUE(weakLower);
        EXPECT_TRUE(lower->closeButton->isVisible());
        ASSERT_TRUE(driver.tap(lower->closeButton));
        driver.advance(0.5);
        EXPECT_FALSE(weakLower);
    }
}

TEST_F(BaseLayerTest, ClosingAScreenLeavesHiddenWhatAScreenOpenedAfterItCovers) {
    runMainScene();
    FramedScreen* lower = open();
    FramedScreen* first = open();
    FramedScreen* second = open();
    EXPECT_FALSE(lower->closeButton->isVisible());
    EXPECT_FALSE(first->closeButton->isVisible());
    // The first screen goes while the second stays: the lower one's button stays hidden under it.
    eng::WeakRef<FramedScreen> weakFirst(first), weakSecond(second);
    first->btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    ASSERT_FALSE(weakFirst);
    EXPECT_FALSE(lower->closeButton->isVisible());
    EXPECT_TRUE(second->closeButton->isVisible());
    ASSERT_TRUE(driver.tap(second->closeButton));
    driver.advance(0.5);
    ASSERT_FALSE(weakSecond);
    EXPECT_TRUE(lower->closeButton->isVisible());
}

TEST_F(BaseLayerTest, AScreenDrawnUnderAnotherLeavesTheTopCloseButtonAlone) {
    runMainScene();
    FramedScreen* top = open();
    FramedScreen* under = FramedScreen::create();
    driver.scene()->addChild(under, 100);
    driver.frame();
    EXPECT_TRUE(top->closeButton->isVisible());
    EXPECT_TRUE(under->closeButton->isVisible());
    // A lower screen that goes first takes nothing of the top one's with it.
    under->btnCloseCallBack(under->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    EXPECT_TRUE(top->closeButton->isVisible());

    // A covered screen that goes first, in code: the top one closes after it without touching it.
    FramedScreen* upper = open();
    EXPECT_FALSE(top->closeButton->isVisible());
    eng::WeakRef<FramedScreen> weakTop(top), weakUpper(upper);
    top->btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    ASSERT_FALSE(weakTop);
    ASSERT_TRUE(driver.tap(upper->closeButton));
    driver.advance(0.5);
    EXPECT_FALSE(weakUpper);
}

TEST_F(BaseLayerTest, CloseButtonSitsBesideTheFrameAndSlidesTheScreenOut) {
    runMainScene();
    FramedScreen* s = open();
    ASSERT_NE(s->closeButton, nullptr);
    EXPECT_EQ(s->closeButton->getTag(), BaseLayer::kCloseButtonTag);
    EXPECT_EQ(s->getChildByTag(BaseLayer::kCloseButtonTag), s->closeButton);
    EXPECT_EQ(s->closeButton->getAnchorPoint(), Vec2(0, 0));
    // 320 + 250 - 50 - 36, and 568 - 300 - 50 from the frame's lower edge.
    EXPECT_EQ(s->closeButton->getPosition(), Vec2(484, 218));
    EXPECT_TRUE(s->closeButton->isPressedActionEnabled());
    EXPECT_EQ(s->closeButton->getNormalPicture().name, "new/public/close.png");

    eng::WeakRef<FramedScreen> weak(s);
    ASSERT_TRUE(driver.tap(s->closeButton));
    driver.advance(0.2);
    ASSERT_TRUE(weak);
    EXPECT_NEAR(s->getPositionX(), 320, 12);  // half-way through the 640 slide
    driver.advance(0.25);
    EXPECT_FALSE(weak);
}

TEST_F(BaseLayerTest, CloseTapsThatMustNotClose) {
    enum class How { EndedOutside, WhileLocked, BeganOnly, Cancelled };
    for (How how : {How::EndedOutside, How::WhileLocked, How::BeganOnly, How::Cancelled}) {
        SCOPED_TRACE(static_cast<int>(how));
        runMainScene();
        FramedScreen* s = open();
        Vec2 at = s->closeButton->getWorldCenter();
        switch (how) {
        case How::EndedOutside:
            driver.touchDown(at);
            driver.touchMove(at + Vec2(150, 150));
            driver.touchUp(at + Vec2(150, 150));
            break;
        case How::WhileLocked:
            s->isCloseLocked = true;
            driver.tap(s->closeButton);
            break;
        case How::BeganOnly: driver.touchDown(at); break;
        case How::Cancelled:
            driver.touchDown(at);
            driver.touchCancel(at);
            break;
        }
        driver.advance(1.0);
        EXPECT_TRUE(onStage(s));
        EXPECT_EQ(s->getPosition(), Vec2(0, 0));
        if (how == How::BeganOnly) driver.touchUp(at + Vec2(300, 300));
        // Once unlocked, the same button closes the screen.
        s->isCloseLocked = false;
        eng::WeakRef<FramedScreen> weak(s);
        driver.tap(s->closeButton);
        driver.advance(0.5);
        EXPECT_FALSE(weak);
    }
}

TEST_F(BaseLayerTest, TwoCloseTapsDuringTheSlideCloseOnce) {
    TopMenu* menu = runMainScene();
    FramedScreen* s = open();
    eng::WeakRef<FramedScreen> weak(s);
    driver.tap(s->closeButton);
    driver.advance(0.2);
    ASSERT_TRUE(weak);
    driver.tap(s->closeButton);
    menu->setBottomVisible(false);
    driver.advance(0.25);  // the first slide ends: the screen goes and the second slide with it
    EXPECT_FALSE(weak);
    EXPECT_TRUE(menu->isBottomVisible());
    menu->setBottomVisible(false);
    driver.advance(1.0);
    EXPECT_FALSE(menu->isBottomVisible());  // nothing of the second slide ran later
}

TEST_F(BaseLayerTest, ClosingInCodeAndWithoutSender) {
    runMainScene();
    FramedScreen* a = open();
    FramedScreen* b = open();
    eng::WeakRef<FramedScreen> wa(a), wb(b);
    a->btnCloseCallBack(a->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    b->btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    a->btnCloseCallBack(a->closeButton, eng::ui::TOUCH_EVENT_BEGAN);
    driver.advance(0.5);
    EXPECT_FALSE(wa);
    EXPECT_FALSE(wb);
}

TEST_F(BaseLayerTest, MainMenuBottomBarFollowsTopLevelScreens) {
    struct Case {
        const char* name;
        bool menuVisible;    // the main menu itself
        bool barBefore;      // its bottom bar before the screen opens
        bool barWhileOpen;
        bool barAfterClose;
    };
    const Case cases[] = {
        {"shown bar", true, true, false, true},
        {"bar hidden for another reason", true, false, false, true},
        {"main menu hidden: untouched at opening, shown at closing", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopMenu* menu = runMainScene();
        menu->setVisible(c.menuVisible);
        menu->setBottomVisible(c.barBefore);
        FramedScreen* s = open();
        eng::WeakRef<FramedScreen> weak(s);
        EXPECT_EQ(menu->isBottomVisible(), c.barWhileOpen);
        driver.tap(s->closeButton);
        driver.advance(0.5);
        EXPECT_FALSE(weak);
        EXPECT_EQ(menu->isBottomVisible(), c.barAfterClose);
    }
}

TEST_F(BaseLayerTest, NestedScreensLeaveTheBottomBarHidden) {
    TopMenu* menu = runMainScene();
    FramedScreen* outer = open();
    FramedScreen* inner = FramedScreen::create();
    outer->addNestedScreen(inner);
    driver.frame();
    EXPECT_TRUE(inner->isNested);
    EXPECT_EQ(inner->getParent(), outer);
    ASSERT_FALSE(menu->isBottomVisible());
    eng::WeakRef<FramedScreen> weak(inner);
    driver.tap(inner->closeButton);
    driver.advance(0.5);
    EXPECT_FALSE(weak);
    EXPECT_FALSE(menu->isBottomVisible());
    driver.tap(outer->closeButton);
    driver.advance(0.5);
    EXPECT_TRUE(menu->isBottomVisible());

    // A screen removed by other means skips the close step: the bar stays as it was.
    FramedScreen* third = open();
    third->removeFromParent();
    driver.advance(0.5);
    EXPECT_FALSE(menu->isBottomVisible());
}

TEST_F(BaseLayerTest, ScenesWithoutMainMenuOpenAndCloseScreens) {
    runPlainScene();
    eng::Node* notMenu = eng::Node::create();  // tag 106 but not the main menu
    driver.scene()->addChild(notMenu, kTopMenuTag, kTopMenuTag);
    FramedScreen* s = open();
    eng::WeakRef<FramedScreen> weak(s);
    driver.tap(s->closeButton);
    driver.advance(0.5);
    EXPECT_FALSE(weak);
}

TEST_F(BaseLayerTest, BackKeyAsksToQuitOnlyWhereAScreenTurnsKeysOn) {
    runMainScene();
    FramedScreen* s = open();
    driver.pressBack();
    driver.frame();
    EXPECT_EQ(driver.scene()->getChildByTag(kWarnBoxTag), nullptr);
    s->setKeyboardEnabled(true);
    driver.pressBack();
    driver.frame();
    EXPECT_NE(driver.scene()->getChildByTag(kWarnBoxTag), nullptr);
}

TEST_F(BaseLayerTest, HelpListParsing) {
    struct Case {
        const char* list;
        std::map<int, std::string> entries;
    };
    const Case cases[] = {
        {"12,Battles!3,Troops", {{3, "Troops"}, {12, "Battles"}}},
        {"5,First!5,Second", {{5, "First"}}},
        {"1,One!", {{1, "One"}}},
        {"1,One!nocomma!!2,Two", {{1, "One"}, {2, "Two"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(BaseLayer::parseHelpList(c.list), c.entries);
    }
}

class HelpScreen : public FramedScreen {
public:
    ENG_CREATE_FUNC(HelpScreen)
    bool init() override {
        if (!FramedScreen::init()) return false;
        setHelpBtnByFrame(frame, 0, 0, "12,Battles!3,Troops");
        return true;
    }
};

TEST_F(BaseLayerTest, HelpChooserListsTopicsByIdAndOpensTheChosenPage) {
    runMainScene();
    eng::Node* parent = eng::Node::create();
    driver.scene()->addChild(parent, 107);
    HelpScreen* s = HelpScreen::create();
    parent->addChild(s, 107);
    driver.frame();

    ASSERT_NE(s->helpButton, nullptr);
    EXPECT_EQ(s->helpButton->getTag(), BaseLayer::kHelpButtonTag);
    EXPECT_EQ(s->helpButton->getLocalZOrder(), 100);
    EXPECT_EQ(s->helpButton->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(s->helpButton->getPosition(), Vec2(570, 868));  // the frame's upper right corner

    ASSERT_TRUE(driver.tap(s->helpButton));
    driver.advance(0.3);
    ChooseBox* box = childOfType<ChooseBox>(driver.scene());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 10000);
    EXPECT_EQ(box->getTag(), eng::Node::INVALID_TAG);
    EXPECT_TRUE(box->isNested);
    EXPECT_EQ(box->titleText->getString(), "choose a topic");
    ASSERT_EQ(box->itemList->getItemsCount(), 2);
    auto rowText = [&](int i) {
        return eng::ui::seekWidgetByName<eng::ui::Text>(box->itemList->getItem(i), "txtItem")->getString();
    };
    EXPECT_EQ(rowText(0), "Troops");
    EXPECT_EQ(box->itemList->getItem(0)->getTag(), 3);
    EXPECT_EQ(rowText(1), "Battles");
    EXPECT_EQ(box->itemList->getItem(1)->getTag(), 12);
    EXPECT_EQ(box->selectedKey, 0);

    ASSERT_TRUE(driver.tap(box->itemList->getItem(1)));
    eng::WeakRef<ChooseBox> weak(box);
    ASSERT_TRUE(driver.tap(box->confirmButton));
    driver.frame();
    EXPECT_FALSE(weak);

    HelpLayer* help = childOfType<HelpLayer>(parent);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->pageCode, 12);
    EXPECT_TRUE(help->isNested);
    EXPECT_EQ(help->getLocalZOrder(), 20000);
    EXPECT_TRUE(s->getParent());  // the screen itself stays
}

TEST_F(BaseLayerTest, HelpChooserCancelReportsNothing) {
    TopMenu* menu = runMainScene();
    HelpScreen* s = HelpScreen::create();
    driver.scene()->addChild(s, 107);
    driver.frame();
    driver.tap(s->helpButton);
    driver.advance(0.3);
    ChooseBox* box = childOfType<ChooseBox>(driver.scene());
    ASSERT_NE(box, nullptr);
    eng::WeakRef<ChooseBox> weak(box);
    driver.tap(box->cancelButton);
    driver.advance(0.5);
    EXPECT_FALSE(weak);
    EXPECT_FALSE(menu->isBottomVisible());  // the chooser is nested; the screen is still open
    EXPECT_EQ(childOfType<HelpLayer>(driver.scene()), nullptr);
}

TEST_F(BaseLayerTest, HelpButtonWithEmptyListIgnoresTaps) {
    runMainScene();
    FramedScreen* s = open();
    s->setHelpBtnByFrame(s->frame, 20, -70, "");
    driver.frame();
    EXPECT_EQ(s->helpButton->getPosition(), Vec2(550, 938));
    driver.tap(s->helpButton);
    driver.advance(0.3);
    EXPECT_EQ(childOfType<ChooseBox>(driver.scene()), nullptr);
}

} // namespace
