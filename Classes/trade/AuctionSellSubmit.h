#pragma once
// The selling dialog, on the auction window: puts a prop stack or an identified equipment piece up
// for auction (opened by the item chooser), or offers one of the player's listings again at a new
// price (a resale, opened by the own-listings page). It shows the item, a quantity box and a price
// box, asks the server for a suggested price when it opens without one ("buddy.get_isPrice"), shows
// the fee the sale costs, asks once more and sends "user_trade.add_pro", "user_trade.add_equip" or
// "user_trade.resale". An accepted sale takes the fee off the silver, takes what was sold out of the
// cache (a resale changes nothing there) and opens the window's bidding tab.
#include <string>

#include "platform/ui/EditBox.h"
#include "trade/AuctionDialog.h"
#include "ui/StandInScreen.h"

namespace auction {
// The fee a price costs at a rate: rate × price ÷ 10, printed without decimals ("%.0f").
std::string feeText(int rate, int price);
// The fee label after an edit: the fee, or empty unless quantity and price are above 0.
std::string feeLabel(int rate, int quantity, int price);
} // namespace auction

class AuctionSellSubmit : public AuctionDialog, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kQuantityBoxTag = 0;
    static constexpr int kMaxDigits = 6;

    // kind 10 prop, 20 equipment piece; id the prop or piece id of a new sale, the listing id of a
    // resale; listingGoodsId 0 for a new sale, the listing's goods id for a resale.
    static AuctionSellSubmit* create(int kind, int id, int price, int quantity, int listingGoodsId) {
        return g_createScreen<AuctionSellSubmit>(kind, id, price, quantity, listingGoodsId);
    }
    using BaseLayer::init;
    virtual bool init(int kind, int id, int price, int quantity, int listingGoodsId);
    // Takes the fee rate from the auction window and shows the fee of the price.
    void onEnter() override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox* box) override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureSell(eng::Node* sender);
    void sureReSell(eng::Node* sender);
    bool getPriceCallback(eng::VariantMap* reply);
    bool addPropCallBack(eng::VariantMap* reply);
    bool reSaleCallBack(eng::VariantMap* reply);
    // After the piece of a resale without a price, asks for the suggestion.
    bool getEpInfoCallback(eng::VariantMap* reply) override;
    std::string getTypeName() const override { return "AuctionSellSubmit"; }

    bool isResale() const { return resale_; }
    // The boxes' amounts; a text reading below 0 is 0.
    int quantityValue() const;
    int priceValue() const;

    eng::ui::Text* txtMoney = nullptr;
    eng::ui::EditBox* quantityBox = nullptr;
    eng::ui::EditBox* priceBox = nullptr;
    int kind = 0;
    int id = 0;
    int feeRate = 0;
    int unitPrice = 0;

private:
    eng::ui::EditBox* makeBox(const std::string& name, float y, int value);
    void askForPrice();
    bool resale_ = false;
    // An equipment resale without a price asks for the piece first and the price after its reply,
    // so that neither request takes the other's reply.
    bool priceAfterPiece_ = false;
};
