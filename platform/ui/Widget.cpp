/*
 * Turns touches into highlight changes and listener calls, keeps widgets placed relative to their
 * parents, copies them, and offers name lookup and UTF-8 cutting. A touch is claimed at its start,
 * followed while it moves, and ends as a tap or a cancel according to highlighted_, which both the
 * finger's position and an ancestor can change. While propagation is on, ancestors see each step
 * before the widget's own listeners do. Size changes run down the tree from onSizeChanged to the
 * children's updateSizeAndPosition, with inPercentUpdate_ telling such layout calls from direct
 * ones.
 */
#include "platform/ui/Widget.h"

#include <sstream>

#include "platform/engine/Director.h"

namespace eng {
namespace ui {

Widget::Widget() = default;

Widget::~Widget() {
    if (listener_) EventDispatcher::getInstance()->removeEventListener(listener_.get());
}

bool Widget::init() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

// ---- state ----

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // This overwrites whatever setBright set before, so a widget that should be enabled but dark
    // needs setBright(false) after this call.
    setBright(enabled);
}

bool Widget::isEnabledInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        // Plain nodes in the chain have no enabled state and are passed over.
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && !w->enabled_) return false;
    }
    return true;
}

void Widget::setBright(bool bright) {
    bright_ = bright;
    if (bright_) {
        // The dark branch leaves brightStyle_ as it was, possibly NORMAL. Without this reset
        // setBrightStyle would return early and the disabled look would stay.
        brightStyle_ = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) return;
    brightStyle_ = style;
    if (style == BrightStyle::HIGHLIGHT) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // A dark widget keeps its disabled look when pressed; only the flag changes, and the flag is
    // what decides about a tap.
    if (bright_) setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else onPressStateChangedToDisabled();
}

// ---- touch ----

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::updateListener() {
    auto* dispatcher = EventDispatcher::getInstance();
    // The old listener is removed from the dispatcher before its reference is dropped, and a new
    // one is built only if touch is on.
    if (listener_) {
        dispatcher->removeEventListener(listener_.get());
        listener_.reset();
    }
    if (!touchEnabled_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    // The listener dies with this widget (removed in the destructor), so `this` stays valid in it.
    listener_->onTouchBegan = [this](Touch* t, Event* e) {
        // A handler may remove the widget from its parent, so a reference is held until the step
        // is over.
        RefPtr<Widget> keep(this);
        return onTouchBegan(t, e);
    };
    listener_->onTouchMoved = [this](Touch* t, Event* e) {
        RefPtr<Widget> keep(this);
        onTouchMoved(t, e);
    };
    listener_->onTouchEnded = [this](Touch* t, Event* e) {
        RefPtr<Widget> keep(this);
        onTouchEnded(t, e);
    };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) {
        RefPtr<Widget> keep(this);
        onTouchCancelled(t, e);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

// There is one slot for each kind of listener: selector, touch callback and click callback. Adding
// again replaces the same kind only, and all three kinds can be set together.
void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
    touchSelector_.target.reset(target);
    touchSelector_.selector = selector;
}

void Widget::addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }

void Widget::addClickEventListener(std::function<void(Ref*)> callback) { clickCallback_ = std::move(callback); }

void Widget::fireTouchEvent(TouchEventType type) {
    RefPtr<Widget> keep(this);
    // Copies: a handler may replace the listeners or remove this widget.
    auto sel = touchSelector_;
    auto cb = touchCallback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, type);
    if (cb) cb(this, type);
    // Checked after the other two handlers ran, so a click callback they replaced or cleared is
    // respected. The copy lets the callback replace itself while it runs.
    if (type == TouchEventType::ENDED && clickCallback_) {
        auto click = clickCallback_;
        click(this);
    }
}

