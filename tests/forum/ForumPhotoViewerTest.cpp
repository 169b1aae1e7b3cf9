// The photo bridge (deliveries from a Java thread, thumbnails, the album-or-camera chooser) and the
// picture viewer (fits, taps, slow drags and pinches), through the test driver.
#include "ForumFixture.h"

#include <thread>

#include "messaging/AndroidUpload.h"
#include "messaging/ForumImageLayer.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Sprite.h"
#include "platform/render/TestDriverScreenshot.h"
#include "ui/ChooseBox.h"

namespace forumtest {
namespace {

// Follows a photo from the Java side to a thumbnail on a writing screen, and a picture from its
// file to the viewer that shows it. A delivery enters through the native entry on a second thread,
// and frames then have to run until AndroidUpload holds the path and the waiting screen has its
// thumbnail. The viewer cases open a reading window with the viewer as its child and send touches,
// since the outcome hangs on the size of single steps and on the distance between two fingers.
// Both fixtures write their pictures to disk first, because the code under test loads them by
// path.
class ForumPhoto : public ForumTest {
protected:
    void SetUp() override {
        ForumTest::SetUp();
        AndroidUpload::getInstance();  // registers its native entry
    }
    std::string photo(const std::string& name, int w, int h) {
        // Writing under a name already used replaces the file, which the thumbnail test relies on
        // to change a photo's size under the same path.
        picture("photos/" + name, w, h);
        return res + "photos/" + name;
    }
    // What the Java side does after the player picked a photo: setPhoto on a Java thread.
    void deliver(const std::string& path) {
        ASSERT_TRUE(eng::JavaBridge::getInstance()->callNativeFromJavaThread(AndroidUpload::kJavaClass, "setPhoto", path));
        // The wait ends when the stored path equals the new one, so delivering the same path twice
        // in a row would end it at once. It covers the path alone; the two frames after it let the
        // screen put up its thumbnail.
        ASSERT_TRUE(driver->pumpUntil([&] { return AndroidUpload::getInstance()->getPath() == path; }));
        driver->frame();
        driver->frame();
    }
    static std::vector<eng::Sprite*> thumbnails(eng::Node* screen) {
        std::vector<eng::Sprite*> out;
        // Thumbnails are recognised by name among the direct children and returned in child order,
        // so back() is the one added last.
        for (auto* c : screen->getChildren())
            if (c->getName() == "imgThumbnail") out.push_back(dynamic_cast<eng::Sprite*>(c));
        return out;
    }
    PostLayer* openNewPost() {
        PostLayer* p = PostLayer::create();
        menu->addChild(p, 1000, forum::kNewPostTag);
        return p;
    }
    ForumReply* openReply() {
        ForumReply* r = ForumReply::create(15, "t", 10, "A", 1, "t0");
        menu->addChild(r, 1100, forum::kReplyWindowTag);
        return r;
    }
};

TEST_F(ForumPhoto, DeliveryWithNoWritingScreenOnlyStoresThePath) {
    const std::string path = photo("a.png", 400, 300);
    std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id storedOn;
    // The probe shows that the bridge really runs native entries off the test's own thread.
    // Without that, the deliveries below would prove nothing about crossing threads.
    eng::JavaBridge::getInstance()->registerNative("test/Probe", "where",
                                                   [&](const std::string&) { storedOn = std::this_thread::get_id(); });
    ASSERT_TRUE(eng::JavaBridge::getInstance()->callNativeFromJavaThread("test/Probe", "where", ""));
    EXPECT_NE(storedOn, mainThread);
    deliver(path);
    EXPECT_EQ(AndroidUpload::getInstance()->getPath(), path);
    for (auto* c : menu->getChildren()) EXPECT_TRUE(thumbnails(c).empty());
}

TEST_F(ForumPhoto, DeliveryWithBothWritingScreensGoesToThePostScreen) {
    PostLayer* post = openNewPost();
    ForumReply* reply = openReply();
    deliver(photo("b.png", 400, 300));
    EXPECT_EQ(thumbnails(post).size(), 1u);
    // With both screens open one photo must give one thumbnail, on the post screen. The reply
    // screen gets its turn only after the post screen is removed.
    EXPECT_TRUE(thumbnails(reply).empty());
    EXPECT_EQ(thumbnails(post)[0]->getPosition(), eng::Vec2(357, 240));
    post->removeFromParent();
    deliver(photo("c.png", 300, 300));
    ASSERT_EQ(thumbnails(reply).size(), 1u);
    EXPECT_EQ(thumbnails(reply)[0]->getPosition(), eng::Vec2(357, 210));
}

// The thumbnail stands at its fixed place; the list holding the text box ends above it.
TEST_F(ForumPhoto, TheThumbnailLiesBelowTheTextBox) {
    struct Case {
        const char* screen;
        eng::Node* list;
        float thumbnailTop;
    };
    PostLayer* post = openNewPost();
    ForumReply* reply = openReply();
    driver->frame();
    // A thumbnail is 200 points high, so its top is 240 + 200 = 440 on the post screen and 210 +
    // 200 = 410 on the reply screen. Moving a thumbnail means changing these numbers along with
    // its position in the test above.
    const Case cases[] = {{"post", post->listView1, 440}, {"reply", reply->listView1, 410}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const eng::Vec2 low = c.list->convertToWorldSpace(eng::Vec2::ZERO);
        EXPECT_GE(low.y, c.thumbnailTop);
    }
}

TEST_F(ForumPhoto, ThumbnailsShowTheTopLeftSquareAtTwoHundredPoints) {
    struct Case {
        int w, h;
        float scale, side;
    } cases[] = {{400, 300, 2.f / 3, 300}, {300, 600, 2.f / 3, 300}, {100, 50, 4, 50}, {200, 200, 1, 200}};
    PostLayer* post = openNewPost();
    int n = 0;
    for (const auto& c : cases) {
        deliver(photo("p" + std::to_string(n++) + ".png", c.w, c.h));
        eng::Sprite* s = thumbnails(post).back();
        EXPECT_FLOAT_EQ(s->getScale(), c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(s->getTextureRect().origin, eng::Vec2(0, 0));
        EXPECT_NEAR(s->getTextureRect().size.width, c.side, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(s->getTextureRect().size.height, c.side, 1e-3);
        EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0, 0));
    }
    // Each delivery adds one on top; a photo rewritten under the same name shows its new size.
    EXPECT_EQ(thumbnails(post).size(), 4u);
    deliver(photo("p0.png", 100, 50));
    // The first p0.png was 400 x 300 and had scale 2/3. The value 4 shows that the new file was
    // read and not a texture kept from the old one.
    EXPECT_FLOAT_EQ(thumbnails(post).back()->getScale(), 4.f);
    EXPECT_EQ(thumbnails(post).size(), 5u);
}

TEST_F(ForumPhoto, ChooserKeysCallTheJavaPicker) {
    struct Case {
        int item;  // -1: confirm without touching an item
        const char* method;
    } cases[] = {{-1, "showPhotoByAlbum"}, {0, "showPhotoByAlbum"}, {1, "showPhotoByCamera"}};
    for (const auto& c : cases) {
        // Clears the calls recorded in the previous round, so that the count of one below belongs
        // to this case.
        eng::JavaBridge::getInstance()->reset();
        AndroidUpload::showPhotoSourceChooser(openNewPost());
        driver->frame();
        ChooseBox* box = childOfType<ChooseBox>(scene());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->titleText->getString(), text("select_getphoto_type"));
        if (c.item >= 0) {
            ASSERT_TRUE(driver->tapWidget(box->itemList->getItem(c.item)));
        }
        ASSERT_TRUE(driver->tapWidget("btnConfirm"));
        const auto& calls = eng::JavaBridge::getInstance()->getCalls();
        ASSERT_EQ(calls.size(), 1u) << c.method;
        EXPECT_EQ(calls[0].className, AndroidUpload::kJavaClass);
        EXPECT_EQ(calls[0].method, c.method);
        // The Java method takes no arguments and returns an Object. The JVM looks methods up by
        // this exact text, so it has to match the Java declaration.
        EXPECT_EQ(calls[0].signature, "()Ljava/lang/Object;");
        newPostWindow()->removeFromParent();
    }
}

TEST_F(ForumPhoto, ChooserScreenshot) {
    auto before = eng::render::capture(*driver);
    AndroidUpload::showPhotoSourceChooser(openNewPost());
    driver->frame();
    const std::string file = eng::render::screenshot(*driver, "photo_source_chooser.png");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(file));
    auto after = eng::render::capture(*driver);
    ASSERT_EQ(after.width(), before.width());
    int changed = 0;
    // Comparing one pixel in eight both ways is enough to see that something was drawn, and keeps
    // the loop short.
    for (int y = 0; y < after.height(); y += 8)
        for (int x = 0; x < after.width(); x += 8)
            if (after.pixel(x, y) != before.pixel(x, y)) ++changed;
    EXPECT_GT(changed, 0);
}

