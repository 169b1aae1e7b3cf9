/*
 * Covers two scroll views that share a name: ui::ScrollView, written plainly here, which moves an
 * inner container of its own, and ext::ScrollView, which moves a node handed to it and reports to
 * a delegate. Tests that check only geometry or copying leave the view outside the scene, while
 * those with touches or animation add it so that driver can reach it. In both classes the offset
 * is the container's position, running from view size minus content size up to 0. A few tests at
 * the end use the same fixture for sprite frame pictures, rich text and the driver's named
 * actions.
 */
#include "UiTestUtil.h"

#include "platform/engine/Sprite.h"

using namespace eng;
using namespace eng::ui;

namespace {

class ScrollViewTest : public uitest::UiTest {};

TEST_F(ScrollViewTest, InnerContainerStartsTopLeftAndJumpsToEdges) {
    ScrollView* sv = ScrollView::create();
    sv->setDirection(ScrollView::Direction::BOTH);
    sv->setContentSize(Size(440, 120));
    sv->setInnerContainerSize(Size(1136, 1136));
    // The container's lower left corner is what is stored, so showing the top means y = 120 - 1136
    // = -1016. Going right changes only x, to 440 - 1136 = -696.
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 120 - 1136));
    sv->jumpToRight();
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(440 - 1136, 120 - 1136));
    sv->jumpToBottomLeft();
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    // Inside the limits of -696 to 0 and -1016 to 0, so it is kept as given.
    sv->setInnerContainerPosition(Vec2(-96, -180));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-96, -180));
    sv->setInnerContainerPosition(Vec2(50, 50)); // clamped without bounce
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    sv->setInnerContainerSize(Size(10, 10)); // never smaller than the view
    EXPECT_EQ(sv->getInnerContainerSize(), Size(440, 120));
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerAndAreFoundByTag) {
    ScrollView* sv = ScrollView::create();
    sv->setContentSize(Size(440, 120));
    Button* b = Button::create();
    sv->addChild(b, 1, 77);
    // The view passes child calls on to its inner container. Lookup, count and removal by tag
    // therefore work on the view as if the child were its own, and the container itself is not
    // counted.
    EXPECT_EQ(b->getParent(), sv->getInnerContainer());
    EXPECT_EQ(sv->getChildByTag(77), b);
    EXPECT_EQ(sv->getChildrenCount(), 1);
    sv->removeChildByTag(77);
    EXPECT_EQ(sv->getChildrenCount(), 0);
}

TEST_F(ScrollViewTest, HorizontalDragMovesOnlySideways) {
    ScrollView* sv = ScrollView::create();
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setContentSize(Size(400, 100));
    sv->setInnerContainerSize(Size(1200, 100));
    sv->setPosition(Vec2(100, 500));
    sv->setInertiaScrollEnabled(false);
    scene->addChild(sv);
    // The 80 upwards must be ignored. The 300 sideways fits the range of 400 - 1200 = -800 to 0,
    // and with inertia off the content stops exactly there.
    driver.scrollBy(sv, Vec2(-300, 80));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-300, 0));
}

TEST_F(ScrollViewTest, CopyOfAScrollViewHasOneInnerContainerWithTheChildren) {
    ScrollView* sv = ScrollView::create();
    sv->setContentSize(Size(200, 100));
    sv->setInnerContainerSize(Size(200, 400));
    Text* t = Text::create("x", "", 20);
    t->setName("txtInside");
    sv->addChild(t);
    auto* copy = dynamic_cast<ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(200, 400));
    // Since addChild() on the view leads into the inner container, a copy that added the source's
    // container as a plain child would nest one in the other. One child, found by name, shows that
    // this did not happen.
    EXPECT_EQ(copy->getChildrenCount(), 1);
    EXPECT_NE(copy->getChildByName("txtInside"), nullptr);
    EXPECT_EQ(copy->getInnerContainer()->getParent(), copy);
}

// Counts the callbacks, so a test can tell a single report from a series of them.
struct DelegateLog : ext::ScrollViewDelegate {
    int scrolled = 0, zoomed = 0;
    void scrollViewDidScroll(ext::ScrollView*) override { ++scrolled; }
    void scrollViewDidZoom(ext::ScrollView*) override { ++zoomed; }
};

