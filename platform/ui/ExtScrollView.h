#pragma once
// The engine's delegate-style scroll view (not a widget): a view of `viewSize` onto a container node
// that the player drags and the code moves by content offset. Used for maps and follow cameras.
//
// Content offset = the container's position in the view. Without bounce it stays within
// [view - container * zoom, 0] on each scrolling axis; with bounce it may be dragged past and springs
// back on release. The delegate hears every move (scrollViewDidScroll) and zoom (scrollViewDidZoom).
#include <functional>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

namespace eng {
namespace ext {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL, BOTH };

    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setContainer(Node* container);
    Node* getContainer() const { return container_.get(); }
    void setViewSize(const Size& s);
    const Size& getViewSize() const { return viewSize_; }
    // The container's size (the scrollable content), as the engine's scroll view reports it.
    void setContentSize(const Size& s) override;
    using Node::setContentSize;
    const Size& getContentSize() const override;

    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isAnimating() const { return animating_; }

    void setZoomScale(float s, bool animated = false);
    void setZoomScaleInDuration(float s, float duration);
    float getZoomScale() const;
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool c) { clipping_ = c; }
    bool isClippingToBounds() const { return clipping_; }
    // Touches come through the layer's own one-by-one listener.
    void setTouchEnabled(bool e);
    void setSwallowTouches(bool s) { setSwallowsTouches(s); }
    bool isSwallowTouches() const { return isSwallowsTouches(); }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Whether `node` (a descendant of the container) shows inside the view.
    bool isNodeVisible(Node* node) const;

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Children go into the container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    bool hitTest(const Vec2& worldPoint) const override;
    std::string getTypeName() const override { return "ext::ScrollView"; }
    std::string getDescriptionDetails() const override;

protected:
    ScrollView() = default;
    Node* createCloneInstance() const override { return ScrollView::create(); }
    void copyPropertiesFrom(const Node& other) override;

    bool onTouchBegan(Touch* t, Event* e) override;
    void onTouchMoved(Touch* t, Event* e) override;
    void onTouchEnded(Touch* t, Event* e) override;
    void onTouchCancelled(Touch* t, Event* e) override;
    Vec2 clampOffset(const Vec2& o) const;
    void animateTo(const Vec2& offset, float duration);
    void animStep(float dt);
    void relocate();
    void didScroll();

    RefPtr<Node> container_;
    ScrollViewDelegate* delegate_ = nullptr; // not owned
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    bool adoptNextChild_ = false; // a copy receives the copy of the original's container first
    float minScale_ = 1.f, maxScale_ = 1.f;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animTime_ = 0.f, animElapsed_ = 0.f;
    bool zoomAnimating_ = false;
    float zoomFrom_ = 1.f, zoomTo_ = 1.f, zoomTime_ = 0.f, zoomElapsed_ = 0.f;
};

} // namespace ext
} // namespace eng
