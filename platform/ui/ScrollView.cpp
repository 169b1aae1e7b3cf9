/*
 * Scrolls content by moving one inner container behind the view's rectangle; children added to the
 * view land in that container. Its x runs from 0 at the left end to minX() at the right, its y
 * from minY() at the top to 0 at the bottom. Touches arrive from the view's own handlers or
 * through interceptTouchEvent and share the press, move and release logic. A release may start an
 * auto scroll, which moves the container step by step until its target or the next press.
 * Listeners hear of movement, edges and bounces through fire.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace eng {
namespace ui {

namespace {
const char* kAutoScrollKey = "ui.ScrollView.autoScroll";
}

// ---- inner container ----

void ScrollInnerContainer::onChildAdded(Node* child) {
    Layout::onChildAdded(child);
    // owner_ is null while the container belongs to no view, so children can be added to it before
    // it is adopted.
    if (owner_) owner_->onInnerChildAdded(child);
}

void ScrollInnerContainer::onChildRemoved(Node* child) {
    Layout::onChildRemoved(child);
    if (owner_) owner_->onInnerChildRemoved(child);
}

// ---- ScrollView ----

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = ScrollInnerContainer::create();
    inner_->owner_ = this;
    // Calls Node directly because inner_ is already set: the view's own addChild would take this
    // for adopting the container it has and return without attaching it.
    Node::addChild(inner_.get(), 1, INVALID_TAG);
    clipping_ = true;
    setTouchEnabled(true);
    return true;
}

bool ScrollView::isInView(const Node* child) const {
    // True also means "cannot tell": without clipping, or for a node that is not directly in the
    // container, nothing is ruled out.
    if (!child || !clipsChildren() || child->getParent() != inner_.get()) return true;
    // A node without a size of its own (a holder of other nodes) says nothing about where they are.
    const Size& cs = child->getContentSize();
    if (cs.width <= 0.f || cs.height <= 0.f) return true;
    // The child's box is in container space and is moved into view space first. With the container
    // at y -200 and a view 100 high, a row at 300 to 340 lands at 100 to 140 and is out; one at
    // 290 to 330 is in.
    Rect r = inner_->getNodeToParentTransform().applyToRect(child->getBoundingBox());
    // A row that only touches an edge has nothing inside.
    return r.getMaxX() > 0.f && r.getMinX() < contentSize_.width && r.getMaxY() > 0.f &&
           r.getMinY() < contentSize_.height;
}

ScrollView::~ScrollView() {
    // The container may be held elsewhere and outlive the view; cleared, it no longer calls back
    // into it.
    if (inner_) inner_->owner_ = nullptr;
}

void ScrollView::adoptInnerContainer(ScrollInnerContainer* inner) {
    if (inner == inner_.get()) return;
    // Holds the newcomer until inner_ and the child list have it.
    RefPtr<ScrollInnerContainer> keep(inner);
    if (inner_) {
        inner_->owner_ = nullptr;
        Node::removeChild(inner_.get(), true);
    }
    inner_ = inner;
    inner_->owner_ = this;
    Node::addChild(inner, 1, INVALID_TAG);
    // Called last, when the new container is attached and already reports to this view.
    onInnerContainerAdopted();
}

// The qualified calls skip virtual dispatch, so a subclass that overrides one overload is not
// entered halfway through another.
void ScrollView::addChild(Node* child) { ScrollView::addChild(child, child ? child->getLocalZOrder() : 0); }

void ScrollView::addChild(Node* child, int z) {
    ScrollView::addChild(child, z, child ? child->getTag() : INVALID_TAG);
}

void ScrollView::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // A copied scroll view receives the copy of the original's inner container.
    if (auto* ic = dynamic_cast<ScrollInnerContainer*>(child)) {
        // The given z and tag are not used for an adopted container; it gets the same ones as the
        // container made in init.
        if (!ic->getParent()) {
            adoptInnerContainer(ic);
            return;
        }
    }
    inner_->addChild(child, z, tag);
}

void ScrollView::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    inner_->addChild(child, z, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Content sits one level down, so the child's parent decides which list it is taken from.
    if (child->getParent() == inner_.get()) inner_->removeChild(child, cleanup);
    else Layout::removeChild(child, cleanup);
}

// Empties the container but keeps it, as the scrolling code uses inner_ without checking it.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }

void ScrollView::setDirection(Direction d) { direction_ = d; }

void ScrollView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Passing the current size again makes the container grow when the view has become larger than
    // it. The check covers sizes set before init has made the container.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = contentSize_;
    // The container is never made smaller than the view on either axis.
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    // Unchanged: leave the container where the finger (or a bounce) has it.
    if (s == inner_->getContentSize()) return;
    // The old top edge and the fresh flag must be read before the resize below. With the container
    // at y -200 and 300 high, the top is at 100; growing to 500 puts y at -400 and the top stays
    // at 100.
    float oldTop = inner_->getPosition().y + inner_->getContentSize().height;
    bool fresh = inner_->getContentSize() == Size::ZERO;
    inner_->setContentSize(s);
    Vec2 p = inner_->getPosition();
    // Keep the top edge where it was (at the view's top for a fresh container).
    p.y = fresh ? view.height - s.height : oldTop - s.height;
    // During a drag or an auto scroll with bounce on, a container past its edge may stay there, up
    // to half a view; otherwise it is brought back inside.
    inner_->setPosition(clampedPosition(p, bounce_ && (dragging_ || autoScrolling_) ? 0.5f : 0.f));
}

Vec2 ScrollView::clampedPosition(const Vec2& p, float slackFraction) const {
    // The slack is a share of the view and widens the range at both ends. With a view 100 high and
    // minY() at -200, y may run from -200 to 0 without slack and from -250 to 50 with 0.5.
    float sx = contentSize_.width * slackFraction, sy = contentSize_.height * slackFraction;
    Vec2 out = p;
    out.x = std::min(sx, std::max(minX() - sx, out.x));
    out.y = std::min(sy, std::max(minY() - sy, out.y));
    return out;
}

void ScrollView::setInnerContainerPosition(const Vec2& p) {
    // Fires no events and does not stop an auto scroll, whose next step would set the position
    // again.
    inner_->setPosition(clampedPosition(p, bounce_ ? 0.5f : 0.f));
}

// The jumps stop an auto scroll first, or its next step would undo them. They fire no events.
void ScrollView::jumpToTop() { stopAutoScroll(); inner_->setPositionY(minY()); }
void ScrollView::jumpToBottom() { stopAutoScroll(); inner_->setPositionY(0.f); }
void ScrollView::jumpToLeft() { stopAutoScroll(); inner_->setPositionX(0.f); }
void ScrollView::jumpToRight() { stopAutoScroll(); inner_->setPositionX(minX()); }
void ScrollView::jumpToTopLeft() { jumpToTop(); jumpToLeft(); }
void ScrollView::jumpToTopRight() { jumpToTop(); jumpToRight(); }
void ScrollView::jumpToBottomLeft() { jumpToBottom(); jumpToLeft(); }
void ScrollView::jumpToBottomRight() { jumpToBottom(); jumpToRight(); }

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    // 0 is the top and 100 the bottom, so the share is turned round: with minY() at -200, 25
    // percent gives -150. Values outside 0 to 100 are clamped.
    inner_->setPositionY(minY() * (1.f - std::max(0.f, std::min(100.f, percent)) / 100.f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    // Here 0 is the left end, where x is 0, so the share is used as it is: with minX() at -300, 25
    // percent gives -75.
    inner_->setPositionX(minX() * std::max(0.f, std::min(100.f, percent)) / 100.f);
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    jumpToPercentHorizontal(percent.x);
    jumpToPercentVertical(percent.y);
}

void ScrollView::scrollToTop(float t, bool a) {
    // The other axis gets its current position as target and so stays still.
    startAutoScroll(Vec2(inner_->getPositionX(), minY()), t, a, false);
}
void ScrollView::scrollToBottom(float t, bool a) { startAutoScroll(Vec2(inner_->getPositionX(), 0.f), t, a, false); }
void ScrollView::scrollToLeft(float t, bool a) { startAutoScroll(Vec2(0.f, inner_->getPositionY()), t, a, false); }
void ScrollView::scrollToRight(float t, bool a) {
    startAutoScroll(Vec2(minX(), inner_->getPositionY()), t, a, false);
}

void ScrollView::scrollToPercentVertical(float percent, float t, bool a) {
    float y = minY() * (1.f - std::max(0.f, std::min(100.f, percent)) / 100.f);
    startAutoScroll(Vec2(inner_->getPositionX(), y), t, a, false);
}

void ScrollView::scrollToPercentHorizontal(float percent, float t, bool a) {
    float x = minX() * std::max(0.f, std::min(100.f, percent)) / 100.f;
    startAutoScroll(Vec2(x, inner_->getPositionY()), t, a, false);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float t, bool a) {
    float x = minX() * std::max(0.f, std::min(100.f, percent.x)) / 100.f;
    float y = minY() * (1.f - std::max(0.f, std::min(100.f, percent.y)) / 100.f);
    // Both axes go into one call, because a second startAutoScroll would stop the first.
    startAutoScroll(Vec2(x, y), t, a, false);
}

void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated, bool bounceBack) {
    stopAutoScroll();
    autoStart_ = inner_->getPosition();
    autoTarget_ = target;
    autoTime_ = std::max(0.f, time);
    autoElapsed_ = 0.f;
    autoAttenuated_ = attenuated;
    autoBounceBack_ = bounceBack;
    autoScrolling_ = true;
    if (autoTime_ <= 0.f) {
        // Without a duration the whole scroll happens here, so listeners are called before this
        // returns.
        autoScrollStep(0.f);
        return;
    }
    schedule([this](float dt) { autoScrollStep(dt); }, 0.f, kAutoScrollKey);
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    // A scroll cut short this way does not report AUTOSCROLL_ENDED; only one that reaches its
    // target does.
    autoScrolling_ = false;
    unschedule(kAutoScrollKey);
}

void ScrollView::autoScrollStep(float dt) {
    // A listener may drop the last reference to the view while this step is still running.
    RefPtr<Widget> keep(this);
    autoElapsed_ += dt;
    float t = autoTime_ <= 0.f ? 1.f : std::min(1.f, autoElapsed_ / autoTime_);
    // The attenuated curve starts fast and slows down: halfway through the time, k is 1 - 0.125 =
    // 0.875.
    float k = autoAttenuated_ ? 1.f - (1.f - t) * (1.f - t) * (1.f - t) : t;
    Vec2 before = inner_->getPosition();
    Vec2 p = autoStart_ + (autoTarget_ - autoStart_) * k;
    // Lands exactly on the target, free of rounding from the interpolation.
    if (t >= 1.f) p = autoTarget_;
    inner_->setPosition(p);
    Vec2 delta = p - before;
    if (delta != Vec2::ZERO) {
        fire(ScrollviewEventType::CONTAINER_MOVED);
        fire(ScrollviewEventType::SCROLLING);
        // A bounce back only returns from past an edge, so it reports movement but no edge
        // reached.
        if (!autoBounceBack_) fireEdgeEvents(delta);
    }
    if (t >= 1.f) {
        // The scroll is closed before the event goes out, so a listener can start the next one
        // from it without having it cancelled here.
        autoScrolling_ = false;
        unschedule(kAutoScrollKey);
        fire(ScrollviewEventType::AUTOSCROLL_ENDED);
    }
}

bool ScrollView::isOutOfBounds() const {
    Vec2 p = inner_->getPosition();
    return !clampedPosition(p, 0.f).equals(p, 1e-3f);
}

void ScrollView::fireEdgeEvents(const Vec2& delta) {
    Vec2 p = inner_->getPosition();
    const float eps = 1e-3f;
    if (movesY()) {
        // An edge counts only when the move heads towards it: at y = minY(), a delta of -5 reports
        // the top and +5 does not.
        if (delta.y < 0 && p.y <= minY() + eps) fire(ScrollviewEventType::SCROLL_TO_TOP);
        if (delta.y > 0 && p.y >= -eps) fire(ScrollviewEventType::SCROLL_TO_BOTTOM);
    }
    if (movesX()) {
        if (delta.x > 0 && p.x >= -eps) fire(ScrollviewEventType::SCROLL_TO_LEFT);
        if (delta.x < 0 && p.x <= minX() + eps) fire(ScrollviewEventType::SCROLL_TO_RIGHT);
    }
}

void ScrollView::moveInnerBy(const Vec2& rawDelta, bool fromTouch) {
    // Drops the part of the move along an axis this view does not scroll.
    Vec2 delta(movesX() ? rawDelta.x : 0.f, movesY() ? rawDelta.y : 0.f);
    if (delta == Vec2::ZERO) return;
    Vec2 p = inner_->getPosition();
    if (bounce_ && fromTouch) {
        // Past an edge the content follows the finger at half speed.
        Vec2 q = p + delta;
        Vec2 inside = clampedPosition(q, 0.f);
        // The whole step is halved once its full length would end outside. With minY() at -200, a
        // move of -10 from -195 would reach -205, so the container goes to -200 instead.
        if (!inside.equals(q, 1e-3f)) q = p + delta * 0.5f;
        p = clampedPosition(q, 0.5f);
    } else {
        p = clampedPosition(p + delta, 0.f);
    }
    Vec2 moved = p - inner_->getPosition();
    inner_->setPosition(p);
    if (moved != Vec2::ZERO) {
        fire(ScrollviewEventType::CONTAINER_MOVED);
        fire(ScrollviewEventType::SCROLLING);
    }
    // Pushing against an edge reports it even when nothing moves any more.
    fireEdgeEvents(delta);
}

void ScrollView::handlePressLogic(Touch* touch) {
    // A press catches a moving container where it is. If that is past an edge, the release starts
    // the bounce again, even without a move.
    stopAutoScroll();
    dragging_ = true;
    touchMovedFar_ = false;
    touchStart_ = touch->getLocation();
    // Forgets the last move, so an earlier flick cannot carry into this touch and the first move
    // is not taken for a repeat.
    lastDelta_ = Vec2::ZERO;
    lastMoveId_ = -1;
}

void ScrollView::handleMoveLogic(Touch* touch) {
    if (!dragging_) return;
    // The same step may arrive twice: through a non-swallowing child and through our own listener.
    if (touch->getID() == lastMoveId_ && touch->getLocation() == lastMoveAt_) return;
    lastMoveId_ = touch->getID();
    lastMoveAt_ = touch->getLocation();
    // Kept for the release, which takes the flick's speed from the last step alone.
    lastDelta_ = touch->getDelta();
    moveInnerBy(lastDelta_, true);
}

void ScrollView::handleReleaseLogic(Touch*) {
    // The release can also come both from a child and from the view's own listener; the second
    // finds dragging_ false and does nothing.
    if (!dragging_) return;
    dragging_ = false;
    Vec2 p = inner_->getPosition();
    if (isOutOfBounds()) {
        Vec2 target = clampedPosition(p, 0.f);
        // The way back tells which edge was passed: with minY() at -200 and y at -230 the target
        // is higher, so the top was pulled down too far.
        if (target.y > p.y) fire(ScrollviewEventType::BOUNCE_TOP);
        if (target.y < p.y) fire(ScrollviewEventType::BOUNCE_BOTTOM);
        if (target.x < p.x) fire(ScrollviewEventType::BOUNCE_LEFT);
        if (target.x > p.x) fire(ScrollviewEventType::BOUNCE_RIGHT);
        startAutoScroll(target, kAutoScrollDefaultTime, true, true);
        return;
    }
    if (inertia_ && touchMovedFar_) {
        // A flick carries on for three more steps of the last move, slowing down.
        Vec2 d(movesX() ? lastDelta_.x : 0.f, movesY() ? lastDelta_.y : 0.f);
        // A last step of 10 aims 30 further, but not past the edge, so a flick never ends in a
        // bounce. Last steps of 2 or less start nothing.
        if (d.length() > 2.f) startAutoScroll(clampedPosition(p + d * 3.f, 0.f), 0.4f, true, false);
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    handlePressLogic(touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (touch->getLocation().distance(touchStart_) > kChildFocusCancelOffset) touchMovedFar_ = true;
    // A touch on the view itself scrolls from its first move; here the offset only decides whether
    // a flick may follow.
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch ends like a lifted one, so the container is not left past an edge.
    handleReleaseLogic(touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<Widget> keep(this);
    switch (type) {
    case TouchEventType::BEGAN:
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED:
        // Small moves stay with the child, so a slightly shaky tap still works. Steps taken inside
        // the offset are not made up for later, as each move adds only its own delta.
        if (touch->getLocation().distance(touchStart_) > kChildFocusCancelOffset) {
            // The finger is scrolling: the touched child loses it.
            touchMovedFar_ = true;
            if (sender != this) sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        handleReleaseLogic(touch);
        break;
    }
    // An enclosing page or scroll view may move the other way.
    Layout::interceptTouchEvent(type, sender, touch);
}

void ScrollView::addEventListenerScrollView(Ref* target, SEL_ScrollViewEvent selector) {
    selector_.target.reset(target);
    selector_.selector = selector;
}

void ScrollView::fire(ScrollviewEventType t) {
    // Works on copies, so a handler may replace the listeners while it runs. The selector goes
    // first, and both are called when both are set.
    auto sel = selector_;
    auto cb = callback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, t);
    if (cb) cb(this, t);
}

void ScrollView::copyPropertiesFrom(const Node& other) {
    Layout::copyPropertiesFrom(other);
    auto* o = static_cast<const ScrollView*>(&other);
    direction_ = o->direction_;
    bounce_ = o->bounce_;
    inertia_ = o->inertia_;
    scrollBar_ = o->scrollBar_;
    // The copy reports to the same listeners as the original. Scroll position and drag state are
    // not taken over here.
    selector_ = o->selector_;
    callback_ = o->callback_;
}

std::string ScrollView::getDescriptionDetails() const {
    std::ostringstream os;
    os << Layout::getDescriptionDetails() << " inner=" << toString(inner_->getContentSize()) << "@"
       << toString(inner_->getPosition());
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
