#pragma once
// List view: a scroll view whose inner container stacks its items top to bottom (or left to right).
//
// Every widget added to the list is an item; "default items" are copies of the item model, which the
// list keeps (retained) even when the model itself is removed as an item. Items are laid out at once on
// every change of the list; each frame then checks them and lays them out again only when a row was
// resized, re-anchored or moved away from its place, so a row that changes size later also moves the
// rows after it while an unchanged list costs no layout.
#include "platform/ui/ScrollView.h"

namespace eng {
namespace ui {

enum class ListViewEventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
constexpr ListViewEventType LISTVIEW_ONSELECTEDITEM_START = ListViewEventType::ON_SELECTED_ITEM_START;
constexpr ListViewEventType LISTVIEW_ONSELECTEDITEM_END = ListViewEventType::ON_SELECTED_ITEM_END;
using SEL_ListViewEvent = void (Ref::*)(Ref*, ListViewEventType);

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

    ENG_CREATE_FUNC(ListView)
    bool init() override;

    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_.get(); }
    // Copies of the model; nothing without a model.
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    // An index past the end appends.
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    ssize_t getItemsCount() const { return static_cast<ssize_t>(items_.size()); }
    // -1 when `item` is not an item of this list.
    ssize_t getIndex(Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity g);
    Gravity getGravity() const { return gravity_; }
    void setDirection(Direction d) override;

    // Lays the items out now (at the end of an update, when one is open).
    void refreshView();
    // Changes between beginUpdate and endUpdate are laid out once, at the last endUpdate: a refill
    // of many rows costs one layout, not one per row. Updates nest.
    void beginUpdate() { ++updating_; }
    void endUpdate();
    void requestRefreshView() { dirty_ = true; }
    void forceDoLayout() { refreshView(); }
    void doLayout() { refreshView(); }

    // Places item `index` so that its point `itemAnchor` (fractions of its size) lies at the point
    // `positionInView` (fractions of the view's size), as far as the edges allow.
    void jumpToItem(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor);
    void scrollToItem(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor, float time = 1.f);

    // Index of the item last touched; -1 before any.
    ssize_t getCurSelectedIndex() const { return curSelected_; }
    void addEventListenerListView(Ref* target, SEL_ListViewEvent selector);
    void addEventListenerListView(std::function<void(Ref*, ListViewEventType)> callback) {
        listCallback_ = std::move(callback);
    }

    void setInnerContainerSize(const Size& size) override;
    void setContentSize(const Size& size) override;
    using Widget::setContentSize;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    std::string getTypeName() const override { return "ListView"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return ListView::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void onInnerChildAdded(Node* child) override;
    void onInnerChildRemoved(Node* child) override;
    void onInnerContainerAdopted() override;
    Vec2 itemTargetPosition(ssize_t index, const Vec2& positionInView, const Vec2& itemAnchor);
    Size itemSize(const Widget* w) const;
    // True when the rows and what places them are as the last layout left them.
    bool layoutCurrent() const;

    struct LaidItem {
        Widget* item;
        Size size;
        Vec2 anchor, position;
    };
    std::vector<LaidItem> laid_;
    Size laidView_, laidInner_;

    std::vector<Widget*> items_; // children of the inner container, in list order
    RefPtr<Widget> model_;
    float margin_ = 0.f;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    bool dirty_ = false;
    bool inserting_ = false;
    bool layingOut_ = false;
    int updating_ = 0;
    ssize_t curSelected_ = -1;
    TargetSelector<SEL_ListViewEvent> listSelector_;
    std::function<void(Ref*, ListViewEventType)> listCallback_;
};

} // namespace ui
} // namespace eng

#define listvieweventselector(_SELECTOR) static_cast<::eng::ui::SEL_ListViewEvent>(&_SELECTOR)
