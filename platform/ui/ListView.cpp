/*
 * Stacks the widget children of a scroll view's inner container along one axis, in list order.
 * Adding or removing a child reaches the list through the container hooks, which keep items_ in
 * step and end in refreshView. That sizes the container, places the rows and records the result in
 * laid_; before drawing, visit compares the rows with this record and lays out again when they
 * differ. While an update is open, layouts are put off and dirty_ remembers that one is due.
 * Touches on a row's widgets are traced up to the row and reported to the listeners.
 */
#include "platform/ui/ListView.h"

#include <algorithm>
#include <sstream>

namespace eng {
namespace ui {

bool ListView::init() {
    if (!ScrollView::init()) return false;
    direction_ = Direction::VERTICAL;
    return true;
}

void ListView::setItemModel(Widget* model) { model_ = model; }

void ListView::pushBackDefaultItem() {
    if (!model_) return;
    pushBackCustomItem(model_->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!model_) return;
    insertCustomItem(model_->clone(), index);
}

// The row enters items_ through onInnerChildAdded, not here. A null item, or one that already has
// a parent, is ignored.
void ListView::pushBackCustomItem(Widget* item) {
    if (!item || item->getParent()) return;
    inner_->addChild(item);
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item || item->getParent()) return;
    if (index < 0) index = 0;
    if (index >= getItemsCount()) {
        pushBackCustomItem(item);
        return;
    }
    // onInnerChildAdded would append the new row at the end; the flag makes it skip this child, so
    // that the row can go in at `index` below.
    inserting_ = true;
    inner_->addChild(item);
    inserting_ = false;
    items_.insert(items_.begin() + index, item);
    refreshView();
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (item) inner_->removeChild(item, true);
}

void ListView::removeLastItem() { removeItem(getItemsCount() - 1); }

void ListView::removeAllItems() {
    // Items only: other children of the container stay.
    std::vector<RefPtr<Widget>> all(items_.begin(), items_.end());
    // Works on a copy, since each removal erases the row from items_ through onInnerChildRemoved
    // and would upset a loop over items_ itself.
    for (auto& w : all) inner_->removeChild(w.get(), true);
    items_.clear();
    refreshView();
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= getItemsCount()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<ssize_t>(it - items_.begin());
}

void ListView::onInnerChildAdded(Node* child) {
    auto* w = dynamic_cast<Widget*>(child);
    if (!w || inserting_) return;
    items_.push_back(w);
    refreshView();
}

void ListView::onInnerChildRemoved(Node* child) {
    auto it = std::find(items_.begin(), items_.end(), child);
    if (it == items_.end()) return;
    items_.erase(it);
    if (curSelected_ >= getItemsCount()) curSelected_ = -1;
    refreshView();
}

void ListView::onInnerContainerAdopted() {
    items_.clear();
    for (Node* c : inner_->getChildren())
        if (auto* w = dynamic_cast<Widget*>(c)) items_.push_back(w);
    refreshView();
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    refreshView();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    refreshView();
}

void ListView::setDirection(Direction d) {
    // A list runs one way only.
    if (d != Direction::HORIZONTAL) d = Direction::VERTICAL;
    if (direction_ == d) return;
    ScrollView::setDirection(d);
    // The gravity works across the list's direction, so one meant for the other axis gives way to
    // the centre: LEFT becomes CENTER_VERTICAL when the list turns horizontal.
    if (d == Direction::HORIZONTAL && (gravity_ == Gravity::LEFT || gravity_ == Gravity::RIGHT ||
                                       gravity_ == Gravity::CENTER_HORIZONTAL))
        gravity_ = Gravity::CENTER_VERTICAL;
    if (d == Direction::VERTICAL && (gravity_ == Gravity::TOP || gravity_ == Gravity::BOTTOM ||
                                     gravity_ == Gravity::CENTER_VERTICAL))
        gravity_ = Gravity::CENTER_HORIZONTAL;
    refreshView();
}

Size ListView::itemSize(const Widget* w) const {
    const Size& s = w->getContentSize();
    return Size(s.width * w->getScaleX(), s.height * w->getScaleY());
}

// A size set here lasts until the next layout, which computes the length from the rows again.
void ListView::setInnerContainerSize(const Size& size) { ScrollView::setInnerContainerSize(size); }

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    if (inner_) refreshView();
}

void ListView::endUpdate() {
    // The test for > 0 keeps an unmatched call from taking the count below zero; if no layout was
    // asked for in between, none is done.
    if (updating_ > 0 && --updating_ == 0 && dirty_) refreshView();
}

