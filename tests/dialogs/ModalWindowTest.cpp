// Every kind of pop-up and window keeps the touches that land on it or beside it from the screen
// beneath while it is open, and lets them through again once it is gone.
#include "DialogTestSupport.h"

#include "equipment/PackageTab2.h"
#include "platform/ui/ImageView.h"
#include "ui/ChooseBox.h"
#include "ui/GuideLayer.h"
#include "ui/HelpLayer.h"
#include "ui/InputNumber.h"
#include "ui/MallBuy.h"
#include "ui/ScreenLayout.h"
#include "ui/ViewInfo.h"

using namespace dialogs_test;

namespace {

// The screen beneath: a button that sends a request when a tap reaches it.
class Beneath : public eng::Layer {
public:
    ENG_CREATE_FUNC(Beneath)
    eng::ui::Button* addProbe(const std::string& name) {
        // Loaded from the same public art the game uses; both probes differ only in their name and
        // position, and both send the same request.
        auto* b = eng::ui::Button::create("new/public/button5.png");
        b->setName(name);
        // Turned off so that the 24 by 24 size set next holds instead of the picture's own size.
        // placeProbes relies on probes this small.
        b->ignoreContentAdaptWithSize(false);
        b->setContentSize(eng::Size(24, 24));
        b->addTouchEventListener([](eng::Ref*, eng::ui::TouchEventType type) {
            // Only the end of a touch counts, so one tap sends one request. The exact counts in
            // the tests depend on this.
            if (type != eng::ui::TOUCH_EVENT_ENDED) return;
            VariantMap params;
            MyListener::getInstance()->sendExtensionMessage("probe.tap", &params);
        });
        addChild(b);
        return b;
    }
};

class Caller : public eng::Node {
public:
    ENG_CREATE_FUNC(Caller)
    void result(eng::Node*) { ++results; }
    // Stays 0 as long as no dialog hands a result to its caller.
    int results = 0;
};

// Each test puts the two probes where a window does or does not lie, taps them, and judges by what
// tapWidget returns. The first test also counts the requests that the probes send.
class ModalWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A help list with one entry, T1, that holds a single title and content. It has to be in
        // place before the help pages case creates its HelpLayer.
        writeFile("new/plist/help.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array><dict><key>name</key>"
                  "<string>T1</string><key>array</key><array><dict><key>title</key><string>a</string>"
                  "<key>content</key><string>b</string></dict></array></dict></array></plist>");
        auto p = std::make_shared<Property>();
        // The same id is handed to MallBuy::setParams in the buy dialog case, so that dialog finds
        // its item in the cache.
        p->id = 410;
        p->name = "药";
        p->info = "说明";
        DataCacheManager::getInstance()->propertyMap[p->id] = p;
        connect();
        menu = runMainScene();
        beneath = Beneath::create();
        // Windows added to the scene use 107 and up, so they sort above this layer. Those added to
        // the menu are ordered among the menu's children, so their numbers do not compare with
        // 100.
        scene()->addChild(beneath, 100);
        under = beneath->addProbe("under");
        beside = beneath->addProbe("beside");
        caller = Caller::create();
        scene()->addChild(caller);
    }

    // Puts the probes under the window's frame, near its left edge, and beside it.
    void placeProbes(eng::Node* window) {
        // A window must have a widget of this name, or the test cannot tell where its frame lies.
        auto* frame = eng::ui::seekWidgetByName(window, "imageBg");
        ASSERT_NE(frame, nullptr);
        const eng::Rect box = g_worldBox(frame);
        ASSERT_GT(box.getMinX(), 0.f);
        // World coordinates serve as positions because no test moves or scales the Beneath layer.
        // With a frame whose lower left corner is at (60, 100) and whose height is 800, the probe
        // goes to (74, 700).
        under->setPosition(Vec2(box.getMinX() + 14, box.getMinY() + box.size.height * 0.75f));
        // Beside: below the frame when there is room, else in the window's lower left corner.
        const float y = box.getMinY() > 40 ? box.getMinY() / 2 : 14;
        // For a frame corner at (60, 100) this gives (30, 50). For one at (20, 30) there is too
        // little room on both sides, and the probe goes to (14, 14).
        beside->setPosition(Vec2(box.getMinX() > 40 ? box.getMinX() / 2 : 14, y));
        // If the probe lay inside the frame, both taps would test the same thing and the area
        // beside the window would go unchecked.
        ASSERT_FALSE(box.containsPoint(beside->getWorldCenter()));
    }

    // Builds a window without a layout file. The frame is named imageBg because placeProbes
    // searches for that name, and the close item is placed by the same frame. z orders the window
    // among the scene's children, while globalZ is set on the window node itself.
    BaseLayer* framedWindow(int z, float globalZ) {
        BaseLayer* window = BaseLayer::create();
        auto* frame = eng::ui::ImageView::create("new/public/popup_boxbg.png");
        frame->setName("imageBg");
        frame->setPosition(Vec2(320, 568));
        window->addChild(frame);
        window->moveCloseItemByFrame(frame, 50, 50);
        window->setGlobalZOrder(globalZ);
        scene()->addChild(window, z);
        return window;
    }

    // Counts the taps that got through on either probe. The total keeps growing during a test, so
    // callers compare it with a value taken earlier.
    size_t probeRequests() const { return requests("probe.tap").size(); }

    TopMenu* menu = nullptr;
    Beneath* beneath = nullptr;
    eng::ui::Button* under = nullptr;
    eng::ui::Button* beside = nullptr;
    Caller* caller = nullptr;
};