TEST_F(ScrollViewTest, DelegateScrollViewMovesItsContainerByOffset) {
    Node* map = Node::create();
    map->setContentSize(Size(3000, 1800));
    ext::ScrollView* sv = ext::ScrollView::create(Size(640, 1136), map);
    DelegateLog d;
    sv->setDelegate(&d);
    sv->setBounceable(false);
    EXPECT_EQ(sv->getContainer(), map);
    // The content size is the map's and not the 640 x 1136 of the view.
    EXPECT_EQ(sv->getContentSize(), Size(3000, 1800));
    sv->setContentOffset(Vec2(-500, -300));
    EXPECT_EQ(sv->getContentOffset(), Vec2(-500, -300));
    EXPECT_EQ(d.scrolled, 1);
    sv->setContentOffset(Vec2(100, -5000)); // kept inside without bounce
    // The limits are 640 - 3000 = -2360 to 0 across and 1136 - 1800 = -664 to 0 upwards, so 100
    // becomes 0 and -5000 becomes -664.
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, 1136 - 1800));
    // The animated move below advances with the frames driver runs, so the view has to be in the
    // running scene first.
    scene->addChild(sv);
    sv->setContentOffset(Vec2(-1000, 0), true);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, 1136 - 1800)) << "animated: not there at once";
    driver.advance(0.5);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-1000, 0));
    // Two direct settings and one report at the end would make 3; more than that means the
    // animation reports on its way too.
    EXPECT_GT(d.scrolled, 3);
}

TEST_F(ScrollViewTest, NonSwallowingDelegateScrollViewSharesTouchesWithALayerBelow) {
    Node* map = Node::create();
    map->setContentSize(Size(3000, 1800));
    ext::ScrollView* sv = ext::ScrollView::create(Size(640, 1136), map);
    sv->setSwallowTouches(false);
    sv->setClippingToBounds(false);
    sv->setBounceable(false);
    // Placed above the node the other listener is tied to, so the scroll view is asked first and
    // could keep the touch from it if it swallowed.
    scene->addChild(sv, 1);
    int layerMoves = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch*, Event*) { ++layerMoves; };
    Node* under = Node::create();
    scene->addChild(under, 0);
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(l, under);
    driver.drag(Vec2(320, 568), Vec2(220, 468), 4);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-100, -100));
    // One move for each of the 4 drag steps: the listener below misses none while the map follows
    // the finger by the full 100 on both axes.
    EXPECT_EQ(layerMoves, 4);
    EXPECT_FALSE(sv->isClippingToBounds());
}

// A map layer that swallows its own touches and holds the scroll view as its child: the child is
// asked first, claims without swallowing, and the layer still hears every step of the same touch.
class CountingLayer : public Layer {
public:
    ENG_CREATE_FUNC(CountingLayer)
    bool onTouchBegan(Touch*, Event*) override {
        // Returning true claims the touch, and only then do the moves and the end reach this layer
        // to be counted.
        ++began;
        return true;
    }
    void onTouchMoved(Touch*, Event*) override { ++moved; }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    int began = 0, moved = 0, ended = 0;
};

TEST_F(ScrollViewTest, DelegateScrollViewInsideASwallowingLayerScrollsAndTheLayerHearsEveryTouch) {
    CountingLayer* layer = CountingLayer::create();
    layer->setSwallowsTouches(true);
    layer->setTouchEnabled(true);
    Node* map = Node::create();
    map->setContentSize(Size(3200, 3200));
    ext::ScrollView* sv = ext::ScrollView::create(Size(640, 1136), map);
    sv->setSwallowTouches(false);
    sv->setClippingToBounds(false);
    // Starts well inside the limits of -2560 and -2064, so the drag is never cut short by an edge.
    sv->setContentOffset(Vec2(-1000, -1000));
    layer->addChild(sv, 10);
    scene->addChild(layer);
    auto* below = EventListenerTouchOneByOne::create();
    int belowBegan = 0;
    below->onTouchBegan = [&](Touch*, Event*) {
        ++belowBegan;
        return true;
    };
    Node* under = Node::create();
    // Lies behind the layer, so its listener is asked last and shows whether the layer's
    // swallowing works.
    scene->addChild(under, -1);
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(below, under);

    driver.drag(Vec2(320, 568), Vec2(280, 600), 8);
    // The finger goes 40 left and 32 up in 8 steps of (-5, 4), and the offset takes all of it:
    // -1000 - 40 and -1000 + 32. Nothing is lost to a starting threshold.
    EXPECT_EQ(sv->getContentOffset(), Vec2(-1040, -968));
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->moved, 8);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(belowBegan, 0) << "the layer swallows what the scroll view shares";
    // A touch without movement adds one began and one ended to the layer and must leave the offset
    // alone.
    driver.tapAt(Vec2(100, 100));
    EXPECT_EQ(layer->began, 2);
    EXPECT_EQ(layer->ended, 2);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-1040, -968));
}