TEST_F(ForumPhoto, ScriptVerbDeliversAPhotoFromAJavaThread) {
    PostLayer* post = openNewPost();
    const std::string path = photo("s.png", 400, 300);
    // The last argument names the class, a dot and the method, then a space and the path handed to
    // it.
    EXPECT_TRUE(driver->act("javaNative", "#7654", std::string(AndroidUpload::kJavaClass) + ".setPhoto " + path));
    driver->frame();
    EXPECT_EQ(AndroidUpload::getInstance()->getPath(), path);
    EXPECT_EQ(thumbnails(post).size(), 1u);
    // No such native entry, or no screen waiting for it: the verb fails.
    EXPECT_FALSE(driver->act("javaNative", "#7654", "com/vesk/game/PhotoTestClass.noSuch " + path));
    // The native entry and the path are those that worked above, so the failure comes from the
    // target alone.
    EXPECT_FALSE(driver->act("javaNative", "#7653", std::string(AndroidUpload::kJavaClass) + ".setPhoto " + path));
}

// ---- the picture viewer ----

class ForumViewer : public ForumTest {
protected:
    // The viewer over a post-reading window, as a full-size picture opens it.
    ForumImageLayer* open(int w, int h) {
        addPost(15, 1);
        post = ForumContent::create(15, 1, "t", 20, kOwnServer, kOwnServer);
        menu->addChild(post, 1000, forum::kPostWindowTag);
        settle();
        picture("viewer.png", w, h);
        ForumImageLayer* v = ForumImageLayer::create(res + "viewer.png");
        // The viewer must be a child of the reading window, because it hides that window's list
        // and close button while it is open, and viewerOpen() looks for it there.
        post->addChild(v, ForumContent::kViewerZOrder);
        driver->frame();
        return v;
    }
    bool viewerOpen() const { return childOfType<ForumImageLayer>(post) != nullptr; }
    // Both fingers in one event, as a device reports a pinch.
    void touches(eng::EventTouch::EventCode code, const eng::Vec2& a, const eng::Vec2& b) {
        // The ids 0 and 1 stay the same from BEGAN to ENDED, so each finger's positions belong to
        // one touch throughout.
        eng::EventDispatcher::getInstance()->handleTouches(code, {0, 1}, {a, b});
    }
    // Set by open() and held by the menu, not by this fixture. Once a test has removed the window,
    // the pointer must not be used until the next open().
    ForumContent* post = nullptr;
};

