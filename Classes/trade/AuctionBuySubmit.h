#pragma once
// The purchase dialog of a fixed-price listing, opened on the auction window. For now only its factory, the
// five numbers it was opened with and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class AuctionBuySubmit : public BaseLayer {
public:
    // kind 10 prop, 20 equipment piece; value the price.
    static AuctionBuySubmit* create(int kind, int quantity, int value, int listingId, int goodsId) {
        return g_createScreen<AuctionBuySubmit>(kind, quantity, value, listingId, goodsId);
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
    std::string getTypeName() const override { return "AuctionBuySubmit"; }

    int kind = 0, quantity = 0, value = 0, listingId = 0, goodsId = 0;
};
