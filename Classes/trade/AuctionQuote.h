#pragma once
// The bid dialog of a bidding listing, opened on the auction window by a touched row: the item (a
// prop from the catalogue, or an equipment piece asked for with "user_swordman.ep_info"), the
// quantity, the highest bid and a box for the player's bid. Confirming asks once more and sends
// "user_trade.quote"; an accepted bid takes the fee off the gold, shows a pop-up that stays until
// touched and opens the window's bidding tab again. A refused bid keeps the dialog and the bid.
#include <string>

#include "platform/ui/EditBox.h"
#include "trade/AuctionDialog.h"
#include "ui/StandInScreen.h"

class AuctionQuote : public AuctionDialog, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kMaxBidDigits = 6;

    // kind 10 prop, 20 equipment piece; value the highest bid.
    static AuctionQuote* create(int kind, int quantity, int value, int listingId, int goodsId) {
        return g_createScreen<AuctionQuote>(kind, quantity, value, listingId, goodsId);
    }
    using BaseLayer::init;
    virtual bool init(int kind, int quantity, int value, int listingId, int goodsId);
    void onEnter() override { BaseLayer::onEnter(); }
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureQuote(eng::Node* sender);
    bool auctionBuyCallBack(eng::VariantMap* reply);
    std::string getTypeName() const override { return "AuctionQuote"; }

    eng::ui::Text* txtNum = nullptr;
    eng::ui::Text* txtPrice = nullptr;
    eng::ui::EditBox* bidBox = nullptr;
    int kind = 0, quantity = 0, value = 0, listingId = 0, goodsId = 0;
};
