/*
 * Runs a list of auction rows that loads page by page. A request is scheduled, its parameters come
 * from the virtual requestParams, and the reply goes to the pager, which answers with the row
 * operations that applyOps carries out. Scrolling to either end asks the pager again, which calls
 * for another request or just a label. Each row carries its listing as user object, from which a
 * touch opens the dialog chosen by the subclass.
 */
#include "trade/AuctionListPage.h"

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "messaging/ForumPaging.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "trade/AuctionFilter.h"
#include "trade/AuctionTab.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"

using eng::ui::Text;
using eng::ui::TouchEventType;

namespace auction {

// Settings that do not narrow the list are left out: with nothing stored, page 1 sends just
// page_no 1, quality 10 and type 3.
eng::VariantMap listParams(int page) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    eng::VariantMap p;
    p["page_no"] = eng::Variant(page);
    const std::string name = store->getStringForKey("auction_filter_name", "");
    if (!name.empty()) p["name"] = eng::Variant(name);
    const int level = store->getIntegerForKey("auction_filter_level", 0);
    if (level > 0) p["level"] = eng::Variant(level);
    p["quality"] = eng::Variant(store->getIntegerForKey("auction_filter_quality", 10));
    const int order = store->getIntegerForKey("auction_price", 2);
    // 2 means no price order was chosen, so the parameter is omitted.
    if (order != 2) p["price_order"] = eng::Variant(order);
    p["type"] = eng::Variant(store->getIntegerForKey("auction_type", 3));
    return p;
}

} // namespace auction

AuctionListPage::AuctionListPage(std::string cmd, bool bidding)
    : pager(!bidding), cmd_(std::move(cmd)), bidding_(bidding) {}

// Drops a request still waiting in the scheduler, which would otherwise call into a destroyed
// page.
AuctionListPage::~AuctionListPage() { unschedule(schedule_selector(AuctionListPage::initTimerOnce)); }

// Subclasses call this first in init: it finds the buttons they go on to set up. It also schedules
// the first request, so they need not.
bool AuctionListPage::initPage(const std::string& layoutFile) {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, layoutFile);
    if (!root) return false;
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    listView1 = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    btnFilter = g_layoutChild<eng::ui::Button>(tempLayer, "btnFilter");
    btnBuddy = g_layoutChild<eng::ui::Button>(tempLayer, "btnBuddy");
    listView1->setBounceEnabled(true);
    // The layout's first row is the pattern that applyOps clones. It is picked up before any reply
    // can clear the list; a layout without rows leaves the page with a label and no listings.
    if (listView1->getItemsCount() > 0) rowModel_ = listView1->getItem(0);

    pageLabel = Text::create("", "", 20);
    pageLabel->setName("txtPageLabel");
    pageLabel->setPosition(eng::Vec2(tempLayer->getContentSize().width / 2, 200));
    tempLayer->addChild(pageLabel);

    btnFilter->setTag(auction::kFilterButtonTag);
    btnFilter->setPressedActionEnabled(true);
    // The handler is virtual, so a subclass that overrides it also receives the filter button's
    // touches.
    btnFilter->addTouchEventListener(this, toucheventselector(AuctionListPage::btnEndTouchEvent));
    listView1->addEventListenerScrollView(this, scrollvieweventselector(AuctionListPage::listViewScrollEvent));
    requestSoon();
    return true;
}

// Leaves the request to the scheduler instead of sending it inside the caller, so during initPage
// the subclass can finish its own setup before requestParams is called.
void AuctionListPage::requestSoon() { scheduleOnce(schedule_selector(AuctionListPage::initTimerOnce), 0); }

void AuctionListPage::initTimerOnce(float) {
    eng::VariantMap params = requestParams();
    MyListener::getInstance()->sendExtensionMessage(cmd_, &params, this,
                                                   reply_selector(AuctionListPage::userTradeListCallBack), true);
}

bool AuctionListPage::userTradeListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, cmd_);
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The key has to match the reply letter for letter; with another spelling no list would be
    // found.
    const eng::Variant* list = eng::vfind(*params, "tarde_array");
    static const eng::VariantList kNone;
    const bool isList = list && list->getType() == eng::Variant::Type::VECTOR;
    if (list && !isList) eng::log("auction: %s: \"tarde_array\" is not a list", cmd_.c_str());
    const eng::VariantList& rows = isList ? list->asList() : kNone;
    std::optional<auction::RowOps> ops =
        pager.applyReply(eng::vInt(*params, "total_page"),
                         isList ? std::optional<int>(static_cast<int>(rows.size())) : std::nullopt);
    // When the pager returns no operations, the rows and the label stay as they are.
    if (ops) applyOps(*ops, rows);
    return true;
}

