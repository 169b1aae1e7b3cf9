/*
 * Builds the bidding page on top of AuctionListPage, refreshes the rows' remaining time from a
 * one-second timer, and turns a chosen listing into a bid dialog on the auction window.
 */
#include "trade/AuctionShow.h"

#include "core/Formulas.h"
#include "trade/AuctionQuote.h"
#include "trade/AuctionTab.h"
#include "ui/ScreenLayout.h"

AuctionShow* AuctionShow::create() {
    auto* page = new AuctionShow();
    // Only a page whose init succeeded is autoreleased; a failed one is deleted here and the
    // caller gets nullptr.
    if (page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

AuctionShow::~AuctionShow() { unschedule(schedule_selector(AuctionShow::showTimeTimer)); }

bool AuctionShow::init() {
    if (!initPage("new/auction_show.json")) return false;
    btnBuddy->setVisible(false);
    btnBuddy->setTouchEnabled(false);
    schedule(schedule_selector(AuctionShow::showTimeTimer), 1.0f);
    return true;
}

void AuctionShow::showTimeTimer(float) {
    for (eng::ui::Widget* row : listView1->getItems()) {
        const auction::Listing* l = listingOf(row);
        // A row past its deadline keeps its last text; one ending exactly now is still updated.
        if (!l || l->deadline < g_serverTime_sec) continue;
        auto* time = g_layoutChild<eng::ui::Text>(row, "txtTime");
        const int left = g_secondsUntil(l->deadline);
        time->setString(g_getTimeDiffString(left));
        // Without a colour for this time the text keeps the one it has.
        if (std::optional<eng::Color3B> colour = auction::countdownColour(left)) time->setColor(*colour);
    }
}

void AuctionShow::openDialog(const auction::Listing& l) {
    AuctionQuote* dialog = AuctionQuote::create(auction::dialogKind(l.type), l.quantity, l.highest, l.id, l.goodId);
    auctionWindow()->addNestedScreen(dialog, 0);
}
