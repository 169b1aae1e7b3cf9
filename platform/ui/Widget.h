#pragma once
// Base of every UI widget: identity, touch handling with began/moved/ended/cancelled callbacks,
// enabled/bright/highlighted looks, percent-based placement, cloning and lookup by name.
//
// Touch model: a touch-enabled widget owns a one-by-one touch listener at scene-graph priority, so the
// widget drawn on top is asked first. It claims a touch that begins inside it while it and all its
// ancestors are visible and enabled and no clipping ancestor cuts the point off. A touch that ends
// outside the widget (or that a scrolling ancestor took over) ends as CANCELED, never as ENDED.
// Scroll-type ancestors see the touches of their descendants through interceptTouchEvent.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Node.h"
#include "platform/ui/Picture.h"

namespace eng {
namespace ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
constexpr TouchEventType TOUCH_EVENT_BEGAN = TouchEventType::BEGAN;
constexpr TouchEventType TOUCH_EVENT_MOVED = TouchEventType::MOVED;
constexpr TouchEventType TOUCH_EVENT_ENDED = TouchEventType::ENDED;
constexpr TouchEventType TOUCH_EVENT_CANCELED = TouchEventType::CANCELED;

using SEL_TouchEvent = void (Ref::*)(Ref*, TouchEventType);
using TouchCallback = std::function<void(Ref*, TouchEventType)>;

enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
enum class PositionType { ABSOLUTE, PERCENT };
enum class SizeType { ABSOLUTE, PERCENT };

// A target object and one of its member functions; the call is skipped once the target is gone.
template <class Sel>
struct TargetSelector {
    WeakRef<Ref> target;
    Sel selector = nullptr;
    bool set() const { return selector != nullptr && target.get() != nullptr; }
};

class Widget : public Node {
public:
    ENG_CREATE_FUNC(Widget)
    bool init() override;
    ~Widget() override;

    // ---- state ----
    // A disabled widget takes no touch and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Enabled itself and every widget ancestor enabled.
    bool isEnabledInTree() const;
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setFocused(bool focused) { focused_ = focused; }
    bool isFocused() const { return focused_; }
    // A free flag for screen code (for example "already treated").
    void setUserFlag(bool flag) { userFlag_ = flag; }
    bool getUserFlag() const { return userFlag_; }

    // ---- touch ----
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether scroll-type ancestors see this widget's touches (on by default).
    void setPropagateTouchEvents(bool p) { propagate_ = p; }
    bool isPropagateTouchEvents() const { return propagate_; }

    void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
    void addTouchEventListener(TouchCallback callback);
    void addClickEventListener(std::function<void(Ref*)> callback);
    // Sends a touch event to the listeners as if the widget had been touched (guides, tests).
    void dispatchTouchEvent(TouchEventType type);

    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }
    // Number of touches that ended as taps on this widget (for drivers and dumps).
    unsigned getTapCount() const { return tapCount_; }

    bool hitTest(const Vec2& worldPoint) const override;
    // False when a clipping ancestor cuts the point off.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Panels with clipping on cut off their children's touches (and drawing).
    virtual bool clipsChildren() const { return false; }
    // Whether a touch beginning at worldPoint would be claimed now.
    bool canTakeTouchAt(const Vec2& worldPoint) const;
    // Called on the parent widget chain with the touches of `sender`.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    // ---- size and place ----
    void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    using Node::setContentSize;
    // true: the widget takes the natural size of its picture or text.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    // Natural size of what the widget shows (picture or text).
    virtual Size getVirtualRendererSize() const { return contentSize_; }
    void setPosition(const Vec2& p) override;
    using Node::setPosition;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return positionPercent_; }
    void setPositionType(PositionType t);
    PositionType getPositionType() const { return positionType_; }
    void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return sizePercent_; }
    void setSizeType(SizeType t);
    SizeType getSizeType() const { return sizeType_; }
    // Applies percent position and size against the parent's current size.
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    Rect getWorldRect() const;
    float getLeftBoundary() const;
    float getRightBoundary() const;
    float getBottomBoundary() const;
    float getTopBoundary() const;

    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedY() const { return flippedY_; }

    // ---- children ----
    // The first direct child widget with that name.
    Widget* getChildWidgetByName(const std::string& name) const;
    // A copy with its properties, its callbacks and its whole subtree (but for the direct children
    // named leftOutChild, if given).
    Widget* clone(const std::string& leftOutChild = "") const;

    std::string getTypeName() const override { return "Widget"; }
    std::string getDescriptionDetails() const override;

protected:
    Widget();
    Node* createCloneInstance() const override { return Widget::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void onChildAdded(Node* child) override;

    // Touch steps; subclasses add their behaviour.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void pushDownEvent();
    virtual void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    void fireTouchEvent(TouchEventType type);

    // Look changes.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void onSizeChanged();

    Widget* getParentWidget() const;

    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool focused_ = false;
    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool ignoreSize_ = false;
    bool userFlag_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    bool hitted_ = false;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    PositionType positionType_ = PositionType::ABSOLUTE;
    SizeType sizeType_ = SizeType::ABSOLUTE;
    Vec2 positionPercent_;
    Vec2 sizePercent_;
    Size customSize_;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    unsigned tapCount_ = 0;

    TargetSelector<SEL_TouchEvent> touchSelector_;
    TouchCallback touchCallback_;
    std::function<void(Ref*)> clickCallback_;

private:
    void updateListener();
    RefPtr<EventListenerTouchOneByOne> listener_;
    bool inPercentUpdate_ = false;
};

// ---- lookup ----
// Finds a widget below `root` by name (depth first, children in order). A name path "a/b/c" finds "a"
// below root, then "b" below that, then "c". nullptr when absent.
Widget* seekWidgetByName(Node* root, const std::string& namePath);
template <class T>
T* seekWidgetByName(Node* root, const std::string& namePath) {
    return dynamic_cast<T*>(seekWidgetByName(root, namePath));
}
Widget* seekWidgetByTag(Node* root, int tag);
// Any node (widget or not) by name path.
Node* seekNodeByName(Node* root, const std::string& namePath);

struct Helper {
    static Widget* seekWidgetByName(Node* root, const std::string& name) { return ui::seekWidgetByName(root, name); }
    static Widget* seekWidgetByTag(Node* root, int tag) { return ui::seekWidgetByTag(root, tag); }
};

// Scene-dump details without the leading blank a base class's empty part leaves.
std::string trimDetails(const std::string& details);

// ---- UTF-8 helpers shared by the text widgets ----
size_t utf8Length(const std::string& s);
// The first `count` code points.
std::string utf8Prefix(const std::string& s, size_t count);
std::vector<std::string> utf8Split(const std::string& s);

} // namespace ui
} // namespace eng

#define toucheventselector(_SELECTOR) static_cast<::eng::ui::SEL_TouchEvent>(&_SELECTOR)