// Reaches only the listeners: the highlight, the tap count and the ancestors are left untouched.
void Widget::dispatchTouchEvent(TouchEventType type) { fireTouchEvent(type); }

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in the widget's own space makes the rectangle start at 0,0 whatever the anchor point
    // is.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        // Every clipping ancestor must contain the point, not just the nearest. A child scrolled
        // out of a panel still passes its own hitTest and is refused here.
        if (w && w->clipsChildren() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::canTakeTouchAt(const Vec2& worldPoint) const {
    return touchEnabled_ && isRunning() && isVisibleInTree() && isEnabledInTree() && hitTest(worldPoint) &&
           isClippingParentContainsPoint(worldPoint);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    hitted_ = false;
    Vec2 loc = touch->getLocation();
    // Returning false declines the touch, and hitted_ then stays false.
    if (!canTakeTouchAt(loc)) return false;
    hitted_ = true;
    touchBegan_ = loc;
    setHighlighted(true);
    if (propagate_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMoved_ = touch->getLocation();
    // Sliding off clears the highlight and sliding back restores it, so such a touch can still end
    // as a tap. As this runs on every move, an ancestor that has taken the touch over must clear
    // the highlight each time, not once.
    setHighlighted(hitTest(touchMoved_));
    // A scrolling ancestor may take the touch over here and clear the highlight.
    if (propagate_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    if (propagate_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the ancestors had their turn, so one that clears the highlight on ENDED turns the
    // tap into a cancel, and before the next line, which would always make it false.
    bool tap = highlighted_;
    setHighlighted(false);
    if (tap) releaseUpEvent();
    else cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    touchEnded_ = touch->getLocation();
    if (propagate_) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::pushDownEvent() { fireTouchEvent(TouchEventType::BEGAN); }
void Widget::moveEvent() { fireTouchEvent(TouchEventType::MOVED); }
void Widget::releaseUpEvent() {
    // Counted before the listeners run, so a handler reading getTapCount sees its own tap
    // included.
    ++tapCount_;
    fireTouchEvent(TouchEventType::ENDED);
}
void Widget::cancelUpEvent() { fireTouchEvent(TouchEventType::CANCELED); }

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* p = getParentWidget()) p->interceptTouchEvent(type, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // The base class only passes the touch on, with the touched widget still as sender. An
    // override that does not call this ends the climb.
    if (Widget* p = getParentWidget()) p->interceptTouchEvent(type, sender, touch);
}

Widget* Widget::getParentWidget() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

// ---- size and place ----

void Widget::setContentSize(const Size& size) {
    // The requested size is remembered even while the natural size is in use, so
    // ignoreContentAdaptWithSize(false) can bring it back.
    customSize_ = size;
    Size s = ignoreSize_ ? getVirtualRendererSize() : size;
    bool changed = s != contentSize_;
    Node::setContentSize(s);
    // A direct call always lays the children out again. During a percent update an unchanged size
    // stops here, which spares the subtree below.
    if (changed || !inPercentUpdate_) onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (ignoreSize_ == ignore) return;
    ignoreSize_ = ignore;
    Node::setContentSize(ignore ? getVirtualRendererSize() : customSize_);
    onSizeChanged();
}

void Widget::onSizeChanged() {
    // Only direct child widgets are updated; deeper ones follow when their own parent's size is
    // set.
    for (Node* c : children_)
        if (auto* w = dynamic_cast<Widget*>(c)) w->updateSizeAndPosition(contentSize_);
}

void Widget::setPosition(const Vec2& p) {
    Node::setPosition(p);
    // Keeps the percent in step with an absolute position: x 30 in a parent 120 wide stores 0.25,
    // and a parent without width stores 0. In PERCENT mode the stored percent is the source and
    // stays, so the next layout overrides a position set by hand.
    if (positionType_ == PositionType::ABSOLUTE && !inPercentUpdate_ && getParent()) {
        const Size& ps = getParent()->getContentSize();
        positionPercent_ = Vec2(ps.width > 0 ? p.x / ps.width : 0.f, ps.height > 0 ? p.y / ps.height : 0.f);
    }
}

void Widget::setPositionPercent(const Vec2& percent) {
    positionPercent_ = percent;
    // In ABSOLUTE mode the value is only stored, and the next setPosition under a parent
    // overwrites it.
    if (positionType_ == PositionType::PERCENT) updateSizeAndPosition();
}

void Widget::setPositionType(PositionType t) {
    positionType_ = t;
    updateSizeAndPosition();
}

void Widget::setSizePercent(const Vec2& percent) {
    sizePercent_ = percent;
    if (sizeType_ == SizeType::PERCENT) updateSizeAndPosition();
}

void Widget::setSizeType(SizeType t) {
    // Unlike the position, an absolute size does not update its percent. Set sizePercent_ before
    // switching to PERCENT, or the widget takes the size of whatever percent is stored.
    sizeType_ = t;
    updateSizeAndPosition();
}

void Widget::updateSizeAndPosition() {
    // Without a parent there is nothing to measure against; onChildAdded catches up once the
    // widget is added.
    if (!getParent()) return;
    updateSizeAndPosition(getParent()->getContentSize());
}

void Widget::updateSizeAndPosition(const Size& ps) {
    // Marks the calls below as layout, so they skip needless work. In a parent of 200 by 100, a
    // size percent of 0.5 and 0.2 gives 100 by 20.
    inPercentUpdate_ = true;
    if (sizeType_ == SizeType::PERCENT)
        setContentSize(Size(ps.width * sizePercent_.x, ps.height * sizePercent_.y));
    if (positionType_ == PositionType::PERCENT)
        setPosition(Vec2(ps.width * positionPercent_.x, ps.height * positionPercent_.y));
    inPercentUpdate_ = false;
}

void Widget::onChildAdded(Node* child) {
    if (auto* w = dynamic_cast<Widget*>(child)) {
        if (w->positionType_ == PositionType::PERCENT || w->sizeType_ == SizeType::PERCENT)
            w->updateSizeAndPosition(contentSize_);
    }
}

Rect Widget::getWorldRect() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

float Widget::getLeftBoundary() const { return getBoundingBox().getMinX(); }
float Widget::getRightBoundary() const { return getBoundingBox().getMaxX(); }
float Widget::getBottomBoundary() const { return getBoundingBox().getMinY(); }
float Widget::getTopBoundary() const { return getBoundingBox().getMaxY(); }

// ---- children and copies ----

Widget* Widget::getChildWidgetByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->getName() == name)
            if (auto* w = dynamic_cast<Widget*>(c)) return w;
    return nullptr;
}

Widget* Widget::clone(const std::string& leftOutChild) const {
    // The cast is unchecked, so a subclass's createCloneInstance must return a Widget.
    return static_cast<Widget*>(Node::clone(leftOutChild));
}

void Widget::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* o = static_cast<const Widget*>(&other);
    // Fields are set directly, so no look or layout hooks run here. The state of a touch is not
    // copied: highlighted_, hitted_, the touch points and tapCount_ keep the copy's own values.
    enabled_ = o->enabled_;
    bright_ = o->bright_;
    brightStyle_ = o->brightStyle_;
    focused_ = o->focused_;
    swallow_ = o->swallow_;
    propagate_ = o->propagate_;
    ignoreSize_ = o->ignoreSize_;
    userFlag_ = o->userFlag_;
    flippedX_ = o->flippedX_;
    flippedY_ = o->flippedY_;
    positionType_ = o->positionType_;
    sizeType_ = o->sizeType_;
    positionPercent_ = o->positionPercent_;
    sizePercent_ = o->sizePercent_;
    customSize_ = o->customSize_;
    // The copy calls the same target and callbacks as the original, but passes itself as the
    // sender.
    touchSelector_ = o->touchSelector_;
    touchCallback_ = o->touchCallback_;
    clickCallback_ = o->clickCallback_;
    // The flag goes through its setter because the copy needs a listener of its own, which picks
    // up the swallow_ copied above. If the flag already matches, an existing listener still has to
    // be told.
    if (touchEnabled_ != o->touchEnabled_) setTouchEnabled(o->touchEnabled_);
    else if (listener_) listener_->setSwallowTouches(swallow_);
}

std::string Widget::getDescriptionDetails() const {
    std::ostringstream os;
    if (touchEnabled_) os << "touch";
    // The blank is written only when something precedes it, giving "touch disabled dark" or just
    // "dark".
    if (!enabled_) os << (os.tellp() > 0 ? " " : "") << "disabled";
    if (!bright_) os << (os.tellp() > 0 ? " " : "") << "dark";
    return os.str();
}

// ---- lookup ----

namespace {
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Empty parts are dropped, so "/a//b/" yields "a" and "b".
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}
} // namespace

