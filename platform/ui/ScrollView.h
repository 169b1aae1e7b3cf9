#pragma once
// UI scroll view: a clipping view onto a larger inner container that the player drags.
//
// Coordinates: the inner container sits in the view with its origin at getInnerContainerPosition();
// it is never smaller than the view, and starts with its top-left corner at the view's top-left.
// Without bounce it stays inside [view - inner, 0] on each axis; with bounce it may be pulled past an
// edge by up to half the view's size (at half the finger's speed) and springs back on release.
//
// Scroll events (a touch drag or an automatic scroll):
// - SCROLLING on every step that moves the container;
// - SCROLL_TO_TOP on every upward-content step that leaves the container's top edge at or below the
//   view's top edge (reaching or pulling past the top); SCROLL_TO_BOTTOM, _LEFT, _RIGHT the same way;
// - BOUNCE_* when a pulled-past edge springs back; AUTOSCROLL_ENDED when an automatic scroll ends.
#include <functional>

#include "platform/ui/Layout.h"

namespace eng {
namespace ui {

class ScrollView;

// The moving content of a scroll view; tells its owner about children coming and going.
class ScrollInnerContainer : public Layout {
public:
    ENG_CREATE_FUNC(ScrollInnerContainer)
    std::string getTypeName() const override { return "ScrollInnerContainer"; }
    ScrollView* getOwner() const { return owner_; }

protected:
    friend class ScrollView;
    Node* createCloneInstance() const override { return ScrollInnerContainer::create(); }
    void onChildAdded(Node* child) override;
    void onChildRemoved(Node* child) override;
    ScrollView* owner_ = nullptr;
};

enum class ScrollviewEventType {
    SCROLL_TO_TOP,
    SCROLL_TO_BOTTOM,
    SCROLL_TO_LEFT,
    SCROLL_TO_RIGHT,
    SCROLLING,
    BOUNCE_TOP,
    BOUNCE_BOTTOM,
    BOUNCE_LEFT,
    BOUNCE_RIGHT,
    CONTAINER_MOVED,
    AUTOSCROLL_ENDED,
};
constexpr ScrollviewEventType SCROLLVIEW_EVENT_SCROLL_TO_TOP = ScrollviewEventType::SCROLL_TO_TOP;
constexpr ScrollviewEventType SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM = ScrollviewEventType::SCROLL_TO_BOTTOM;
constexpr ScrollviewEventType SCROLLVIEW_EVENT_SCROLL_TO_LEFT = ScrollviewEventType::SCROLL_TO_LEFT;
constexpr ScrollviewEventType SCROLLVIEW_EVENT_SCROLL_TO_RIGHT = ScrollviewEventType::SCROLL_TO_RIGHT;
constexpr ScrollviewEventType SCROLLVIEW_EVENT_SCROLLING = ScrollviewEventType::SCROLLING;
using SEL_ScrollViewEvent = void (Ref::*)(Ref*, ScrollviewEventType);

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    using EventType = ScrollviewEventType;

    ENG_CREATE_FUNC(ScrollView)
    bool init() override;
    ~ScrollView() override;

    virtual void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool e) { bounce_ = e; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool e) { inertia_ = e; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool e) { scrollBar_ = e; }
    bool isScrollBarEnabled() const { return scrollBar_; }

    Layout* getInnerContainer() const { return inner_.get(); }
    // False when `child` of the inner container lies wholly outside the view it clips to (a row
    // scrolled away, nothing of it to draw); true whenever the view does not clip or the child has no
    // size of its own.
    bool isInView(const Node* child) const;
    // Never smaller than the view; the top edge stays where it was.
    virtual void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return inner_->getContentSize(); }
    // Moves the container (clamped to the edges unless bounce allows); fires no event.
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const { return inner_->getPosition(); }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    // 0 = top (or left), 100 = bottom (or right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    // Automatic scrolls over `time` virtual seconds; attenuated = slowing down towards the end.
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isDragging() const { return dragging_; }

    void addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector);
    void addEventListener(std::function<void(Ref*, ScrollviewEventType)> callback) { callback_ = std::move(callback); }

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup) override;
    const std::vector<Node*>& getChildren() const { return inner_->getChildren(); }
    ssize_t getChildrenCount() const { return inner_->getChildrenCount(); }
    Node* getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
    Node* getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
    void removeChildByTag(int tag, bool cleanup = true) { inner_->removeChildByTag(tag, cleanup); }
    void removeChildByName(const std::string& name, bool cleanup = true) { inner_->removeChildByName(name, cleanup); }
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }

    void setContentSize(const Size& size) override;
    using Widget::setContentSize;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    std::string getTypeName() const override { return "ScrollView"; }
    std::string getDescriptionDetails() const override;

    // How far a finger must move before a touch on a child becomes a scroll.
    static constexpr float kChildFocusCancelOffset = 5.f;
    static constexpr float kAutoScrollDefaultTime = 0.3f;

protected:
    friend class ScrollInnerContainer;
    Node* createCloneInstance() const override { return ScrollView::create(); }
    void copyPropertiesFrom(const Node& other) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual void onInnerChildAdded(Node*) {}
    virtual void onInnerChildRemoved(Node*) {}
    virtual void onInnerContainerAdopted() {}
    void adoptInnerContainer(ScrollInnerContainer* inner);

    void handlePressLogic(Touch* touch);
    void handleMoveLogic(Touch* touch);
    void handleReleaseLogic(Touch* touch);
    // Moves by `delta` as a drag step would (bounce-limited), firing the events.
    void moveInnerBy(const Vec2& delta, bool fromTouch);
    void fireEdgeEvents(const Vec2& delta);
    void startAutoScroll(const Vec2& target, float time, bool attenuated, bool bounceBack);
    void autoScrollStep(float dt);
    bool isOutOfBounds() const;
    Vec2 clampedPosition(const Vec2& p, float slack) const;
    float minX() const { return contentSize_.width - inner_->getContentSize().width; }
    float minY() const { return contentSize_.height - inner_->getContentSize().height; }
    bool movesX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool movesY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }
    void fire(ScrollviewEventType t);

    RefPtr<ScrollInnerContainer> inner_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool scrollBar_ = true;
    bool dragging_ = false;
    bool touchMovedFar_ = false;
    Vec2 touchStart_;
    Vec2 lastDelta_;
    int lastMoveId_ = -1;
    Vec2 lastMoveAt_;

    bool autoScrolling_ = false;
    bool autoBounceBack_ = false;
    Vec2 autoStart_, autoTarget_;
    float autoTime_ = 0.f, autoElapsed_ = 0.f;
    bool autoAttenuated_ = false;

    TargetSelector<SEL_ScrollViewEvent> selector_;
    std::function<void(Ref*, ScrollviewEventType)> callback_;
};

} // namespace ui
} // namespace eng

#define scrollvieweventselector(_SELECTOR) static_cast<::eng::ui::SEL_ScrollViewEvent>(&_SELECTOR)
