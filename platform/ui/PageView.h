#pragma once
// Page view: pages side by side, one shown at a time; the player drags to turn them.
//
// Pages are the widget children of the view, in page order. A drag along the view's direction moves
// the pages with the finger; released past the turn threshold (half the page by default) the view
// scrolls on to the next or previous page, otherwise back. TURNING is reported when a scroll comes to
// rest (after a drag, or scrollToPage); setCurrentPageIndex jumps without an event.
#include <functional>

#include "platform/ui/Layout.h"

namespace eng {
namespace ui {

enum class PageViewEventType { TURNING };
constexpr PageViewEventType PAGEVIEW_EVENT_TURNING = PageViewEventType::TURNING;
using SEL_PageViewEvent = void (Ref::*)(Ref*, PageViewEventType);

class PageView : public Layout {
public:
    enum class Direction { HORIZONTAL, VERTICAL };

    ENG_CREATE_FUNC(PageView)
    bool init() override;

    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }

    // Pages are sized to the view when added.
    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    // Adds `widget` to page `index`; with forceCreate a missing page is made (a panel of the view's size).
    void addWidgetToPage(Widget* widget, ssize_t index, bool forceCreate);
    const std::vector<Widget*>& getPages() const { return pages_; }
    Widget* getPage(ssize_t index) const;
    ssize_t getPageCount() const { return static_cast<ssize_t>(pages_.size()); }
    ssize_t getIndex(Widget* page) const;

    // -1 when there are no pages.
    ssize_t getCurPageIndex() const { return cur_; }
    ssize_t getCurrentPageIndex() const { return cur_; }
    // Jumps (no event); clamped to the pages.
    void setCurPageIndex(ssize_t index);
    void setCurrentPageIndex(ssize_t index) { setCurPageIndex(index); }
    // Scrolls over `time` (default 0.3 s) and reports TURNING when it comes to rest.
    void scrollToPage(ssize_t index, float time = 0.3f);
    void scrollToItem(ssize_t index) { scrollToPage(index); }
    bool isScrolling() const { return scrolling_; }

    // An automatic scroll ends when it is this close (points) to its page.
    void setAutoScrollStopEpsilon(float e) { stopEpsilon_ = e; }
    float getAutoScrollStopEpsilon() const { return stopEpsilon_; }
    void setAutoScrollStopThreshold(float e) { setAutoScrollStopEpsilon(e); }
    // The drag distance that turns a page; half the page unless set.
    void setCustomScrollThreshold(float t) { customThreshold_ = t; useCustomThreshold_ = true; }
    float getCustomScrollThreshold() const { return customThreshold_; }
    void setUsingCustomScrollThreshold(bool b) { useCustomThreshold_ = b; }
    bool isUsingCustomScrollThreshold() const { return useCustomThreshold_; }

    void addEventListenerPageView(Ref* target, SEL_PageViewEvent selector);
    void addEventListener(std::function<void(Ref*, PageViewEventType)> callback) { callback_ = std::move(callback); }

    // Offset of the page strip (page i sits at i * page size + offset along the direction).
    float getScrollOffset() const { return offset_; }

    void setContentSize(const Size& size) override;
    using Widget::setContentSize;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    std::string getTypeName() const override { return "PageView"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return PageView::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void onChildAdded(Node* child) override;
    void onChildRemoved(Node* child) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void layoutPages();
    float pageLength() const;
    float along(const Vec2& v) const { return direction_ == Direction::HORIZONTAL ? v.x : v.y; }
    void handlePress(Touch* touch);
    void handleMove(Touch* touch);
    void handleRelease();
    void step(float dt);
    void fire();

    std::vector<Widget*> pages_;
    Direction direction_ = Direction::HORIZONTAL;
    ssize_t cur_ = -1;
    float offset_ = 0.f;
    bool adding_ = false;
    bool dragging_ = false;
    bool movedFar_ = false;
    Vec2 touchStart_;
    float dragStartOffset_ = 0.f;
    bool scrolling_ = false;
    float scrollFrom_ = 0.f, scrollTo_ = 0.f, scrollTime_ = 0.f, scrollElapsed_ = 0.f;
    float stopEpsilon_ = 0.5f;
    float customThreshold_ = 0.f;
    bool useCustomThreshold_ = false;
    TargetSelector<SEL_PageViewEvent> selector_;
    std::function<void(Ref*, PageViewEventType)> callback_;
};

} // namespace ui
} // namespace eng

#define pagevieweventselector(_SELECTOR) static_cast<::eng::ui::SEL_PageViewEvent>(&_SELECTOR)
