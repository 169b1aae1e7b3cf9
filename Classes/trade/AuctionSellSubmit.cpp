/*
 * Carries an auction sale from two edit boxes to an accepted server reply. The boxes hold the
 * entered amounts: the fee label, the requests and the cache update all read them back through
 * quantityValue and priceValue. init builds the controls and may request a price, onEnter fetches
 * the rate the fee needs, and a finished edit arrives in editBoxReturn. The sell button leads
 * through a question to sureSell or sureReSell, whose replies end in addPropCallBack or
 * reSaleCallBack. A callback that returns false keeps the reply slot, true lets it go.
 */
#include "trade/AuctionSellSubmit.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "trade/AuctionTab.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace auction {

// The product is widened to long long first, since rate times price can outgrow an int. The
// division is done in double and "%.0f" rounds: rate 1 at price 999999 gives 99999.9, shown as
// "100000".
std::string feeText(int rate, int price) {
    return g_formatString("%.0f", {static_cast<double>(static_cast<long long>(rate) * price) / 10});
}

std::string feeLabel(int rate, int quantity, int price) {
    return quantity > 0 && price > 0 ? feeText(rate, price) : std::string();
}

} // namespace auction

int AuctionSellSubmit::quantityValue() const { return amount_entry::read(quantityBox); }
int AuctionSellSubmit::priceValue() const { return amount_entry::read(priceBox); }

// Needs imageBg, so it runs after initDialog. Both boxes report to this object, and editBoxReturn
// tells them apart by pointer.
eng::ui::EditBox* AuctionSellSubmit::makeBox(const std::string& name, float y, int value) {
    auto* box = eng::ui::EditBox::create(eng::Size(100, 40), "new/public/inputbox.png");
    box->setName(name);
    box->setPosition(eng::Vec2(270, y));
    box->setDelegate(this);
    box->setMaxLength(kMaxDigits);
    amount_entry::digitsOnly(box);
    box->setText(std::to_string(value));
    imageBg->addChild(box);
    return box;
}

bool AuctionSellSubmit::init(int kind, int id, int price, int quantity, int listingGoodsId) {
    if (!BaseLayer::init()) return false;
    this->kind = kind;
    this->id = id;
    resale_ = listingGoodsId != 0;
    if (!initDialog("new/auction_sell_submit.json", "new/city_in/auction_select.png")) return false;
    txtMoney = g_layoutChild<eng::ui::Text>(imageBg, "txtMoney");
    btnSale->setTitleText(g_getText(resale_ ? "auction_resale" : "auction_auction"));
    btnSale->setTitleFontSize(20);
    btnSale->addTouchEventListener(this, toucheventselector(AuctionSellSubmit::btnEndTouchEvent));

    quantityBox = makeBox("quantityBox", 265, quantity);
    quantityBox->setTag(kQuantityBoxTag);
    priceBox = makeBox("priceBox", 220, price);
    addCurrencyPictures("new/public/goldnull.png", "new/public/silvernull.png");

    DataCacheManager* cache = DataCacheManager::getInstance();
    if (kind == 10) {
        // In a resale id names the listing, so the prop comes from listingGoodsId and is shown
        // without looking for it in the bag.
        const int propId = resale_ ? listingGoodsId : id;
        if (resale_ || cache->getUserPropertyByProId(propId)) showProp(propId);
        else eng::log("auction: prop %d is no longer in the bag", propId);
    } else if (resale_) {
        askForPiece(listingGoodsId);
        // Holds the price request back until getEpInfoCallback has the piece; the check at the end
        // of init then skips it.
        priceAfterPiece_ = price == 0;
    } else {
        EquipmentProductPtr piece = cache->getEquipmentPById(id);
        if (!piece) eng::log("auction: piece %d is no longer in the bag", id);
        showEquipInfo(piece.get());
    }
    if (price == 0 && !priceAfterPiece_) askForPrice();
    return true;
}

void AuctionSellSubmit::onEnter() {
    BaseLayer::onEnter();
    AuctionTab* window = auctionWindow();
    // The rate is read on entering the scene. Without a window it is 0, and the fee of any price
    // reads "0".
    feeRate = window ? window->feeRate : 0;
    txtMoney->setFontSize(20);
    txtMoney->setString(auction::feeText(feeRate, priceValue()));
}

