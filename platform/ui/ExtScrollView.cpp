/*
 * Scrolls and zooms a container node behind a view of fixed size. Drags, offset calls and the
 * bounce-back end in a new container position, which is itself the scroll offset, and then in
 * didScroll() for the delegate. Timed moves run through animateTo() and a per-frame animStep(),
 * while zoom has its own timer feeding setZoomScale(). The scrolling code dereferences container_
 * without a check, so initWithViewSize() must have run first. Since the size and child methods are
 * redirected to the container, calls meant for the view itself are qualified with Node:: or
 * Layer::.
 */
#include "platform/ui/ExtScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>

namespace eng {
namespace ext {

namespace {
// Separate timer keys let an offset move and a zoom run side by side, so a touch can cancel the
// first without ending the second.
const char* kOffsetAnimKey = "ext.ScrollView.offset";
const char* kZoomAnimKey = "ext.ScrollView.zoom";
constexpr float kBounceTime = 0.15f;
} // namespace

ScrollView* ScrollView::create() { return create(Size(200, 200), nullptr); }

// On success the view is autoreleased, so a caller that wants to keep it must retain it or add it
// to a parent.
ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* s = new (std::nothrow) ScrollView();
    if (s && s->initWithViewSize(viewSize, container)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Layer::create();
        container->setIgnoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2::ZERO);
    }
    setContainer(container);
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    // The old container has to be removed while container_ still points to it.
    if (container_) Layer::removeChild(container_.get(), true);
    container_ = container;
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ZERO);
    // The base method is named outright because this child belongs to the view, while the
    // overridden addChild() sends children into the container.
    Layer::addChild(container, 0, INVALID_TAG);
    container->setPosition(Vec2::ZERO);
}

void ScrollView::setViewSize(const Size& s) {
    viewSize_ = s;
    // Node:: is needed here: this class's own setContentSize() would resize the container instead.
    Node::setContentSize(s);
}

void ScrollView::setContentSize(const Size& s) {
    if (container_) container_->setContentSize(s);
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : contentSize_;
}

float ScrollView::getZoomScale() const { return container_ ? container_->getScale() : 1.f; }

// Gives the most negative offset that still fills the view. A 200-wide view on a 500-wide
// container at zoom 1 gives min(0, 200 - 500) = -300. Content narrower than the view gives 0,
// which equals the maximum and so pins it.
Vec2 ScrollView::minContainerOffset() const {
    const Size& c = container_->getContentSize();
    float z = getZoomScale();
    return Vec2(std::min(0.f, viewSize_.width - c.width * z), std::min(0.f, viewSize_.height - c.height * z));
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 mn = minContainerOffset(), mx = maxContainerOffset();
    return Vec2(std::max(mn.x, std::min(mx.x, o.x)), std::max(mn.y, std::min(mx.y, o.y)));
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceTime);
        return;
    }
    Vec2 o = bounceable_ ? offset : clampOffset(offset);
    container_->setPosition(o);
    didScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    animateTo(target, duration);
}

// Uses the offset as given, so callers clamp beforehand. A zero or negative duration lands on the
// target through one animStep(0), with nothing scheduled.
void ScrollView::animateTo(const Vec2& offset, float duration) {
    animFrom_ = container_->getPosition();
    animTo_ = offset;
    animTime_ = std::max(0.f, duration);
    animElapsed_ = 0.f;
    animating_ = true;
    if (animTime_ <= 0.f) {
        animStep(0.f);
        return;
    }
    schedule([this](float dt) { animStep(dt); }, 0.f, kOffsetAnimKey);
}

void ScrollView::animStep(float dt) {
    // The delegate called from didScroll() may drop the last outside reference to the view, and
    // members are still used after that call.
    RefPtr<Node> keep(this);
    animElapsed_ += dt;
    // The cap at 1 stops a long frame from overshooting: two 0.1 s frames of a 0.15 s move give
    // 0.67, then 1.
    float t = animTime_ <= 0.f ? 1.f : std::min(1.f, animElapsed_ / animTime_);
    container_->setPosition(animFrom_ + (animTo_ - animFrom_) * t);
    didScroll();
    if (t >= 1.f) {
        animating_ = false;
        unschedule(kOffsetAnimKey);
    }
}

void ScrollView::setZoomScale(float s, bool animated) {
    // Both limits start at 1, so zoom requests have no effect until setMinScale() or setMaxScale()
    // widens the range.
    s = std::max(minScale_, std::min(maxScale_, s));
    if (animated) {
        setZoomScaleInDuration(s, kBounceTime);
        return;
    }
    if (container_->getScale() == s) return;
    // Zoom about the view's centre.
    Vec2 centre(viewSize_.width / 2.f, viewSize_.height / 2.f);
    // The content point under the centre must be taken before the scale changes. In a 200x200 view
    // at offset 0, going from 1 to 2 moves point (100, 100) to (200, 200), so the offset is
    // corrected by (-100, -100).
    Vec2 inContainer = container_->convertToNodeSpace(convertToWorldSpace(centre));
    container_->setScale(s);
    Vec2 after = convertToNodeSpace(container_->convertToWorldSpace(inContainer));
    container_->setPosition(container_->getPosition() + (centre - after));
    if (delegate_) delegate_->scrollViewDidZoom(this);
    // Clamps the corrected position when bouncing is off, and reports the scroll after the zoom.
    setContentOffset(container_->getPosition());
}

