#pragma once
// The purchase dialog of a fixed-price listing, opened on the auction window by a touched row: the
// item (a prop from the catalogue, or an equipment piece asked for with "user_swordman.ep_info"),
// the quantity and the price. Confirming asks once more and sends "user_trade.buy"; an accepted
// purchase takes the fee off the gold, says what was bought and opens the window's bidding tab.
// The bought item reaches the player by the server, not through this dialog.
#include <string>

#include "trade/AuctionDialog.h"
#include "ui/StandInScreen.h"

class AuctionBuySubmit : public AuctionDialog {
public:
    // kind 10 prop, 20 equipment piece; value the price.
    static AuctionBuySubmit* create(int kind, int quantity, int value, int listingId, int goodsId) {
        return g_createScreen<AuctionBuySubmit>(kind, quantity, value, listingId, goodsId);
    }
    using BaseLayer::init;
    virtual bool init(int kind, int quantity, int value, int listingId, int goodsId);
    void onEnter() override { BaseLayer::onEnter(); }

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureBuy(eng::Node* sender);
    bool auctionBuyCallBack(eng::VariantMap* reply);
    std::string getTypeName() const override { return "AuctionBuySubmit"; }

    eng::ui::Text* txtMoney = nullptr;
    eng::ui::Text* quantityText = nullptr;
    eng::ui::Text* priceText = nullptr;
    int kind = 0, quantity = 0, value = 0, listingId = 0, goodsId = 0;
};
