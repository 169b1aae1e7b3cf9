#pragma once
// The scene graph node.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Types.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Scene;
class Renderer;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ENG_CREATE_FUNC(Node)
    virtual bool init() { return true; }
    ~Node() override;

    // ---- children ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (not this node).
    Node* findDescendantByName(const std::string& name) const;
    Node* findDescendantByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
    // Children in drawing order: local z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const { return children_; }
    ssize_t getChildrenCount() const { return static_cast<ssize_t>(children_.size()); }
    Node* getParent() const { return parent_; }
    // n = 1 is the parent; nullptr when the chain is shorter.
    Node* getAncestor(int n) const;

    // cleanup: stop actions and timers of the removed subtree.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Re-sorts the parent's children at once.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children by z-order and arrival when a deferred z-order change is pending. Runs
    // before every visit and every change of the children.
    void sortAllChildren() const;

    // ---- identity and data ----
    int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    virtual void setName(const std::string& name) { name_ = name; }
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setLocalZOrder(int z);
    // Stores the z-order without re-sorting the parent's children: the order takes effect at the
    // parent's next re-sort (its next visit or change of children).
    void setLocalZOrderDeferred(int z);
    void setZOrder(int z) { setLocalZOrder(z); }
    int getZOrder() const { return localZOrder_; }
    float getGlobalZOrder() const { return globalZOrder_; }
    virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }
    void* getUserData() const { return userData_; }
    void setUserData(void* p) { userData_ = p; }
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserObject(Ref* o) { userObject_.reset(o); }
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const { *x = position_.x; *y = position_.y; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Position as a fraction of the parent's content size.
    void setNormalizedPosition(const Vec2& p);

    virtual void setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    virtual void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    void setContentSize(float w, float h) { setContentSize(Size(w, h)); }
    virtual const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    virtual void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    // The uniform scale; with different x and y scales it is the x scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setRotation3D(const Vec3& r) { setRotation(r.z); }
    Vec3 getRotation3D() const { return {0.f, 0.f, rotation_}; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;

    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Own colour tinted by the ancestors that cascade theirs.
    Color3B getDisplayedColor() const;

    // ---- transforms ----
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // World space is window space (points, origin bottom-left).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;
    // Centre of the content rectangle in window space (where a finger would tap).
    Vec2 getWorldCenter() const;
    // Hit test for touches; `worldPoint` in window space. Widgets override.
    virtual bool hitTest(const Vec2& worldPoint) const;

    // ---- life cycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    Scene* getScene() const;

    // Per-frame walk; `draw` does nothing headless. A renderer hooks in through these.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* renderer, const AffineTransform& transform);

    // ---- engine services ----
    EventDispatcher* getEventDispatcher() const;
    Scheduler* getScheduler() const { return Scheduler::getInstance(); }
    ActionManager* getActionManager() const;

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    ssize_t getNumberOfRunningActions() const;

    // ---- timers ----
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(SEL_SCHEDULE selector) { schedule(selector, 0.f, kRepeatForever, 0.f); }
    void schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kRepeatForever, 0.f); }
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(SEL_SCHEDULE selector);
    void unschedule(const std::string& key);
    bool isScheduled(SEL_SCHEDULE selector) const;
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    void unscheduleAllSelectors() { unscheduleAllCallbacks(); }
    // Pauses timers, actions and touch listeners of this node (not its children).
    virtual void pause();
    virtual void resume();

    // ---- copies ----
    // A copy of this node with its properties and its whole subtree (not actions, timers or listeners),
    // but for the direct children named leftOutChild, if given.
    Node* clone(const std::string& leftOutChild = "") const;
    // Makes this subtree what other.clone() would be, in place, when both have the same shape (the
    // same kinds, names and z-orders of nodes, child by child); actions stop. Returns false, changing
    // nothing, when the shapes differ. Cheaper than a new copy for rows refilled again and again.
    // Children of either top level named keptChild take no part: this node's stay as they are.
    bool resetToCopyOf(const Node& other, const std::string& keptChild = "");

    // ---- description ----
    // Type name for scene dumps.
    virtual std::string getTypeName() const { return "Node"; }
    // Extra readable facts for scene dumps (text of a label, picture of a sprite).
    virtual std::string getDescriptionDetails() const { return ""; }
    std::string getDescription() const;

protected:
    Node();
    // Clone support: a new empty instance of the dynamic type, and copying this level's properties.
    // Only clones and in-place copies copy, from a node of this node's own type or one derived from
    // it, so an override may take other as its own type without a checked cast.
    virtual Node* createCloneInstance() const { return Node::create(); }
    virtual void copyPropertiesFrom(const Node& other);
    // Called after a child is added or removed.
    virtual void onChildAdded(Node*) {}
    virtual void onChildRemoved(Node*) {}

    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    mutable std::vector<Node*> children_;  // mutable: a pending deferred re-sort runs on reading
    Node* parent_ = nullptr;
    int tag_ = INVALID_TAG;
    std::string name_;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.f;
    uint64_t orderOfArrival_ = 0;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    mutable bool reorderDirty_ = false;  // a child's z-order was stored without re-sorting
    uint8_t opacity_ = 255;
    Color3B color_;
    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;
};

// The subtree as text, one node per line indented by depth (scene dumps, tests).
std::string describeSceneTree(const Node* root, bool includeHidden = true);

// Checked type test of a found node: nullptr when absent or of another type.
template <class T>
T* nodeAs(Node* n) { return dynamic_cast<T*>(n); }
template <class T>
bool nodeIs(const Node* n) { return dynamic_cast<const T*>(n) != nullptr; }

} // namespace eng
