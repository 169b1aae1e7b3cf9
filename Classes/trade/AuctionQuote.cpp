/*
 * Builds the bid dialog, asks for confirmation and sends the bid. init stores the listing's values
 * and fills the widgets; a touch on btnSale opens the question, whose confirmation runs sureQuote,
 * and the reply ends in auctionBuyCallBack. The bid lives in bidBox alone and is read from there
 * whenever it is needed.
 */
#include "trade/AuctionQuote.h"

#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Sprite.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

bool AuctionQuote::init(int kind, int quantity, int value, int listingId, int goodsId) {
    if (!BaseLayer::init()) return false;
    this->kind = kind;
    this->quantity = quantity;
    this->value = value;
    this->listingId = listingId;
    this->goodsId = goodsId;
    // The widgets used below, btnSale and imageBg among them, come from the base dialog, so
    // nothing may touch them before this succeeds.
    if (!initDialog("new/auction_quote.json", "new/city_in/jingpai.png")) return false;
    btnSale->addTouchEventListener(this, toucheventselector(AuctionQuote::btnEndTouchEvent));
    txtNum = g_layoutChild<eng::ui::Text>(imageBg, "txtNum");
    txtPrice = g_layoutChild<eng::ui::Text>(imageBg, "txtPrice");
    txtNum->setString(std::to_string(quantity));
    txtPrice->setString(std::to_string(value));
    addCurrencyPictures("new/public/goldnull.png", "new/public/goldnull.png");
    if (kind == 10) showProp(goodsId);
    else askForPiece(goodsId);

    bidBox = eng::ui::EditBox::create(eng::Size(100, 40), "new/public/inputbox.png");
    bidBox->setName("bidBox");
    amount_entry::digitsOnly(bidBox);
    bidBox->setMaxLength(kMaxBidDigits);
    bidBox->setText("");
    bidBox->setPosition(txtPrice->getPosition() - eng::Vec2(0, 40));
    bidBox->setDelegate(this);
    imageBg->addChild(bidBox);
    return true;
}

void AuctionQuote::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const std::string question = g_formatString(
        g_getText("sure_auction_quote"), {amount_entry::read(bidBox), numberIn(txtNum->getString()), txtName->getString()});
    g_addWarnBox(question, this, callfuncN_selector(AuctionQuote::sureQuote), 0);
}

void AuctionQuote::sureQuote(eng::Node*) {
    // The box is read again here, not carried over from the question. The listing goes by its own
    // id, not by the goods id that served to show the item.
    sendRequest("user_trade.quote",
                {{"ut_id", eng::Variant(listingId)}, {"quote", eng::Variant(amount_entry::read(bidBox))}},
                reply_selector(AuctionQuote::auctionBuyCallBack));
}

bool AuctionQuote::auctionBuyCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_trade.quote");
    if (!params) return false;
    // A reply with a message ends here, before endAccepted, so no fee is taken.
    if (showReplyMessage(*params)) return true;
    // The amount taken off the gold is the reply's "fee", not the number typed in the box.
    endAccepted(RES_GOLD, eng::vInt(*params, "fee"), g_getText("auction_quote_success"), false);
    return true;
}
