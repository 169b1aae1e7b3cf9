/*
 * Checks the node tree: the order of children, lookup by tag and type, transforms, entering and
 * leaving the stage, cloning, and references. Many tests build a small tree without a scene, since
 * order, lookup and transforms work off stage; those about the stage run a scene first. Each test
 * creates its TestDriver before any node. Nodes come from create() and are held by a pool until a
 * frame has run, so the plain pointers here stay usable meanwhile.
 */
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

// A distinct node type, needed to show that typed lookup tells types apart and that a clone keeps
// the type of its source.
class Marker : public Node {
public:
    ENG_CREATE_FUNC(Marker)
    std::string getTypeName() const override { return "Marker"; }

protected:
    // clone() gets its empty copy from here, so a subclass has to return its own type for the copy
    // to be a Marker.
    Node* createCloneInstance() const override { return Marker::create(); }
};

TEST(NodeTest, ChildrenSortByZThenArrivalAndReorderMovesToTheBack) {
    TestDriver driver;
    auto* p = Node::create();
    auto* a = Node::create();
    auto* b = Node::create();
    auto* c = Node::create();
    // The arguments are z-order, then tag. b comes first with -1, while a and c share 5 and stay
    // in the order they were added.
    p->addChild(a, 5, 1);
    p->addChild(b, -1, 2);
    p->addChild(c, 5, 3);
    ASSERT_EQ(p->getChildren(), (std::vector<Node*>{b, a, c}));
    a->setLocalZOrder(5); // same z again: stays where it is
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, a, c}));
    a->setLocalZOrder(6); // a quantity kept in the z-order re-sorts at once
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, c, a}));
    a->setLocalZOrder(5); // back among its equals: after them
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, c, a}));
    EXPECT_EQ(a->getLocalZOrder(), 5);
    EXPECT_EQ(p->getChildByTag(3), c);
    EXPECT_EQ(p->getChildByTag(99), nullptr);
    p->removeChildByTag(2);
    EXPECT_EQ(p->getChildrenCount(), 2);
    EXPECT_EQ(b->getReferenceCount(), 1u); // only the pool holds it now
    p->removeAllChildren();
    EXPECT_EQ(p->getChildrenCount(), 0);
}

TEST(NodeTest, TypeTestOfAFoundChild) {
    TestDriver driver;
    auto* p = Node::create();
    p->addChild(Marker::create(), 0, 106);
    p->addChild(Node::create(), 0, 107);
    EXPECT_NE(p->getChildByTag<Marker>(106), nullptr);
    // A child with the tag but of another type gives null, just as a missing tag does on the next
    // line, so null alone does not tell the two apart.
    EXPECT_EQ(p->getChildByTag<Marker>(107), nullptr);
    EXPECT_EQ(p->getChildByTag<Marker>(108), nullptr);
    EXPECT_TRUE(nodeIs<Marker>(p->getChildByTag(106)));
}

TEST(NodeTest, TransformsConvertBothWaysThroughScaleRotationAndAnchor) {
    TestDriver driver;
    auto* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.f);
    auto* child = Node::create();
    child->setContentSize(Size(50, 20));
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(10, 10);
    child->setRotation(90); // clockwise
    parent->addChild(child);

    // The anchor sits at the child's position (10, 10) in the parent. Scaled by 2 and moved by
    // (100, 200), that is (120, 220).
    Vec2 w = child->convertToWorldSpace(Vec2(25, 10)); // the anchor point itself
    EXPECT_TRUE(w.equals(Vec2(120, 220))) << toString(w);
    // This point is 25 to the right of the anchor. The clockwise turn makes it (0, -25), the scale
    // (0, -50), and from (120, 220) that leads to (120, 170).
    Vec2 corner = child->convertToWorldSpace(Vec2(50, 10)); // right of the anchor, turned to point down
    EXPECT_TRUE(corner.equals(Vec2(120, 170))) << toString(corner);
    Vec2 back = child->convertToNodeSpace(corner);
    EXPECT_TRUE(back.equals(Vec2(50, 10))) << toString(back);

    // Around the centre (10, 10) the turned box reaches 10 to each side and 25 up and down, so it
    // starts at (0, -15). The parent's own scale plays no part here.
    Rect box = child->getBoundingBox(); // in the parent's space: 20 wide, 50 high after the turn
    EXPECT_TRUE(box.equals(Rect(0, -15, 20, 50))) << toString(box);
}

TEST(NodeTest, LayersIgnoreTheirAnchorForPosition) {
    TestDriver driver;
    auto* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(640, 1136));
    layer->setPosition(10, 0);
    auto* n = Node::create();
    layer->addChild(n);
    // If a middle anchor shifted the layer, its origin would be at (10 - 320, 0 - 568) = (-310,
    // -568); instead it is the position itself.
    EXPECT_TRUE(n->convertToWorldSpace(Vec2::ZERO).equals(Vec2(10, 0)));
}