void ListView::refreshView() {
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    // Should sizing the container or moving a row lead back here, the flag turns the nested call
    // away.
    if (layingOut_ || !inner_) return;
    layingOut_ = true;
    dirty_ = false;
    laid_.clear();
    const Size view = contentSize_;
    float total = 0.f;
    for (size_t i = 0; i < items_.size(); ++i) {
        Size s = itemSize(items_[i]);
        total += direction_ == Direction::HORIZONTAL ? s.width : s.height;
        // Margins lie between rows, not after the last: three rows of 40 with margin 10 give 140.
        if (i > 0) total += margin_;
    }
    if (direction_ == Direction::HORIZONTAL) ScrollView::setInnerContainerSize(Size(total, view.height));
    else ScrollView::setInnerContainerSize(Size(view.width, total));
    const Size inner = inner_->getContentSize();
    float cursor = 0.f;
    for (Widget* w : items_) {
        Size s = itemSize(w);
        Vec2 a = w->getAnchorPoint();
        Vec2 p;
        if (direction_ == Direction::HORIZONTAL) {
            p.x = cursor + a.x * s.width;
            switch (gravity_) {
            case Gravity::TOP: p.y = inner.height - (1.f - a.y) * s.height; break;
            case Gravity::BOTTOM: p.y = a.y * s.height; break;
            default: p.y = inner.height / 2.f + (a.y - 0.5f) * s.height; break;
            }
            cursor += s.width + margin_;
        } else {
            // y grows upwards, so rows are measured down from the container's top, which is why
            // its size is settled first. In a container 140 high, the second row (cursor 50,
            // height 40, anchor 0.5) gets y = 140 - 50 - 20 = 70 and covers 50 to 90.
            p.y = inner.height - cursor - (1.f - a.y) * s.height;
            switch (gravity_) {
            case Gravity::LEFT: p.x = a.x * s.width; break;
            case Gravity::RIGHT: p.x = inner.width - (1.f - a.x) * s.width; break;
            default: p.x = inner.width / 2.f + (a.x - 0.5f) * s.width; break;
            }
            cursor += s.height + margin_;
        }
        if (!w->getPosition().equals(p, 1e-4f)) w->setPosition(p);
        // Records the position the widget really has, not p: layoutCurrent compares exactly, and a
        // difference too small to be set above would otherwise count as a move on each frame.
        laid_.push_back(LaidItem{w, s, a, w->getPosition()});
    }
    laidView_ = view;
    laidInner_ = inner;
    layingOut_ = false;
}

bool ListView::layoutCurrent() const {
    if (dirty_ || !inner_ || laid_.size() != items_.size() || !(laidView_ == contentSize_) ||
        !(laidInner_ == inner_->getContentSize()))
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const LaidItem& l = laid_[i];
        const Widget* w = items_[i];
        if (l.item != w || !l.size.equals(itemSize(w)) || !(l.anchor == w->getAnchorPoint()) ||
            !(l.position == w->getPosition()))
            return false;
    }
    return true;
}

void ListView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (updating_ > 0 || !layoutCurrent()) refreshView();
    ScrollView::visit(renderer, parentTransform);
}

// Lays out first so that the row positions are current. Example for a vertical list: a row from 50
// to 90 with itemAnchor.y 0.5 gives the point 70; a view 100 high with positionInView.y 0.5 gives
// 50, so the container goes to y = 50 - 70 = -20, before clamping.
Vec2 ListView::itemTargetPosition(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor) {
    refreshView();
    Widget* w = getItem(index);
    if (!w) return inner_->getPosition();
    Size s = itemSize(w);
    // The item's point in the container's space, and where it should show in the view.
    Vec2 bottomLeft = w->getPosition() - Vec2(w->getAnchorPoint().x * s.width, w->getAnchorPoint().y * s.height);
    Vec2 itemPoint = bottomLeft + Vec2(itemAnchor.x * s.width, itemAnchor.y * s.height);
    Vec2 viewPoint(positionInView.x * contentSize_.width, positionInView.y * contentSize_.height);
    Vec2 p = inner_->getPosition();
    if (movesX()) p.x = viewPoint.x - itemPoint.x;
    if (movesY()) p.y = viewPoint.y - itemPoint.y;
    return clampedPosition(p, 0.f);
}

void ListView::jumpToItem(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor) {
    if (!getItem(index)) return;
    // A scroll still running would carry the container away from the place set next.
    stopAutoScroll();
    inner_->setPosition(itemTargetPosition(index, positionInView, itemAnchor));
}

void ListView::scrollToItem(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor, float time) {
    if (!getItem(index)) return;
    startAutoScroll(itemTargetPosition(index, positionInView, itemAnchor), time, true, false);
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A listener may release the list; this reference keeps it alive until the method returns.
    RefPtr<Widget> keep(this);
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (type == TouchEventType::MOVED) return;
    // The item the touched widget belongs to.
    Node* n = sender;
    while (n && n->getParent() != inner_.get()) n = n->getParent();
    ssize_t idx = n ? getIndex(dynamic_cast<Widget*>(n)) : -1;
    if (idx < 0) return;
    curSelected_ = idx;
    ListViewEventType ev;
    // A release after a drag is not a selection, so it reports nothing, though curSelected_
    // already names the row.
    if (type == TouchEventType::BEGAN) ev = ListViewEventType::ON_SELECTED_ITEM_START;
    else if (type == TouchEventType::ENDED && !touchMovedFar_) ev = ListViewEventType::ON_SELECTED_ITEM_END;
    else return;
    auto sel = listSelector_;
    auto cb = listCallback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, ev);
    if (cb) cb(this, ev);
}

void ListView::addEventListenerListView(Ref* target, SEL_ListViewEvent selector) {
    listSelector_.target.reset(target);
    listSelector_.selector = selector;
}

void ListView::copyPropertiesFrom(const Node& other) {
    ScrollView::copyPropertiesFrom(other);
    auto* o = static_cast<const ListView*>(&other);
    margin_ = o->margin_;
    gravity_ = o->gravity_;
    if (o->model_) model_ = o->model_->clone();
    listSelector_ = o->listSelector_;
    listCallback_ = o->listCallback_;
}

std::string ListView::getDescriptionDetails() const {
    std::ostringstream os;
    os << ScrollView::getDescriptionDetails() << " items=" << items_.size();
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