TEST_F(ForumViewer, FitsOnlyWhatIsLargerThanTheWindow) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1280, 720, 0.5f}, {300, 300, 1.f}, {2000, 2000, 1.f}, {320, 2272, 0.5f}, {100, 50, 1.f}};
    for (const auto& c : cases) {
        ForumImageLayer* v = open(c.w, c.h);
        EXPECT_FLOAT_EQ(v->scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v->container->getScale(), c.scale);
        const eng::Size view = v->scrollView->getViewSize();
        EXPECT_LE(view.width, 640);
        EXPECT_LE(view.height, 1136);
        // The view is centred in the 640 x 1136 window; one of 300 x 300 would stand at (170,
        // 418).
        EXPECT_FLOAT_EQ(v->scrollView->getPositionX(), (640 - view.width) / 2);
        EXPECT_FLOAT_EQ(v->scrollView->getPositionY(), (1136 - view.height) / 2);
        EXPECT_FALSE(post->listView1->isVisible());
        EXPECT_FALSE(post->closeButton->isVisible());
        post->removeFromParent();
    }
}

TEST_F(ForumViewer, TapClosesAndBringsTheWindowsControlsBack) {
    open(300, 300);
    driver->tapAt(eng::Vec2(320, 568));
    EXPECT_FALSE(viewerOpen());
    EXPECT_TRUE(post->listView1->isVisible());
    EXPECT_TRUE(post->closeButton->isVisible());
}

TEST_F(ForumViewer, AStepOverFivePointsIsADragNotATap) {
    struct Case {
        float step;
        bool closes;
    } cases[] = {{6, false}, {5, true}, {-6, false}, {2, true}};
    for (const auto& c : cases) {
        open(1280, 720);
        eng::Vec2 at(320, 568);
        driver->touchDown(at);
        for (int i = 0; i < 4; ++i) {
            at.y += c.step;
            driver->touchMove(at);
        }
        driver->touchUp(at);
        EXPECT_EQ(!viewerOpen(), c.closes) << c.step;
        post->removeFromParent();
    }
}