void AuctionSellSubmit::askForPrice() {
    sendRequest("buddy.get_isPrice",
                {{"type", eng::Variant(kind)}, {"goodsId", eng::Variant(id)}, {"num", eng::Variant(1)}},
                reply_selector(AuctionSellSubmit::getPriceCallback));
}

bool AuctionSellSubmit::getEpInfoCallback(eng::VariantMap* reply) {
    if (!AuctionDialog::getEpInfoCallback(reply)) return false;
    if (!priceAfterPiece_) return true;
    // Cleared before asking, so a further piece reply does not request the price again.
    priceAfterPiece_ = false;
    askForPrice();
    // The price request holds the reply slot now.
    return false;
}

bool AuctionSellSubmit::getPriceCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "buddy.isPrice");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Kept for editBoxReturn, which multiplies it again when the quantity changes. A unit price of
    // 120 with quantity 5 fills in 600, and the fee is then worked out from the box.
    unitPrice = eng::vInt(*params, "price");
    priceBox->setText(std::to_string(static_cast<long long>(unitPrice) * quantityValue()));
    txtMoney->setString(auction::feeText(feeRate, priceValue()));
    return true;
}

void AuctionSellSubmit::editBoxReturn(eng::ui::EditBox* box) {
    // An equipment piece is sold singly, so whatever was typed goes back to 1 before the quantity
    // is read.
    if (kind == 20) quantityBox->setText("1");
    const int quantity = quantityValue();
    // A resale has no unit price to work the price out from.
    if (box == quantityBox && !resale_) priceBox->setText(std::to_string(static_cast<long long>(unitPrice) * quantity));
    txtMoney->setString(auction::feeLabel(feeRate, quantity, priceValue()));
}

void AuctionSellSubmit::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Only a new prop sale is checked here, because sureSell sends the quantity for kind 10 alone.
    if (!resale_ && kind == 10 && quantityValue() < 1) {
        // Nothing to sell: no question, nothing sent.
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    // The question quotes the number on the label, so the player confirms the fee that was on
    // display.
    const int fee = numberIn(txtMoney->getString());
    if (resale_)
        g_addWarnBox(g_formatString(g_getText("sure_auction_resell"), {fee}), this,
                     callfuncN_selector(AuctionSellSubmit::sureReSell), 0);
    else
        g_addWarnBox(g_formatString(g_getText("sure_auction_sell"), {fee}), this,
                     callfuncN_selector(AuctionSellSubmit::sureSell), 0);
}

void AuctionSellSubmit::sureSell(eng::Node*) {
    if (kind == 10)
        sendRequest("user_trade.add_pro",
                    {{"pro_id", eng::Variant(id)}, {"num", eng::Variant(quantityValue())}, {"offer", eng::Variant(priceValue())}},
                    reply_selector(AuctionSellSubmit::addPropCallBack));
    else
        sendRequest("user_trade.add_equip", {{"ep_id", eng::Variant(id)}, {"offer", eng::Variant(priceValue())}},
                    reply_selector(AuctionSellSubmit::addPropCallBack));
}

void AuctionSellSubmit::sureReSell(eng::Node*) {
    sendRequest("user_trade.resale", {{"ut_id", eng::Variant(id)}, {"offer", eng::Variant(priceValue())}},
                reply_selector(AuctionSellSubmit::reSaleCallBack));
}

bool AuctionSellSubmit::addPropCallBack(eng::VariantMap* reply) {
    // Both kinds of new sale share this callback. The command that matches also decides which
    // cache is updated: prop is set for a prop sale and null for a piece.
    const eng::VariantMap* prop = replyParams(reply, "user_trade.add_pro");
    const eng::VariantMap* params = prop ? prop : replyParams(reply, "user_trade.add_equip");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (prop) {
        if (UserProPtr stack = cache->getUserPropertyByProId(id)) {
            const int sold = quantityValue();
            // Selling 3 of 10 leaves 7; selling all 10 removes the stack, so no entry with a count
            // of 0 stays behind.
            if (stack->count > sold) stack->count -= sold;
            else cache->removeFromUserPropertys(id);
        }
    } else if (cache->getEquipmentPById(id)) {
        cache->removeFromEquipmentProducts(id, true);
    }
    endAccepted(RES_SILVER, eng::vInt(*params, "fee"), g_getText("add_goods_success"), true);
    return true;
}

bool AuctionSellSubmit::reSaleCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_trade.resale");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    endAccepted(RES_SILVER, eng::vInt(*params, "fee"), g_getText("auction_resell_success"), true);
    return true;
}