Node* seekNodeByName(Node* root, const std::string& namePath) {
    if (!root || namePath.empty()) return nullptr;
    if (namePath.find('/') == std::string::npos) return root->findDescendantByName(namePath);
    Node* n = root;
    for (const std::string& part : splitPath(namePath)) {
        // Each part may lie at any depth below the previous match. There is no going back: if the
        // "a" found has no "b" below it, the result is nullptr even when another "a" has one.
        n = n->findDescendantByName(part);
        if (!n) return nullptr;
    }
    // A path made only of slashes has no parts and leaves n at root, which counts as not found.
    return n == root ? nullptr : n;
}

Widget* seekWidgetByName(Node* root, const std::string& namePath) {
    return dynamic_cast<Widget*>(seekNodeByName(root, namePath));
}

Widget* seekWidgetByTag(Node* root, int tag) {
    if (!root) return nullptr;
    for (Node* c : root->getChildren()) {
        auto* w = dynamic_cast<Widget*>(c);
        // A child is tested before its subtree, and its subtree before the next sibling. Root
        // itself is not tested, and plain nodes are searched but never returned.
        if (w && c->getTag() == tag) return w;
        if (Widget* d = seekWidgetByTag(c, tag)) return d;
    }
    return nullptr;
}

std::string trimDetails(const std::string& details) {
    size_t i = details.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : details.substr(i);
}

// ---- UTF-8 ----

static size_t utf8SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    // The leading bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE4 >>
    // 4 is 0xe, so three. The bytes that follow are not checked.
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xe) return 3;
    if ((c >> 3) == 0x1e) return 4;
    return 1; // stray byte: count it alone
}

std::vector<std::string> utf8Split(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8SeqLen(static_cast<unsigned char>(s[i]));
        // A sequence cut off at the end of the string is shortened to the bytes left, so the
        // pieces joined together always give back the input.
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

size_t utf8Length(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        size_t n = utf8SeqLen(static_cast<unsigned char>(s[i]));
        // Steps by the same rule as utf8Split, so the count equals the number of its pieces.
        i += std::min(n, s.size() - i);
    }
    return count;
}

std::string utf8Prefix(const std::string& s, size_t count) {
    size_t i = 0;
    // Whole sequences are stepped over, so the cut never falls inside one. A count beyond the
    // length returns the whole string, and 0 returns an empty one.
    for (size_t k = 0; k < count && i < s.size(); ++k) {
        size_t n = utf8SeqLen(static_cast<unsigned char>(s[i]));
        i += std::min(n, s.size() - i);
    }
    return s.substr(0, i);
}

} // namespace ui
} // namespace eng