void ScrollView::setZoomScaleInDuration(float s, float duration) {
    zoomFrom_ = getZoomScale();
    zoomTo_ = std::max(minScale_, std::min(maxScale_, s));
    zoomTime_ = std::max(0.f, duration);
    zoomElapsed_ = 0.f;
    if (zoomTime_ <= 0.f) {
        setZoomScale(zoomTo_, false);
        return;
    }
    zoomAnimating_ = true;
    schedule(
        [this](float dt) {
            zoomElapsed_ += dt;
            float t = std::min(1.f, zoomElapsed_ / zoomTime_);
            setZoomScale(zoomFrom_ + (zoomTo_ - zoomFrom_) * t, false);
            if (t >= 1.f) {
                zoomAnimating_ = false;
                unschedule(kZoomAnimKey);
            }
        },
        0.f, kZoomAnimKey);
}

void ScrollView::didScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// Either value forgets a drag in progress, so later events of that touch are ignored.
void ScrollView::setTouchEnabled(bool e) {
    Layer::setTouchEnabled(e);
    dragging_ = false;
    touchId_ = -1;
}

bool ScrollView::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    // viewSize_ is used because getContentSize() would report the container's size.
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(p);
}

bool ScrollView::onTouchBegan(Touch* t, Event*) {
    if (!isVisibleInTree() || dragging_ || !hitTest(t->getLocation())) return false;
    RefPtr<Node> keep(this);
    // Stops a running offset move so that it does not pull the container away from the finger.
    if (animating_) {
        animating_ = false;
        unschedule(kOffsetAnimKey);
    }
    dragging_ = true;
    touchMoved_ = false;
    touchId_ = t->getID();
    return true;
}

void ScrollView::onTouchMoved(Touch* t, Event*) {
    if (!dragging_ || t->getID() != touchId_) return;
    RefPtr<Node> keep(this);
    // Set before the direction filter, so a sideways drag on a vertical view also counts as moved.
    touchMoved_ = true;
    Vec2 d = t->getDelta();
    if (direction_ == Direction::HORIZONTAL) d.y = 0;
    else if (direction_ == Direction::VERTICAL) d.x = 0;
    else if (direction_ == Direction::NONE) d = Vec2::ZERO;
    if (d == Vec2::ZERO) return;
    setContentOffset(container_->getPosition() + d);
}

void ScrollView::onTouchEnded(Touch* t, Event*) {
    if (!dragging_ || t->getID() != touchId_) return;
    RefPtr<Node> keep(this);
    dragging_ = false;
    touchId_ = -1;
    relocate();
}

void ScrollView::onTouchCancelled(Touch* t, Event* e) { onTouchEnded(t, e); }

void ScrollView::relocate() {
    Vec2 now = container_->getPosition();
    Vec2 inside = clampOffset(now);
    // The tolerance keeps rounding noise from starting a pointless animation. A container dragged
    // to x = 40 glides back to 0.
    if (!inside.equals(now, 1e-3f)) animateTo(inside, kBounceTime);
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    Rect view(convertToWorldSpace(Vec2::ZERO), viewSize_);
    return view.intersectsRect(node->getNodeToWorldTransform().applyToRect(
        Rect(Vec2::ZERO, node->getContentSize())));
}

void ScrollView::addChild(Node* child) { ScrollView::addChild(child, child ? child->getLocalZOrder() : 0); }
void ScrollView::addChild(Node* child, int z) { ScrollView::addChild(child, z, child ? child->getTag() : INVALID_TAG); }
void ScrollView::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // While a copy is being filled, its first child is the copied container. It replaces the
    // default one, and its position is put back because setContainer() resets it to zero.
    if (adoptNextChild_) {
        adoptNextChild_ = false;
        Vec2 offset = child->getPosition();
        setContainer(child);
        child->setPosition(offset);
        return;
    }
    if (!container_ || child == container_.get()) {
        Layer::addChild(child, z, tag);
        return;
    }
    container_->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    if (!container_) Layer::addChild(child, z, name);
    else container_->addChild(child, z, name);
}

void ScrollView::copyPropertiesFrom(const Node& other) {
    Layer::copyPropertiesFrom(other);
    auto* o = static_cast<const ScrollView*>(&other);
    viewSize_ = o->viewSize_;
    direction_ = o->direction_;
    bounceable_ = o->bounceable_;
    clipping_ = o->clipping_;
    minScale_ = o->minScale_;
    maxScale_ = o->maxScale_;
    // The copy reports to the same delegate, which neither view owns.
    delegate_ = o->delegate_;
    adoptNextChild_ = o->container_ != nullptr;
    setSwallowsTouches(o->isSwallowsTouches());
    setTouchEnabled(o->isTouchEnabled());
}

std::string ScrollView::getDescriptionDetails() const {
    std::ostringstream os;
    os << "view=" << toString(viewSize_) << " offset=" << toString(getContentOffset());
    if (!clipping_) os << " noclip";
    return os.str();
}

} // namespace ext
} // namespace eng
