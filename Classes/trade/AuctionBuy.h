#pragma once
// The auction window's second tab: the listings sold at a fixed price ("user_trade.list"), page
// after page as the player scrolls. Its friend button offers the server's list of friends with
// listings; choosing one shows that friend's listings alone until the page is rebuilt. A touched
// row opens the purchase dialog on the auction window.
#include <map>
#include <string>

#include "trade/AuctionListPage.h"

class AuctionBuy : public AuctionListPage {
public:
    static AuctionBuy* create();
    bool init() override;
    void showAuctionBuy() { requestSoon(); }
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    bool buddyListCallback(eng::VariantMap* reply);
    // The chooser's confirm button; its tag is the chosen friend (0 none).
    void chooseBoxCallBack(eng::Node* node);
    std::string getTypeName() const override { return "AuctionBuy"; }

    // Friend id to name, first name kept; only grows while the page lives.
    std::map<int, std::string> friendTable;
    // The friend whose listings are shown; 0 for everybody's.
    int buddyId = 0;

private:
    AuctionBuy() : AuctionListPage("user_trade.list", false) {}
    eng::VariantMap requestParams() const override;
    void openDialog(const auction::Listing& listing) override;
};
