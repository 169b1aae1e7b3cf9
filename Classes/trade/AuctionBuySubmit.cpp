/*
 * Shows one listing with its quantity and price, and carries the purchase through three steps: a
 * touch on the button builds a question, agreeing to it sends the listing's id, and the reply ends
 * the dialog through the base class. The question and the success message take their numbers from
 * the texts on show.
 */
#include "trade/AuctionBuySubmit.h"

#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Sprite.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

bool AuctionBuySubmit::init(int kind, int quantity, int value, int listingId, int goodsId) {
    if (!BaseLayer::init()) return false;
    // The parameters hide the members of the same names, so this-> is needed to reach the fields.
    this->kind = kind;
    this->quantity = quantity;
    this->value = value;
    this->listingId = listingId;
    this->goodsId = goodsId;
    // This must precede the widget work below, since it sets imageBg, btnSale and txtName.
    if (!initDialog("new/auction_sell_submit.json", "new/city_in/goumai.png")) return false;
    txtMoney = g_layoutChild<eng::ui::Text>(imageBg, "txtMoney");
    btnSale->setTitleText(g_getText("auction_buy"));
    btnSale->addTouchEventListener(this, toucheventselector(AuctionBuySubmit::btnEndTouchEvent));

    quantityText = eng::ui::Text::create(std::to_string(quantity), "", 20);
    quantityText->setName("txtQuantity");
    quantityText->setPosition(eng::Vec2(270, 265));
    imageBg->addChild(quantityText);
    priceText = eng::ui::Text::create(std::to_string(value), "", 20);
    priceText->setName("txtPriceShown");
    priceText->setPosition(eng::Vec2(270, 220));
    imageBg->addChild(priceText);
    txtMoney->setString(std::to_string(value));
    txtMoney->setFontSize(20);
    addCurrencyPictures("new/public/goldnull.png", "new/public/goldnull.png");
    // A prop is filled in at once from the catalogue; for other kinds the name and details wait
    // for the server's reply.
    if (kind == 10) showProp(goodsId);
    else askForPiece(goodsId);
    return true;
}

void AuctionBuySubmit::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const std::string question =
        g_formatString(g_getText("sure_auction_buy"),
                       {numberIn(txtMoney->getString()), numberIn(quantityText->getString()), txtName->getString()});
    g_addWarnBox(question, this, callfuncN_selector(AuctionBuySubmit::sureBuy), 0);
}

void AuctionBuySubmit::sureBuy(eng::Node*) {
    // Neither price nor quantity is sent; the listing's id alone names the purchase.
    sendRequest("user_trade.buy", {{"ut_id", eng::Variant(listingId)}}, reply_selector(AuctionBuySubmit::auctionBuyCallBack));
}

bool AuctionBuySubmit::auctionBuyCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_trade.buy");
    if (!params) return false;
    // When this returns true the method stops before endAccepted: no gold is taken and the dialog
    // stays open for another try.
    if (showReplyMessage(*params)) return true;
    const std::string bought =
        g_formatString(g_getText("auction_buy_success"), {numberIn(quantityText->getString()), txtName->getString()});
    // The amount taken off is the reply's "fee", not the price held in value.
    endAccepted(RES_GOLD, eng::vInt(*params, "fee"), bought, true);
    return true;
}
