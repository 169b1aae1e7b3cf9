/*
 * Adds a friend filter to the scrolling list page that its base class runs. The friend button asks
 * the server for "buddy.list4Sall"; the reply fills friendTable and opens a chooser on the auction
 * window, and the choice sets buddyId and restarts the paging. From then on requestParams asks for
 * that friend's pages in place of the stored filter settings. Row touches reach openDialog through
 * the base class, which has by then found the window.
 */
#include "trade/AuctionBuy.h"

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "trade/AuctionBuySubmit.h"
#include "trade/AuctionTab.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"

AuctionBuy* AuctionBuy::create() {
    auto* page = new AuctionBuy();
    // A page whose layout fails to load is deleted here, before autorelease, so the caller gets
    // nullptr.
    if (page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool AuctionBuy::init() {
    if (!initPage("new/auction_buy.json")) return false;
    btnBuddy->setTag(auction::kFriendButtonTag);
    btnBuddy->addTouchEventListener(this, toucheventselector(AuctionBuy::btnEndTouchEvent));
    return true;
}

eng::VariantMap AuctionBuy::requestParams() const {
    // Later pages of a friend's list stay that friend's.
    if (buddyId == 0) return auction::listParams(pager.currentPage());
    // The stored name, level, quality, order and type are left out, so the filter dialog does not
    // narrow a friend's list.
    return {{"page_no", eng::Variant(pager.currentPage())}, {"buddy_id", eng::Variant(buddyId)}};
}

void AuctionBuy::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The base class binds the filter button to this same virtual handler, so its touches arrive
    // here and must be passed on.
    if (sender != btnBuddy) {
        AuctionListPage::btnEndTouchEvent(sender, type);
        return;
    }
    eng::VariantMap none;
    MyListener::getInstance()->sendExtensionMessage("buddy.list4Sall", &none, this,
                                                   reply_selector(AuctionBuy::buddyListCallback), true);
}

bool AuctionBuy::buddyListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "buddy.list4Sall");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    for (const eng::Variant& entry : eng::vList(*params, "buddy_list")) {
        if (entry.getType() != eng::Variant::Type::MAP || entry.asMap().empty()) continue;
        const eng::VariantMap& m = entry.asMap();
        if (!eng::vfind(m, "id")) continue;
        friendTable.emplace(eng::vInt(m, "id"), eng::vString(m, "name"));
    }
    // The window is looked up when the reply arrives, as the page may have left it meanwhile; the
    // reply still counts as handled.
    AuctionTab* window = auctionWindow();
    if (!window) return true;
    if (friendTable.empty()) {
        g_addPopBox(g_getText("no_match_friend"), true);
        return true;
    }
    ChooseBox* chooser = ChooseBox::create();
    chooser->setParams(this, callfuncN_selector(AuctionBuy::chooseBoxCallBack), g_getText("selected_friend"), friendTable,
                       0);
    window->addNestedScreen(chooser, 10000);
    return true;
}

void AuctionBuy::chooseBoxCallBack(eng::Node* node) {
    const int id = node ? node->getTag() : 0;
    if (id == 0) return;
    buddyId = id;
    // The pager restarts before the request because requestParams reads its current page;
    // otherwise the friend's list would be asked for at the page reached in the old one.
    pager.startAfresh();
    initTimerOnce(0);
}

void AuctionBuy::openDialog(const auction::Listing& l) {
    AuctionBuySubmit* dialog =
        AuctionBuySubmit::create(auction::dialogKind(l.type), l.quantity, l.price, l.id, l.goodId);
    // The window is used unchecked: buyTouchEvent has already found it, and any new caller must do
    // the same.
    auctionWindow()->addNestedScreen(dialog, 0);
}