TEST_F(ForumViewer, PinchesZoomFromTheStartDistanceWithinTheLimits) {
    ForumImageLayer* v = open(300, 300);
    // Fingers 200 apart, then spread to twice that and held: 0.01 more on each move event.
    touches(eng::EventTouch::EventCode::BEGAN, {220, 568}, {420, 568});
    touches(eng::EventTouch::EventCode::MOVED, {120, 568}, {520, 568});
    EXPECT_NEAR(v->scale, 1.01f, 1e-5);
    // The same positions again still add 0.01. What counts is that the distance of 400 is above
    // the 200 the pinch started with, not that the fingers moved since the last event.
    touches(eng::EventTouch::EventCode::MOVED, {120, 568}, {520, 568});
    EXPECT_NEAR(v->scale, 1.02f, 1e-5);
    // Unchecked, 500 more events would bring the scale to 1.02 + 5 = 6.02, which is enough to run
    // into the upper limit.
    for (int i = 0; i < 500; ++i) touches(eng::EventTouch::EventCode::MOVED, {120, 568}, {520, 568});
    EXPECT_FLOAT_EQ(v->scale, ForumImageLayer::kMaxScale);
    // A picture larger than the window is dragged inside a window-sized viewport.
    EXPECT_EQ(v->scrollView->getViewSize(), eng::Size(640, 1136));
    // Half the start distance: 0.005 less per event, down to the floor.
    touches(eng::EventTouch::EventCode::MOVED, {270, 568}, {370, 568});
    EXPECT_NEAR(v->scale, ForumImageLayer::kMaxScale - 0.005f, 1e-5);
    // These events would take off 1200 x 0.005 = 6, more than the whole way down, so the lower
    // limit must hold the scale.
    for (int i = 0; i < 1200; ++i) touches(eng::EventTouch::EventCode::MOVED, {270, 568}, {370, 568});
    EXPECT_FLOAT_EQ(v->scale, ForumImageLayer::kMinScale);
    EXPECT_FLOAT_EQ(v->container->getScale(), ForumImageLayer::kMinScale);
    // The view shrinks along with the picture: at the lower limit the 300-point picture leaves 60
    // points a side.
    EXPECT_EQ(v->scrollView->getViewSize(), eng::Size(60, 60));
    // Lifting the fingers after a pinch does not close the viewer.
    touches(eng::EventTouch::EventCode::ENDED, {270, 568}, {370, 568});
    EXPECT_TRUE(viewerOpen());
}

TEST_F(ForumViewer, ASlowPinchIsNoTapEither) {
    open(300, 300);
    // Each finger moves 4 points in all, below the step that makes a drag. The viewer must
    // therefore stay open because two fingers were down, not because of the distance they covered.
    driver->twoFingerGesture({300, 568}, {296, 568}, {340, 568}, {344, 568}, 2);
    EXPECT_TRUE(viewerOpen());
}

TEST_F(ForumViewer, ScriptVerbPinchesOverTheViewer) {
    ForumImageLayer* v = open(300, 300);
    EXPECT_TRUE(driver->act("pinch", "scrollPicture", "2"));
    EXPECT_GT(v->scale, 1.f);
    EXPECT_TRUE(viewerOpen());
    const float spread = v->scale;
    EXPECT_TRUE(driver->act("pinch", "scrollPicture", "0.5"));
    // The scale carries over from one gesture to the next, so the second pinch is measured against
    // the value the first one left.
    EXPECT_LT(v->scale, spread);
    EXPECT_FALSE(driver->act("pinch", "scrollPicture", "x"));
}

TEST_F(ForumViewer, TouchesReachNothingBelowAndPinchOverAScreenThatSwallows) {
    // A screen below that takes every touch it is given, as the world map does.
    int below = 0;
    auto* map = eng::Layer::create();
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        // A touch that got through would be counted here and swallowed by this listener, so a leak
        // shows up in the counter.
        ++below;
        return true;
    };
    eng::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, map);
    scene()->addChild(map, -1);
    ForumImageLayer* v = open(300, 300);
    touches(eng::EventTouch::EventCode::BEGAN, {220, 568}, {420, 568});
    touches(eng::EventTouch::EventCode::MOVED, {120, 568}, {520, 568});
    EXPECT_NEAR(v->scale, 1.01f, 1e-5);
    touches(eng::EventTouch::EventCode::ENDED, {120, 568}, {520, 568});
    EXPECT_TRUE(viewerOpen());
    // The tap that closes the viewer is tried as well, since it too must not reach the layer below
    // while the viewer goes away.
    driver->tapAt(eng::Vec2(320, 568));
    EXPECT_FALSE(viewerOpen());
    EXPECT_EQ(below, 0);
}

TEST_F(ForumViewer, FingersStartingOnOnePointDoNotZoom) {
    ForumImageLayer* v = open(300, 300);
    // The fingers start half a point apart, too close to serve as a start distance: spreading to
    // 220 points would be 440 times as far. The scale must stay at 1 and remain a finite number.
    touches(eng::EventTouch::EventCode::BEGAN, {320, 568}, {320.5f, 568});
    touches(eng::EventTouch::EventCode::MOVED, {200, 568}, {420, 568});
    EXPECT_FLOAT_EQ(v->scale, 1.f);
    EXPECT_TRUE(std::isfinite(v->container->getScale()));
}

} // namespace
} // namespace forumtest