TEST_F(ScrollViewTest, PicturesFromSpriteFramesKnowTheirSheetAndRegion) {
    // Registers a 50 x 40 region of a larger picture under a name of its own. The PLIST type makes
    // the button look the name up here instead of loading a file.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create("pics/frame.png", Rect(10, 20, 50, 40)),
                                                   "cell.png");
    Button* b = Button::create("cell.png", "", "", TextureResType::PLIST);
    const Picture& p = b->getNormalPicture();
    EXPECT_TRUE(p.found());
    EXPECT_EQ(p.size, Size(50, 40));
    EXPECT_TRUE(p.rect.equals(Rect(10, 20, 50, 40)));
    EXPECT_EQ(b->getContentSize(), Size(50, 40));
    // A name that was never registered still gives a button, whose picture says it was not found.
    EXPECT_FALSE(Button::create("nope.png", "", "", TextureResType::PLIST)->getNormalPicture().found());
}

TEST_F(ScrollViewTest, RichTextWrapsRunsAtItsWidth) {
    RichText* r = RichText::create();
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize(Size(100, 0));
    r->pushBackElement(RichElementText::create(1, Color3B::RED, 255, "abcdefghijkl", "", 20)); // 10 wide each
    r->pushBackElement(RichElementImage::create(2, Color3B::WHITE, 255, "pics/box.png"));
    // Ten letters fill the width of 100, so the text splits into runs of 10 and 2, and the image
    // makes the third run.
    ASSERT_EQ(r->getRuns().size(), 3u);
    EXPECT_EQ(r->getRuns()[0].text, "abcdefghij");
    EXPECT_EQ(r->getRuns()[1].text, "kl");
    // "kl" takes 20, and the 30-wide image fits beside it on the second line. Y is 0 because that
    // line is the lowest.
    EXPECT_TRUE(r->getRuns()[2].rect.equals(Rect(20, 0, 30, 30))) << toString(r->getRuns()[2].rect);
    // The height of 0 given above is replaced by the sum of the lines: 25 for the text alone and
    // 30 for the line the image makes taller.
    EXPECT_EQ(r->getContentSize(), Size(100, 25 + 30));
    EXPECT_EQ(r->getPlainText(), "abcdefghijkl");
}

TEST_F(ScrollViewTest, DriverVerbsReachTheWidgets) {
    EditBox* box = EditBox::create(Size(200, 40), "pics/frame.png");
    box->setName("edit");
    box->setPosition(Vec2(320, 300));
    scene->addChild(box);
    // Actions go by a verb, a widget's name and an argument, and the result tells whether the
    // action was carried out. An unknown direction or a widget of the wrong kind gives false.
    EXPECT_TRUE(driver.act("type", "edit", "abc"));
    EXPECT_EQ(box->getText(), "abc");
    PageView* pv = PageView::create();
    pv->setName("pages");
    pv->setContentSize(Size(300, 200));
    pv->setPosition(Vec2(100, 600));
    pv->addPage(Layout::create());
    pv->addPage(Layout::create());
    scene->addChild(pv);
    EXPECT_TRUE(driver.act("turnPage", "pages", "next"));
    EXPECT_EQ(pv->getCurPageIndex(), 1);
    EXPECT_FALSE(driver.act("turnPage", "pages", "sideways"));
    EXPECT_FALSE(driver.act("type", "pages", "x")) << "not an edit box";
}

} // namespace

namespace {

TEST_F(ScrollViewTest, CopyOfADelegateScrollViewKeepsOneContainer) {
    Node* map = Node::create();
    map->setContentSize(Size(1000, 1000));
    // The tagged child shows later that the copy's container was cloned with its contents and not
    // created empty.
    map->addChild(Node::create(), 0, 5);
    ext::ScrollView* sv = ext::ScrollView::create(Size(300, 300), map);
    sv->setContentOffset(Vec2(-50, -60));
    auto* copy = dynamic_cast<ext::ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getContainer(), nullptr);
    EXPECT_NE(copy->getContainer(), map);
    // The copied container must hang under the copy, since a container still tied to the source
    // would move the wrong view.
    EXPECT_EQ(copy->getContainer()->getParent(), copy);
    EXPECT_NE(copy->getContainer()->getChildByTag(5), nullptr);
    EXPECT_EQ(copy->getContentOffset(), Vec2(-50, -60));
    EXPECT_EQ(copy->getViewSize(), Size(300, 300));
}

} // namespace
