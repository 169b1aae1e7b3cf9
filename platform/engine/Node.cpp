/*
 * Keeps a tree of reference-counted nodes, with their geometry, draw order, life cycle and copies.
 * A parent holds one reference per child in a list ordered by local z and then by arrival; the
 * child points back without a reference. Children added to a running node enter at once, while
 * actions and timers started on a node that is not running begin paused until onEnter resumes
 * them. Hooks can change the tree again, so the life-cycle walks use retained copies of the child
 * list.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

namespace eng {

namespace {
// Grows with each insertion or reorder and breaks ties between siblings of equal z.
uint64_t g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;
} // namespace

Node::Node() = default;

// Runs no exit hooks and no cleanup on the children; it only clears their back pointer and gives
// up the reference taken in insertChild.
Node::~Node() {
    // Children first lose their parent; they may outlive us when retained elsewhere.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    EventDispatcher::getInstance()->removeEventListenersForTarget(this);
}

// ---- children ----

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : INVALID_TAG); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : INVALID_TAG); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        eng::log("addChild: the node already has a parent; not added");
        return;
    }
    child->tag_ = tag;
    insertChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child || child == this || child->parent_) return;
    child->name_ = name;
    insertChild(child, z);
}

void Node::insertChild(Node* child, int z) {
    // upper_bound needs a sorted list, and a deferred z change may have left it unsorted.
    sortAllChildren();
    child->retain();
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++g_arrival;
    // Lands after siblings of equal z: with z values 0, 0, 5 a new 0 goes to index 2.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->localZOrder_; });
    children_.insert(pos, child);
    child->parent_ = this;
    onChildAdded(child);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // INVALID_TAG marks a node without a tag, so it must not match.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Searches depth first: a match deep under the first child is found before the second child itself
// is looked at.
Node* Node::findDescendantByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : children_) {
        if (c->name_ == name) return c;
        if (Node* d = c->findDescendantByName(name)) return d;
    }
    return nullptr;
}

Node* Node::findDescendantByTag(int tag) const {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* c : children_) {
        if (c->tag_ == tag) return c;
        if (Node* d = c->findDescendantByTag(tag)) return d;
    }
    return nullptr;
}

Node* Node::getAncestor(int n) const {
    const Node* p = this;
    for (int i = 0; i < n && p; ++i) p = p->parent_;
    return const_cast<Node*>(p);
}

// The exit hooks and cleanup run while parent_ is still set, so the child can reach its
// surroundings; onChildRemoved comes after the link is cut. Without cleanup the child's actions
// and timers remain, only paused by onExit, and can go on once it is added elsewhere.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive through its exit hooks even if they drop other references.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may have changed the children; find it again.
    if (index >= children_.size() || children_[index] != child) {
        auto it = std::find(children_.begin(), children_.end(), child);
        // A hook already removed the child, and that nested call gave up the list's reference;
        // going on would release it twice.
        if (it == children_.end()) return;
        index = static_cast<size_t>(it - children_.begin());
    }
    children_.erase(children_.begin() + static_cast<long>(index));
    child->parent_ = nullptr;
    onChildRemoved(child);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Hooks may drop the last outside reference to this node in the middle of the loop, which also
    // removes children that hooks add.
    RefPtr<Node> self(this);
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's reference may be the last one, so the node can be gone when this returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

// Moves the child within the list without hooks or reference changes. Its new arrival number
// matches its place after siblings that already have this z.
void Node::reorderChild(Node* child, int z) {
    sortAllChildren();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++g_arrival;
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const Node* n) { return zz < n->localZOrder_; });
    children_.insert(pos, child);
}

// Does nothing unless a deferred change marked the list. Inserted nodes have distinct arrival
// numbers, so the order is fully determined.
void Node::sortAllChildren() const {
    if (!reorderDirty_) return;
    reorderDirty_ = false;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

// Suits many changes in a row: one later sort, run by visit, insertChild or reorderChild, covers
// them all. Until then the list keeps its old order. Even an unchanged z moves the node after its
// equals.
void Node::setLocalZOrderDeferred(int z) {
    localZOrder_ = z;
    orderOfArrival_ = ++g_arrival;
    if (parent_) parent_->reorderDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    // Returning early keeps the node's place among siblings of equal z, which reorderChild would
    // change.
    if (z == localZOrder_) return;
    if (parent_) parent_->reorderChild(this, z);
    else localZOrder_ = z;
}

// ---- geometry ----

void Node::setPosition(const Vec2& p) { position_ = p; }

// Computed once from the present size: (0.5, 0.5) in a 200 x 100 parent stores (100, 50), and a
// later resize of the parent does not move the node.
void Node::setNormalizedPosition(const Vec2& p) {
    Size s = parent_ ? parent_->getContentSize() : Director::getInstance()->getWinSize();
    setPosition(Vec2(p.x * s.width, p.y * s.height));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setOpacity(uint8_t o) { opacity_ = o; }

// The chain stops at the first ancestor that does not cascade. An opacity of 128 under a cascading
// parent of 128 gives 128 * 128 / 255 = 64.25, cut to 64.
uint8_t Node::getDisplayedOpacity() const {
    float o = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o = o * p->opacity_ / 255.f;
    return static_cast<uint8_t>(o);
}

Color3B Node::getDisplayedColor() const {
    float r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255.f;
        g = g * p->color_.g / 255.f;
        b = b * p->color_.b / 255.f;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// Maps local points to the parent's space: scale first, then rotation, then the shift. For size
// 100 x 50, a middle anchor, position (10, 20) and scale 2, the anchor is (50, 25) and tx, ty are
// -90, -30, so the anchor maps to (10, 20).
AffineTransform Node::getNodeToParentTransform() const {
    const Size& cs = getContentSize();
    Vec2 ap(anchorPoint_.x * cs.width, anchorPoint_.y * cs.height);
    float x = position_.x, y = position_.y;
    // The position then names where the lower-left corner sits at scale 1 without rotation;
    // scaling and turning still happen about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Most nodes are not turned: no trigonometry for them.
    float cr = 1.f, sr = 0.f;
    if (rotation_ != 0.f) {
        const float rad = -rotation_ * kPi / 180.f; // clockwise degrees
        cr = std::cos(rad);
        sr = std::sin(rad);
    }
    AffineTransform t;
    t.a = cr * scaleX_;
    t.b = sr * scaleX_;
    t.c = -sr * scaleY_;
    t.d = cr * scaleY_;
    // Translate so the anchor lands on the position.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes in front, so a point passes through the node's own transform
    // first and the root's last. Nothing is cached: the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& w) const { return getWorldToNodeTransform().apply(w); }
Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& w) const { return convertToNodeSpace(w) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }

Vec2 Node::convertTouchToNodeSpace(const Touch* t) const { return convertToNodeSpace(t->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* t) const { return convertToNodeSpaceAR(t->getLocation()); }

Rect Node::getBoundingBox() const {
    const Size& cs = getContentSize();
    return getNodeToParentTransform().applyToRect(Rect(0, 0, cs.width, cs.height));
}

Vec2 Node::getWorldCenter() const {
    const Size& cs = getContentSize();
    return convertToWorldSpace(Vec2(cs.width / 2.f, cs.height / 2.f));
}

// Takes the point back into local space, so a turned node is tested against its real outline and
// not its bounding box. Visibility is left to the caller.
bool Node::hitTest(const Vec2& worldPoint) const {
    const Size& cs = getContentSize();
    AffineTransform t = getNodeToWorldTransform();
    if (t.a * t.d - t.b * t.c == 0.f) return false; // scaled to nothing: covers no point
    Vec2 p = t.inverse().apply(worldPoint);
    return Rect(0, 0, cs.width, cs.height).containsPoint(p);
}

// ---- life cycle ----

void Node::onEnter() {
    // Set first, so a child added by a hook enters at once through insertChild. The loop's tests
    // skip children that were removed meanwhile or are already running.
    running_ = true;
    resume();
    // Copy: a child's hook may change our children.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Covers the whole subtree but leaves event listeners alone; the destructor removes those.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanup();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    sortAllChildren();
    AffineTransform t = parentTransform.concat(getNodeToParentTransform());
    size_t i = 0;
    // Children with negative z are drawn beneath this node's own content, the rest over it: z
    // values -1, 0, 3 give -1, the node, 0, 3.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, t);
    draw(renderer, t);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t);
}

void Node::draw(Renderer*, const AffineTransform&) {}

EventDispatcher* Node::getEventDispatcher() const { return EventDispatcher::getInstance(); }
ActionManager* Node::getActionManager() const { return ActionManager::getInstance(); }

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Starts paused outside a running tree; resume in onEnter sets it going.
    ActionManager::getInstance()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { ActionManager::getInstance()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { ActionManager::getInstance()->removeAction(action); }
void Node::stopActionByTag(int tag) { ActionManager::getInstance()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { ActionManager::getInstance()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return ActionManager::getInstance()->getActionByTag(tag, this); }
ssize_t Node::getNumberOfRunningActions() const {
    return ActionManager::getInstance()->getNumberOfRunningActionsInTarget(this);
}

// ---- timers ----

void Node::scheduleUpdateWithPriority(int priority) {
    Scheduler::getInstance()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { Scheduler::getInstance()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    Scheduler::getInstance()->schedule(selector, this, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    Scheduler::getInstance()->schedule(selector, this, 0.f, 0, delay, !running_);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Scheduler::getInstance()->schedule(std::move(callback), this, interval, kRepeatForever, 0.f, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Scheduler::getInstance()->schedule(std::move(callback), this, 0.f, 0, delay, !running_, key);
}

void Node::unschedule(SEL_SCHEDULE selector) { Scheduler::getInstance()->unschedule(selector, this); }
void Node::unschedule(const std::string& key) { Scheduler::getInstance()->unschedule(key, this); }
bool Node::isScheduled(SEL_SCHEDULE selector) const { return Scheduler::getInstance()->isScheduled(selector, this); }
bool Node::isScheduled(const std::string& key) const { return Scheduler::getInstance()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { Scheduler::getInstance()->unscheduleAllForTarget(this); }

// Acts on this node only; onExit reaches the children by calling their own onExit.
void Node::pause() {
    Scheduler::getInstance()->pauseTarget(this);
    ActionManager::getInstance()->pauseTarget(this);
    EventDispatcher::getInstance()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Scheduler::getInstance()->resumeTarget(this);
    ActionManager::getInstance()->resumeTarget(this);
    EventDispatcher::getInstance()->resumeEventListenersForTarget(this);
}

// ---- copies ----

void Node::copyPropertiesFrom(const Node& o) {
    tag_ = o.tag_;
    name_ = o.name_;
    // Written without touching the parent's list. That works because clone passes z to addChild
    // afterwards, and resetToCopyOf requires equal z beforehand.
    localZOrder_ = o.localZOrder_;
    globalZOrder_ = o.globalZOrder_;
    position_ = o.position_;
    anchorPoint_ = o.anchorPoint_;
    contentSize_ = o.contentSize_;
    scaleX_ = o.scaleX_;
    scaleY_ = o.scaleY_;
    rotation_ = o.rotation_;
    visible_ = o.visible_;
    ignoreAnchor_ = o.ignoreAnchor_;
    cascadeOpacity_ = o.cascadeOpacity_;
    cascadeColor_ = o.cascadeColor_;
    opacity_ = o.opacity_;
    color_ = o.color_;
    userData_ = o.userData_;
    userObject_ = o.userObject_;
}

// Copies carry no actions, timers or running state. leftOutChild applies to direct children only,
// since the recursive call passes no name. Children are added in list order, so siblings of equal
// z keep their order.
Node* Node::clone(const std::string& leftOutChild) const {
    Node* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyPropertiesFrom(*this);
    for (Node* c : children_) {
        if (!leftOutChild.empty() && c->name_ == leftOutChild) continue;
        Node* cc = c->clone();
        if (cc) copy->addChild(cc, c->localZOrder_, c->tag_);
    }
    return copy;
}

namespace {
// Requires the same exact class, name and z at each position, down the whole tree. The class
// matters because copyPropertiesFrom overrides such as Label's cast without checking. Tags may
// differ, as they are copied.
bool sameShape(const Node* a, const Node* b) {
    if (typeid(*a) != typeid(*b) || a->getName() != b->getName() || a->getLocalZOrder() != b->getLocalZOrder())
        return false;
    const auto& ka = a->getChildren();
    const auto& kb = b->getChildren();
    if (ka.size() != kb.size()) return false;
    for (size_t i = 0; i < ka.size(); ++i)
        if (!sameShape(ka[i], kb[i])) return false;
    return true;
}
} // namespace

// Turns this node into a copy of other without creating nodes. All comparisons come before the
// first change, so a false result leaves the properties untouched. Top-level children named
// keptChild are neither compared nor altered.
bool Node::resetToCopyOf(const Node& other, const std::string& keptChild) {
    if (&other == this) return false;
    // The top level's children that take part: all but those named keptChild, on both sides.
    auto taking = [&keptChild](const Node& n) {
        std::vector<Node*> kids;
        kids.reserve(n.children_.size());
        for (Node* c : n.children_)
            if (keptChild.empty() || c->getName() != keptChild) kids.push_back(c);
        return kids;
    };
    const std::vector<Node*> mine = taking(*this), theirs = taking(other);
    if (typeid(*this) != typeid(other) || name_ != other.name_ || localZOrder_ != other.localZOrder_ ||
        mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!sameShape(mine[i], theirs[i])) return false;
    struct Walk {
        static void apply(Node* n, const Node& o) {
            // An action left running would go on changing the values copied next. Timers are not
            // stopped.
            n->stopAllActions();
            n->copyPropertiesFrom(o);
            for (size_t i = 0; i < n->children_.size(); ++i) apply(n->children_[i], *o.children_[i]);
        }
    };
    stopAllActions();
    copyPropertiesFrom(other);
    for (size_t i = 0; i < mine.size(); ++i) Walk::apply(mine[i], *theirs[i]);
    return true;
}

// ---- description ----

std::string Node::getDescription() const {
    // Type, position and size are always printed, other values only when they differ from their
    // defaults, which keeps tree dumps short.
    std::ostringstream os;
    os << getTypeName();
    if (!name_.empty()) os << " \"" << name_ << "\"";
    if (tag_ != INVALID_TAG) os << " tag=" << tag_;
    if (localZOrder_ != 0) os << " z=" << localZOrder_;
    if (globalZOrder_ != 0.f) os << " gz=" << globalZOrder_;
    os << " pos=" << toString(position_) << " size=" << toString(getContentSize());
    if (scaleX_ != 1.f || scaleY_ != 1.f) {
        if (scaleX_ == scaleY_) os << " scale=" << scaleX_;
        else os << " scale=" << scaleX_ << "," << scaleY_;
    }
    if (rotation_ != 0.f) os << " rot=" << rotation_;
    if (opacity_ != 255) os << " opacity=" << int(opacity_);
    if (!visible_) os << " hidden";
    std::string extra = getDescriptionDetails();
    if (!extra.empty()) os << " " << extra;
    return os.str();
}

namespace {
void describeInto(const Node* n, int depth, bool includeHidden, std::ostringstream& os) {
    // Leaves out the whole subtree of a hidden node, even children whose own flag is visible.
    if (!includeHidden && !n->isVisible()) return;
    os << std::string(static_cast<size_t>(depth) * 2, ' ') << n->getDescription() << "\n";
    for (const Node* c : n->getChildren()) describeInto(c, depth + 1, includeHidden, os);
}
} // namespace

std::string describeSceneTree(const Node* root, bool includeHidden) {
    std::ostringstream os;
    if (root) describeInto(root, 0, includeHidden, os);
    return os.str();
}

} // namespace eng
