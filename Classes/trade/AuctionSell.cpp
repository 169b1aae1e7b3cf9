/*
 * Shows the player's own listings and lets them be taken back or offered again. init prepares the
 * widgets and schedules the list request; its reply rebuilds the rows from copies of one model
 * row, and fillRow ties a listing to its row. A touched row button finds that listing again
 * through its parent row. After a listing is taken back the same timer asks for the list once
 * more, so the rows and counts come from the server and are not patched locally.
 */
#include "trade/AuctionSell.h"

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "trade/AuctionListing.h"
#include "trade/AuctionSellSubmit.h"
#include "trade/AuctionTab.h"
#include "trade/SelectTab.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Text;

// The page can go away before its one-shot timer has fired, so a pending call is cancelled here.
AuctionSell::~AuctionSell() { unschedule(schedule_selector(AuctionSell::initTimerOnce)); }

bool AuctionSell::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/auction_sell.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    listView1 = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    txtNow = g_layoutChild<Text>(tempLayer, "txtNow");
    txtRest = g_layoutChild<Text>(tempLayer, "txtRest");
    btnPutin = g_layoutChild<eng::ui::Button>(tempLayer, "btnPutin");
    listView1->setBounceEnabled(true);
    // The reference keeps the model alive when removeAllItems empties the list. If the layout has
    // no row, the model stays empty and the reply handler adds no rows, though it still sets the
    // counts.
    if (listView1->getItemsCount() > 0) rowModel_ = listView1->getItem(0);
    btnPutin->setTag(kPutInTag);
    btnPutin->addTouchEventListener(this, toucheventselector(AuctionSell::btnEndTouchEvent));
    scheduleOnce(schedule_selector(AuctionSell::initTimerOnce), 0);
    return true;
}

void AuctionSell::initTimerOnce(float) {
    eng::VariantMap none;
    MyListener::getInstance()->sendExtensionMessage("user_trade.my_list", &none, this,
                                                   reply_selector(AuctionSell::myListCallBack), true);
}

bool AuctionSell::myListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_trade.my_list");
    if (!params) return false;
    // Returning before the list is touched leaves the rows from the last good reply in place.
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The rate is stored on the window because the selling dialog opens there, outside this page.
    if (AuctionTab* window = AuctionTab::ofPage(this)) window->feeRate = eng::vInt(*params, "cost");
    else eng::log("auction: the own-listings page is not in the auction window");
    const eng::VariantList& rows = eng::vList(*params, "tarde_array");
    const int n = static_cast<int>(rows.size());
    txtNow->setString(std::to_string(n));
    // With 2 listings the labels read 2 taken and 3 free.
    txtRest->setString(std::to_string(kPlaces - n));
    listView1->removeAllItems();
    static const eng::VariantMap kEmpty;
    for (int k = 0; k < n && rowModel_; ++k) {
        auto* row = dynamic_cast<eng::ui::Widget*>(rowModel_->clone());
        if (!row) continue;
        listView1->pushBackCustomItem(row);
        const eng::Variant& entry = rows[static_cast<size_t>(k)];
        if (entry.getType() != eng::Variant::Type::MAP) eng::log("auction: own listing %d is not a map", k);
        // An entry that is not a map still gets a row, filled with defaults, so the rows keep step
        // with the count shown above.
        fillRow(row, entry.getType() == eng::Variant::Type::MAP ? entry.asMap() : kEmpty);
    }
    return true;
}

void AuctionSell::fillRow(eng::ui::Widget* row, const eng::VariantMap& entry) {
    const auction::Listing l = auction::readListing(entry, false);
    auto* holder = new auction::ListingHolder(l);
    row->setUserObject(holder);
    // Gives up the reference from new; the row holds its own, so the listing lives as long as its
    // row.
    holder->release();

    auto* get = g_layoutChild<eng::ui::Button>(row, "btnGet");
    get->setTag(kGetBackTag);
    get->addTouchEventListener(this, toucheventselector(AuctionSell::btnEndTouchEvent));
    auto* again = g_layoutChild<eng::ui::Button>(row, "btnDelayed");
    again->setTag(kResaleTag);
    again->addTouchEventListener(this, toucheventselector(AuctionSell::btnEndTouchEvent));
    again->setTitleText(g_getText("auction_resale"));

    row->setTag(l.id);
    auto* name = g_layoutChild<Text>(row, "txtName");
    name->setString(l.name);
    name->setTag(l.goodId);
    auto* time = g_layoutChild<Text>(row, "txtTime");
    time->setString(g_dateToString(l.deadline, "%Y-%m-%d %H:%M:%S"));
    time->setFontSize(18);
    time->setColor(eng::Color3B(255, 165, 0));
    g_layoutChild<Text>(row, "txtPrice1")->setString(g_getText("give_num"));
    g_layoutChild<Text>(row, "txtPrice")->setString(std::to_string(l.quantity));
    auto* total = g_layoutChild<Text>(row, "txtTotal");
    total->setString(std::to_string(l.price));
    total->setFontSize(20);
    // The last argument scales the frame to 80 by its own width: a frame 100 wide gets 0.8,
    // whatever the picture's scale.
    auction::showListingItem(row, l, eng::Vec2(60, 65), 24, true);
}

void AuctionSell::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    AuctionTab* window = AuctionTab::ofPage(this);
    // The put-up button is known by its pointer and handled first, since it lies in no row and
    // carries no listing.
    if (button == btnPutin) {
        if (window) window->addNestedScreen(SelectTab::create(), 0);
        return;
    }
    // This relies on both row buttons being direct children of the row that holds the listing;
    // otherwise no holder is found and the touch does nothing.
    eng::Node* row = button->getParent();
    auto* holder = row ? dynamic_cast<auction::ListingHolder*>(row->getUserObject()) : nullptr;
    if (!holder) return;
    const auction::Listing& l = holder->listing;
    if (button->getTag() == kGetBackTag) {
        // The listing id travels as the box's tag and comes back on the node passed to sureGet, so
        // the answer does not depend on the row still existing.
        g_addWarnBox(g_getText("sure_auction_get"), this, callfuncN_selector(AuctionSell::sureGet), l.id);
    } else if (button->getTag() == kResaleTag && window) {
        // The kind follows the listing's type, whatever its level label shows.
        window->addNestedScreen(
            AuctionSellSubmit::create(auction::dialogKind(l.type), l.id, l.price, l.quantity, l.goodId), 0);
    }
}

void AuctionSell::sureGet(eng::Node* sender) {
    if (!sender) return;
    eng::VariantMap params{{"ut_id", eng::Variant(sender->getTag())}};
    MyListener::getInstance()->sendExtensionMessage("user_trade.get_back", &params, this,
                                                   reply_selector(AuctionSell::getBackCallBack), true);
}

bool AuctionSell::getBackCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_trade.get_back");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("get_goods_success"), true);
    // Asks for the list on the next frame, which also brings the taken and free counts up to date.
    scheduleOnce(schedule_selector(AuctionSell::initTimerOnce), 0);
    return true;
}
