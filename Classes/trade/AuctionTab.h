#pragma once
// The auction house, opened by the inner city's ring menu (global z-order 1021, on the running
// scene at z-order 107). Three tabs: listings open for bidding, fixed-price listings and the
// player's own listings; touching a tab, the shown one too, builds its page anew from page 1.
// The listing dialogs and the filter go on this window; it keeps the fee rate the own-listings
// page reports for the selling dialog.
#include <string>

#include "ui/CommonTab.h"

class AuctionTab : public CommonTab {
public:
    static constexpr int kGlobalZOrder = 1021;
    static constexpr int kSceneZOrder = 107;

    ENG_CREATE_FUNC(AuctionTab)
    ~AuctionTab() override;
    void onEnter() override { CommonTab::onEnter(); }
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    std::string getTypeName() const override { return "AuctionTab"; }

    // The window a tab page lies in (page, content layer, its root, the window); nullptr when the
    // page is not in one.
    static AuctionTab* ofPage(const eng::Node* page);

    // Set by the own-listings page from its list reply; 0 until then.
    int feeRate = 0;
};

// The ring menu's auction button: the window on the running scene.
AuctionTab* g_openAuctionHouse();