// Rows are dropped before new ones go in, so dropTop and dropBottom count rows of the old list.
// ops.added must not exceed rows.size(), as rows is indexed unchecked.
void AuctionListPage::applyOps(const auction::RowOps& ops, const eng::VariantList& rows) {
    for (int i = 0; i < ops.dropTop; ++i) listView1->removeItem(0);
    for (int i = 0; i < ops.dropBottom; ++i) listView1->removeLastItem();
    if (ops.clear) listView1->removeAllItems();
    showLabel(ops.label, ops.labelPage);
    for (int k = 0; k < ops.added && rowModel_; ++k) {
        auto* row = dynamic_cast<eng::ui::Widget*>(rowModel_->clone());
        if (!row) continue;
        if (ops.append) listView1->pushBackCustomItem(row);
        else listView1->insertCustomItem(row, k);
        static const eng::VariantMap kEmpty;
        const eng::Variant& entry = rows[k];
        if (entry.getType() != eng::Variant::Type::MAP) eng::log("auction: %s: listing %d is not a map", cmd_.c_str(), k);
        // A listing that is not a map still fills a row, from an empty map, so the number of rows
        // stays the one the pager worked out.
        fillRow(row, auction::readListing(entry.getType() == eng::Variant::Type::MAP ? entry.asMap() : kEmpty, bidding_));
    }
    // A negative jumpRow means no jump, and a row past the end is ignored.
    if (ops.jumpRow >= 0 && ops.jumpRow < listView1->getItemsCount()) {
        // The list is laid out anew first, so that the jump uses positions that include the rows
        // just added.
        listView1->refreshView();
        // The paired points line up the row's bottom with the view's bottom; the other branch
        // lines up the two tops.
        if (ops.jumpToBottom) listView1->jumpToItem(ops.jumpRow, eng::Vec2(0.5f, 0.f), eng::Vec2(0.5f, 0.f));
        else listView1->jumpToItem(ops.jumpRow, eng::Vec2(0.5f, 1.f), eng::Vec2(0.5f, 1.f));
    }
}

void AuctionListPage::showLabel(auction::Label label, int page) {
    // Any other label value leaves the present text standing.
    if (label == auction::Label::LastPage) pageLabel->setString(g_getText("forum_last_page"));
    else if (label == auction::Label::CurPage) pageLabel->setString(g_formatString(g_getText("forum_cur_page"), {page}));
}

void AuctionListPage::fillRow(eng::ui::Widget* row, const auction::Listing& l) {
    auto* holder = new auction::ListingHolder(l);
    row->setUserObject(holder);
    // The row took its own reference in setUserObject, so giving up the one from new leaves the
    // row as owner, and the holder goes when the row does.
    holder->release();
    row->setTag(l.id);
    row->setTouchEnabled(true);
    if (auto* b = dynamic_cast<eng::ui::Button*>(row))
        b->addTouchEventListener(this, toucheventselector(AuctionListPage::buyTouchEvent));
    else
        row->addTouchEventListener(this, toucheventselector(AuctionListPage::buyTouchEvent));

    auto* name = g_layoutChild<Text>(row, "txtName");
    name->setString(l.name);
    // The tag carries the goods id, while the row's own tag carries the listing id.
    name->setTag(l.goodId);
    auto* time = g_layoutChild<Text>(row, "txtTime");
    time->setFontSize(18);
    // The owner and progress texts are looked up for bidding rows alone; the fixed-price page does
    // not use them.
    if (bidding_) {
        g_layoutChild<Text>(row, "txtOwner")->setString(l.nickname);
        auto* progress = g_layoutChild<Text>(row, "txtProgress");
        progress->setString(l.progress);
        progress->setColor(eng::Color3B::YELLOW);
        // The time left is worked out once, as the row is filled; the deadline itself is kept in
        // the tag. Fixed-price rows show the deadline as a date instead.
        time->setString(g_getTimeDiffString(g_secondsUntil(l.deadline)));
        time->setTag(l.deadline);
    } else {
        time->setString(g_dateToString(l.deadline, "%Y-%m-%d %H:%M:%S"));
    }
    // Despite the widget names, txtPrice shows the quantity, txtPrice1 its caption and txtTotal
    // the price.
    g_layoutChild<Text>(row, "txtPrice")->setString(std::to_string(l.quantity));
    g_layoutChild<Text>(row, "txtPrice1")->setString(g_getText("give_num"));
    auto* total = g_layoutChild<Text>(row, "txtTotal");
    total->setString(std::to_string(l.price));
    // Keeps the listing's highest value with the price text on bidding rows.
    if (bidding_) total->setTag(l.highest);

    auction::showListingItem(row, l, eng::Vec2(60, 77), 22, false);
}

void AuctionListPage::listViewScrollEvent(eng::Ref*, eng::ui::ScrollviewEventType type) {
    auction::ScrollStep step;
    if (type == eng::ui::ScrollviewEventType::SCROLL_TO_BOTTOM) step = pager.scrolledToBottom();
    else if (type == eng::ui::ScrollviewEventType::SCROLL_TO_TOP) step = pager.scrolledToTop(forum::pulledPastTop(listView1, 0));
    else return;
    // When a page is requested the label is left alone here; applyOps sets it once the reply is
    // in.
    if (step.requestPage) requestSoon();
    else showLabel(step.label, step.labelPage);
}

// Gives nullptr for a null node or one without a listing. The pointer leads into the row's holder,
// so it must not be kept after the row is removed.
const auction::Listing* AuctionListPage::listingOf(eng::Node* row) {
    auto* holder = row ? dynamic_cast<auction::ListingHolder*>(row->getUserObject()) : nullptr;
    return holder ? &holder->listing : nullptr;
}

void AuctionListPage::buyTouchEvent(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const auction::Listing* l = listingOf(dynamic_cast<eng::Node*>(sender));
    // The window is checked here so that openDialog can use it directly.
    if (!l || !auctionWindow()) return;
    openDialog(*l);
}

void AuctionListPage::btnEndTouchEvent(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    // Other buttons are ignored at this level; a subclass handles its own before passing the touch
    // on.
    if (node != btnFilter) return;
    AuctionTab* window = auctionWindow();
    if (!window) return;
    window->addNestedScreen(AuctionFilter::create(), 0);
}

AuctionTab* AuctionListPage::auctionWindow() const { return AuctionTab::ofPage(this); }
