/*
 * Shows a strip of equally sized pages through a clipped view. One number, offset_, places the
 * whole strip, and cur_ names the page it rests on or heads for; layoutPages derives the page
 * positions from the offset. Touches on the view itself and touches passed on from its children
 * both end in handlePress, handleMove and handleRelease. A release after a drag picks a page and
 * calls scrollToPage, which runs step frame by frame until the strip rests and fire reports it.
 */
#include "platform/ui/PageView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace eng {
namespace ui {

namespace {
const char* kPageScrollKey = "ui.PageView.scroll";
constexpr float kFocusCancelOffset = 5.f;
} // namespace

bool PageView::init() {
    if (!Layout::init()) return false;
    clipping_ = true;
    setTouchEnabled(true);
    return true;
}

void PageView::setDirection(Direction d) {
    direction_ = d;
    layoutPages();
}

float PageView::pageLength() const {
    return direction_ == Direction::HORIZONTAL ? contentSize_.width : contentSize_.height;
}

void PageView::addPage(Widget* page) { insertPage(page, int(pages_.size())); }

void PageView::insertPage(Widget* page, int index) {
    if (!page || page->getParent()) return;
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    index = std::max(0, std::min(index, int(pages_.size())));
    page->setAnchorPoint(Vec2::ZERO);
    page->setContentSize(contentSize_);
    // Without the flag onChildAdded would also append the page, at the end of pages_.
    adding_ = true;
    Node::addChild(page, page->getLocalZOrder(), page->getTag());
    adding_ = false;
    pages_.insert(pages_.begin() + index, page);
    // A page put in at or before the current one moves it along by one, so the same page stays in
    // view: with cur_ 1, inserting at 0 gives cur_ 2 and an offset of -2 page lengths.
    if (cur_ < 0) cur_ = 0;
    else if (index <= cur_ && pages_.size() > 1) ++cur_;
    offset_ = -float(cur_) * pageLength();
    layoutPages();
}

void PageView::onChildAdded(Node* child) {
    Layout::onChildAdded(child);
    if (adding_) return;
    // Pages that arrive as plain children (layout files, copies) join at the end.
    if (auto* w = dynamic_cast<Widget*>(child)) {
        w->setContentSize(contentSize_);
        pages_.push_back(w);
        if (cur_ < 0) cur_ = 0;
        offset_ = -float(cur_) * pageLength();
        layoutPages();
    }
}

void PageView::onChildRemoved(Node* child) {
    Layout::onChildRemoved(child);
    auto it = std::find(pages_.begin(), pages_.end(), child);
    if (it == pages_.end()) return;
    ssize_t idx = it - pages_.begin();
    pages_.erase(it);
    // Removing a page before the current one, or the current one at the end, steps cur_ back: of
    // three pages with cur_ 2, removing page 0 or page 2 gives 1. Removing the current page
    // elsewhere keeps the number, so the next page takes its place.
    if (pages_.empty()) cur_ = -1;
    else if (idx < cur_ || cur_ >= getPageCount()) cur_ = std::max<ssize_t>(0, cur_ - 1);
    // A drag or scroll under way controls the offset, so it is left alone then.
    if (!dragging_ && !scrolling_) offset_ = -float(std::max<ssize_t>(cur_, 0)) * pageLength();
    layoutPages();
}

void PageView::removePage(Widget* page) {
    if (page && page->getParent() == this) removeChild(page, true);
}

void PageView::removePageAtIndex(ssize_t index) { removePage(getPage(index)); }

void PageView::removeAllPages() {
    std::vector<RefPtr<Widget>> all(pages_.begin(), pages_.end());
    for (auto& p : all) removeChild(p.get(), true);
    pages_.clear();
    cur_ = -1;
    offset_ = 0.f;
}

void PageView::addWidgetToPage(Widget* widget, ssize_t index, bool forceCreate) {
    if (!widget) return;
    if (Widget* page = getPage(index)) {
        page->addChild(widget);
        return;
    }
    if (!forceCreate) return;
    // The new page goes to the end whatever `index` says: index 7 with two pages makes page 2.
    Layout* page = Layout::create();
    page->setContentSize(contentSize_);
    page->addChild(widget);
    addPage(page);
}

Widget* PageView::getPage(ssize_t index) const {
    if (index < 0 || index >= getPageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

ssize_t PageView::getIndex(Widget* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<ssize_t>(it - pages_.begin());
}

void PageView::setCurPageIndex(ssize_t index) {
    if (pages_.empty()) {
        cur_ = -1;
        return;
    }
    // A scroll left running would overwrite the new offset on its next step.
    if (scrolling_) {
        scrolling_ = false;
        unschedule(kPageScrollKey);
    }
    cur_ = std::max<ssize_t>(0, std::min(index, getPageCount() - 1));
    offset_ = -float(cur_) * pageLength();
    layoutPages();
}

void PageView::scrollToPage(ssize_t index, float time) {
    if (pages_.empty()) return;
    index = std::max<ssize_t>(0, std::min(index, getPageCount() - 1));
    // Set at the start, so getCurPageIndex already gives the target while the strip is moving.
    cur_ = index;
    scrollFrom_ = offset_;
    scrollTo_ = -float(index) * pageLength();
    scrollTime_ = std::max(0.f, time);
    scrollElapsed_ = 0.f;
    scrolling_ = true;
    if (scrollTime_ <= 0.f) {
        step(0.f);
        return;
    }
    schedule([this](float dt) { step(dt); }, 0.f, kPageScrollKey);
}

void PageView::step(float dt) {
    RefPtr<Widget> keep(this);
    scrollElapsed_ += dt;
    float t = scrollTime_ <= 0.f ? 1.f : std::min(1.f, scrollElapsed_ / scrollTime_);
    // Halfway through the time, t = 0.5 gives k = 0.75: a scroll from 0 to -400 then stands at
    // -300.
    float k = 1.f - (1.f - t) * (1.f - t); // slowing towards the page
    offset_ = scrollFrom_ + (scrollTo_ - scrollFrom_) * k;
    if (t >= 1.f || std::fabs(scrollTo_ - offset_) <= stopEpsilon_) {
        offset_ = scrollTo_;
        scrolling_ = false;
        // Ended before fire, so that a listener can start another scroll without its schedule
        // being removed here.
        unschedule(kPageScrollKey);
        layoutPages();
        fire();
        return;
    }
    layoutPages();
}

void PageView::layoutPages() {
    float len = pageLength();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget* p = pages_[i];
        // With pages 400 long and an offset of -400, page 1 lands at 0. The vertical strip runs
        // downwards, hence -a. The scaled anchor is added back, so a page's lower left corner lies
        // there whatever its anchor.
        float a = float(i) * len + offset_;
        Vec2 anchorPts = p->getAnchorPointInPoints();
        Vec2 pos = direction_ == Direction::HORIZONTAL ? Vec2(a, 0.f) : Vec2(0.f, -a);
        p->setPosition(pos + Vec2(anchorPts.x * p->getScaleX(), anchorPts.y * p->getScaleY()));
    }
}

void PageView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    for (Widget* p : pages_) p->setContentSize(contentSize_);
    if (!scrolling_ && cur_ >= 0) offset_ = -float(cur_) * pageLength();
    layoutPages();
}

void PageView::handlePress(Touch* touch) {
    if (scrolling_) {
        scrolling_ = false;
        unschedule(kPageScrollKey);
    }
    dragging_ = true;
    movedFar_ = false;
    touchStart_ = touch->getLocation();
    dragStartOffset_ = offset_;
}

void PageView::handleMove(Touch* touch) {
    if (!dragging_ || pages_.empty()) return;
    // Measured from the press, not from the last move, so a finger that returns brings the strip
    // back to where it was.
    float d = along(touch->getLocation() - touchStart_);
    if (direction_ == Direction::VERTICAL) d = -d; // dragging up shows the next page
    float len = pageLength();
    // Three pages of 400 give minOff -800, so the strip can be dragged from -1000 to 200.
    float minOff = -float(getPageCount() - 1) * len;
    // A little give past the first and the last page.
    offset_ = std::max(minOff - len * 0.5f, std::min(len * 0.5f, dragStartOffset_ + d));
    layoutPages();
}

void PageView::handleRelease() {
    if (!dragging_) return;
    dragging_ = false;
    if (pages_.empty()) return;
    float moved = offset_ - dragStartOffset_;
    // With pages of 400 and no custom threshold, the strip must move 200 to turn. A shorter drag
    // scrolls back to cur_, and that also ends in TURNING.
    float threshold = useCustomThreshold_ ? customThreshold_ : pageLength() / 2.f;
    ssize_t target = cur_;
    if (moved <= -threshold && moved < 0) target = cur_ + 1;
    else if (moved >= threshold && moved > 0) target = cur_ - 1;
    target = std::max<ssize_t>(0, std::min(target, getPageCount() - 1));
    if (std::fabs(moved) < 1e-4f) return; // a tap, not a drag
    scrollToPage(target);
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    if (!Layout::onTouchBegan(touch, event)) return false;
    handlePress(touch);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleMove(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleRelease();
}

// A cancelled touch settles like a release, so that a drag cut short does not leave the strip
// between pages.
void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    handleRelease();
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<Widget> keep(this);
    switch (type) {
    case TouchEventType::BEGAN:
        handlePress(touch);
        break;
    case TouchEventType::MOVED:
        // Small movements leave the child's press alone. Once past the limit along the strip,
        // movedFar_ stays set until the next press, so the drag goes on even when the finger comes
        // back.
        if (std::fabs(along(touch->getLocation() - touchStart_)) > kFocusCancelOffset) movedFar_ = true;
        if (movedFar_) {
            if (sender != this) sender->setHighlighted(false);
            handleMove(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        handleRelease();
        break;
    }
    Layout::interceptTouchEvent(type, sender, touch);
}

void PageView::addEventListenerPageView(Ref* target, SEL_PageViewEvent selector) {
    selector_.target.reset(target);
    selector_.selector = selector;
}

void PageView::fire() {
    // Copies, so that a listener may be replaced while it runs.
    auto sel = selector_;
    auto cb = callback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, PageViewEventType::TURNING);
    if (cb) cb(this, PageViewEventType::TURNING);
}

void PageView::copyPropertiesFrom(const Node& other) {
    Layout::copyPropertiesFrom(other);
    auto* o = static_cast<const PageView*>(&other);
    direction_ = o->direction_;
    stopEpsilon_ = o->stopEpsilon_;
    customThreshold_ = o->customThreshold_;
    useCustomThreshold_ = o->useCustomThreshold_;
    selector_ = o->selector_;
    callback_ = o->callback_;
    // Pages arrive as children afterwards; the current page follows the original's once they are in.
    cur_ = -1;
}

std::string PageView::getDescriptionDetails() const {
    std::ostringstream os;
    os << Layout::getDescriptionDetails() << " pages=" << pages_.size() << " current=" << cur_;
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