TEST_F(ModalWindowTest, NoTapReachesTheScreenBeneathWhileAWindowIsOpen) {
    struct Case {
        const char* name;
        // Called inside the loop, so a window is built only when its turn comes, after the one
        // before it has been closed.
        std::function<BaseLayer*()> open;
    };
    const Case cases[] = {
        {"list chooser",
         [&] {
             ChooseBox* box = ChooseBox::create();
             box->setParams(caller, callfuncN_selector(Caller::result), "pick", {{1, "a"}, {2, "b"}}, 0);
             scene()->addChild(box, 10000);
             return box;
         }},
        {"number picker",
         [&] {
             InputNumber* picker = InputNumber::create();
             picker->setParams(caller, callfuncN_selector(Caller::result), "how many", 10, 1);
             scene()->addChild(picker, 2000);
             return picker;
         }},
        {"buy dialog",
         [&] {
             MallBuy* dialog = MallBuy::create();
             dialog->setParams(caller, callfuncN_selector(Caller::result), 10, 410, 1, 20, 7);
             scene()->addChild(dialog, 2000);
             return dialog;
         }},
        {"help pages",
         [&] {
             HelpLayer* help = HelpLayer::create(1);
             menu->addChild(help, 20);
             return help;
         }},
        {"text pop-up",
         [&] {
             ViewInfo* info = ViewInfo::create("new/public/probablity.png", "odds", "one in ten");
             scene()->addChild(info, 150);
             return info;
         }},
        {"guide menu",
         [&] {
             GuideLayer* guide = GuideLayer::create(0);
             menu->addChild(guide, 2007);
             return guide;
         }},
        {"tab window",
         [&] {
             PackageTab2* bag = PackageTab2::create();
             menu->addChild(bag, PackageTab2::kMainMenuZOrder);
             return bag;
         }},
        {"window built in code", [&] { return framedWindow(107, 0); }},
        // As the auction window is drawn: its own buttons still come first.
        {"window with a global z-order", [&] { return framedWindow(107, 50); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseLayer* window = c.open();
        ASSERT_NE(window, nullptr);
        // Closing takes the window out of the scene. This reference keeps it alive, so that
        // onStage can still be asked about it afterwards.
        eng::RefPtr<BaseLayer> keep(window);
        driver.advance(0.3);  // past any pop-in
        placeProbes(window);
        // Each finished case adds two requests, so the second case starts from 2 and expects 3 and
        // then 4.
        const size_t sent = probeRequests();
        EXPECT_FALSE(driver.tapWidget(under));
        EXPECT_FALSE(driver.tapWidget(beside));
        // A request may show up some time after the tap, so the test waits a little before it
        // concludes that nothing was sent.
        EXPECT_FALSE(pumpUntil([&] { return probeRequests() > sent; }, 0.3));
        // The blocked taps must not act on the window either: it stays open and the caller gets no
        // result.
        EXPECT_TRUE(onStage(window));
        EXPECT_EQ(caller->results, 0);
        // The window's own close button still works, and then the screen beneath takes taps again.
        ASSERT_NE(window->closeButton, nullptr);
        ASSERT_TRUE(driver.tapWidget(window->closeButton));
        // Long enough for a window that slides out to finish and leave the scene.
        driver.advance(0.5);
        EXPECT_FALSE(onStage(window));
        EXPECT_TRUE(driver.tapWidget(beside));
        // Waiting after each tap ties one new request to one tap, first for the probe beside the
        // window and then for the one under it.
        ASSERT_TRUE(pumpUntil([&] { return probeRequests() == sent + 1; }));
        EXPECT_TRUE(driver.tapWidget(under));
        ASSERT_TRUE(pumpUntil([&] { return probeRequests() == sent + 2; }));
    }
}

TEST_F(ModalWindowTest, AWindowSlidAsideWithItsMaskHiddenHoldsOnlyWhatItStillCovers) {
    BaseLayer* window = BaseLayer::create();
    scene()->addChild(window, 107);
    driver.frame();
    // A point well inside the window while it stands at its normal place.
    under->setPosition(Vec2(320, 300));
    EXPECT_FALSE(driver.tapWidget(under));
    // Slid up by the window's height, as the march window does while the player picks a city.
    window->setPositionY(1136);
    // Both steps matter: the window's own area now begins at y 1136, far above the probe at y 300,
    // and the mask no longer holds touches outside it.
    window->maskPanel->setVisible(false);
    EXPECT_TRUE(driver.tapWidget(under));
    // A hidden window holds nothing.
    window->setPositionY(0);
    window->maskPanel->setVisible(true);
    // Shows that the window blocks again once it is back, so the tap that passes below is due to
    // setVisible(false) alone.
    EXPECT_FALSE(driver.tapWidget(under));
    window->setVisible(false);
    EXPECT_TRUE(driver.tapWidget(under));
}

TEST_F(ModalWindowTest, AShrunkScreenOnATallWindowHoldsTheStripsAboveAndBelowIt) {
    // Set before the window is created, so that the window is made for this screen shape.
    driver.setFrameSize(640, 1280, eng::ResolutionPolicy::FIXED_WIDTH);  // ratio 2.0: screens at 0.8875
    BaseLayer* window = BaseLayer::create();
    scene()->addChild(window, 107);
    driver.frame();
    // The probe positions below are worked out from this scale: 1280 * 0.8875 = 1136, which leaves
    // 144, or 72 at each end.
    ASSERT_FLOAT_EQ(window->getScale(), 0.8875f);
    // The shrunk screen spans y 72 to 1208; the strips outside it are still the window's.
    under->setPosition(Vec2(320, 30));
    beside->setPosition(Vec2(320, 1250));
    EXPECT_FALSE(driver.tapWidget(under));
    EXPECT_FALSE(driver.tapWidget(beside));
    window->removeFromParent();
    EXPECT_TRUE(driver.tapWidget(under));
    EXPECT_TRUE(driver.tapWidget(beside));
}

TEST_F(ModalWindowTest, AWindowsOwnListStillScrollsAndItsRowsStillTake) {
    ChooseBox* box = ChooseBox::create();
    std::map<int, std::string> items;
    // Enough rows that the list has somewhere to scroll. Key and label share their number, from 1
    // with row1 to 12 with row12.
    for (int k = 1; k <= 12; ++k) items[k] = "row" + std::to_string(k);
    box->setParams(caller, callfuncN_selector(Caller::result), "pick", items, 0);
    scene()->addChild(box, 10000);
    driver.advance(0.3);
    eng::ui::Widget* first = box->itemList->getItems().front();
    const float before = first->getWorldCenter().y;
    const Vec2 from = box->itemList->getWorldCenter();
    // The finger moves up by 120, so the content follows it and the first row's world y must grow.
    driver.drag(from, from + Vec2(0, 120), 6);
    // Lets the list come to rest, so that the row picked next is still in place when it is tapped.
    driver.advance(0.5);
    EXPECT_GT(first->getWorldCenter().y, before);
    eng::ui::Widget* row = nullptr;
    // Keeps the last row whose centre lies inside the visible part of the list, since rows
    // scrolled out of view cannot be tapped. Key 1 is left out.
    for (auto* item : box->itemList->getItems())
        if (box->itemList->hitTest(item->getWorldCenter()) && item->getTag() > 1) row = item;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(driver.tapWidget(row));
    // A row carries its key as its tag, so the two can be compared directly.
    EXPECT_EQ(box->selectedKey, row->getTag());
}

} // namespace
