#pragma once
// The bid dialog of a bidding listing, opened on the auction window. For now only its factory, the
// five numbers it was opened with and its close button.
#include <string>

#include "platform/ui/EditBox.h"
#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class AuctionQuote : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    // kind 10 prop, 20 equipment piece; value the highest bid.
    static AuctionQuote* create(int kind, int quantity, int value, int listingId, int goodsId) {
        return g_createScreen<AuctionQuote>(kind, quantity, value, listingId, goodsId);
    }
    using BaseLayer::init;
    virtual bool init(int kind, int quantity, int value, int listingId, int goodsId) {
        if (!BaseLayer::init()) return false;
        this->kind = kind;
        this->quantity = quantity;
        this->value = value;
        this->listingId = listingId;
        this->goodsId = goodsId;
        g_addStandInFrame(this);
        return true;
    }
    void onEnter() override { BaseLayer::onEnter(); }
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}
    std::string getTypeName() const override { return "AuctionQuote"; }

    int kind = 0, quantity = 0, value = 0, listingId = 0, goodsId = 0;
};