TEST(NodeTest, EnterAndExitFollowTheStage) {
    TestDriver driver;
    driver.runScene(Scene::create());
    auto* n = Node::create();
    auto* kid = Node::create();
    n->addChild(kid);
    // Having a parent is not enough: the node runs only once the top of its tree is on stage.
    EXPECT_FALSE(kid->isRunning());
    driver.scene()->addChild(n);
    EXPECT_TRUE(kid->isRunning());
    // Keeps n alive after its removal, since both n and its child are still read below.
    RefPtr<Node> keep(n);
    n->removeFromParent();
    EXPECT_FALSE(kid->isRunning());
    EXPECT_EQ(n->getParent(), nullptr);
}

TEST(NodeTest, CloneCopiesPropertiesAndChildren) {
    TestDriver driver;
    auto* m = Marker::create();
    m->setName("row");
    m->setTag(7);
    m->setPosition(3, 4);
    m->setOpacity(100);
    auto* kid = Node::create();
    kid->setName("label");
    m->addChild(kid, 2, 9);
    Node* copy = m->clone();
    ASSERT_NE(dynamic_cast<Marker*>(copy), nullptr);
    EXPECT_EQ(copy->getName(), "row");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getPosition(), Vec2(3, 4));
    EXPECT_EQ(copy->getOpacity(), 100);
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildByTag(9)->getName(), "label");
    // The children are copied too and not shared, so changing the copy's child leaves the source
    // alone.
    EXPECT_NE(copy->getChildByTag(9), kid);
}

TEST(NodeTest, WeakRefEmptiesWhenTheObjectGoes) {
    TestDriver driver;
    WeakRef<Node> weak;
    {
        RefPtr<Node> n(Node::create());
        weak.reset(n.get());
        // The frame empties the pool, which leaves the RefPtr as the only owner; the node then
        // goes as soon as the block ends.
        driver.frame();
        EXPECT_EQ(weak.get(), n.get());
    }
    EXPECT_TRUE(weak.expired());
    // An expired reference still knows that it once had a target, which sets it apart from one
    // that was never set.
    EXPECT_TRUE(weak.wasSet());
}

TEST(NodeTest, DriverFindsByNamePathAndTag) {
    TestDriver driver;
    driver.runScene(Scene::create());
    auto* panel = Node::create();
    panel->setName("panel");
    auto* row = Node::create();
    row->setName("row");
    auto* btn = Node::create();
    btn->setName("btn");
    row->addChild(btn, 0, 42);
    panel->addChild(row);
    driver.scene()->addChild(panel);
    // A path part matches at any depth below the one before it, so the row between may be left
    // out. "#42" looks for a tag, and "*" stands for a node of any name.
    EXPECT_EQ(driver.find("panel/btn"), btn);
    EXPECT_EQ(driver.find("panel/row/btn"), btn);
    EXPECT_EQ(driver.find("panel/#42"), btn);
    EXPECT_EQ(driver.find("panel/*/btn"), btn);
    EXPECT_EQ(driver.find("panel/nothing"), nullptr);
    std::string tree = driver.sceneTree();
    EXPECT_NE(tree.find("    Node \"btn\" tag=42"), std::string::npos) << tree;
}

} // namespace

TEST(NodeTest, DeferredZOrderTakesEffectAtTheNextResort) {
    TestDriver driver;
    auto* p = Node::create();
    auto* a = Node::create();
    auto* b = Node::create();
    auto* c = Node::create();
    p->addChild(a, 1);
    p->addChild(b, 2);
    p->addChild(c, 3);
    // The getter reports the new value at once, but the list keeps its old order until something
    // sorts it, so the two may disagree for a while.
    a->setLocalZOrderDeferred(5);
    EXPECT_EQ(a->getLocalZOrder(), 5);
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{a, b, c})); // stored, not yet sorted
    p->sortAllChildren();
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{b, c, a}));
    // A change of the children sorts first, so the new child lands in the right place.
    b->setLocalZOrderDeferred(9);
    auto* d = Node::create();
    // Before the insertion the order becomes c 3, a 5, b 9, and d with 4 then fits between c and
    // a. Placed into the unsorted list b, c, a, it could not rely on the order around it.
    p->addChild(d, 4);
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{c, d, a, b}));
    // A frame's visit sorts too.
    c->setLocalZOrderDeferred(10);
    Scene* scene = Scene::create();
    scene->addChild(p);
    // runScene also runs a frame, whose visit sorts the children by their stored values: d 4, a 5,
    // b 9, c 10.
    driver.runScene(scene);
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{d, a, b, c}));
}
