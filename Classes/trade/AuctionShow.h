#pragma once
// The auction window's first tab: the listings open for bidding, page after page as the player
// scrolls ("user_trade.pricing_list"), each with the time left counted down every second. A touched
// row opens the bid dialog on the auction window.
#include <string>

#include "trade/AuctionListPage.h"

class AuctionShow : public AuctionListPage {
public:
    static AuctionShow* create();
    ~AuctionShow() override;
    bool init() override;
    void showAuctionShow() { requestSoon(); }
    // One second of every row's countdown.
    void showTimeTimer(float dt);
    std::string getTypeName() const override { return "AuctionShow"; }

private:
    AuctionShow() : AuctionListPage("user_trade.pricing_list", true) {}
    void openDialog(const auction::Listing& listing) override;
};
