#pragma once
// What the auction window's two listing pages share: the layout with its template row, the endless
// list driven by the paging model, the list request with the filter settings read from the store,
// the reply that fills the rows, and the filter button. AuctionShow (bidding) and AuctionBuy (fixed
// price) add their command, their own row texts and the dialog a touched row opens.
#include <optional>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "trade/AuctionListing.h"
#include "trade/AuctionPaging.h"

class AuctionTab;

namespace auction {
constexpr int kFilterButtonTag = 0;
constexpr int kFriendButtonTag = 1;

// The list request's parameters for a page, from the filter settings of the store.
eng::VariantMap listParams(int page);
} // namespace auction

class AuctionListPage : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    ~AuctionListPage() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // The request for the current page goes out on the next frame.
    void requestSoon();
    void initTimerOnce(float dt);
    bool userTradeListCallBack(eng::VariantMap* reply);
    void listViewScrollEvent(eng::Ref* sender, eng::ui::ScrollviewEventType type);
    void buyTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    virtual void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    // The auction window the page lies in (page, content layer, its root, the window); nullptr
    // when the page is not in one.
    AuctionTab* auctionWindow() const;
    // The listing a row carries; nullptr for the layout's own row.
    static const auction::Listing* listingOf(eng::Node* row);

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* pageLabel = nullptr;
    eng::ui::Button* btnFilter = nullptr;
    eng::ui::Button* btnBuddy = nullptr;
    auction::ListingPager pager;

protected:
    AuctionListPage(std::string cmd, bool bidding);
    bool initPage(const std::string& layoutFile);
    // The list request for the current page; the fixed-price page adds its friend.
    virtual eng::VariantMap requestParams() const { return auction::listParams(pager.currentPage()); }
    virtual void openDialog(const auction::Listing& listing) = 0;
    void showLabel(auction::Label label, int page);
    void fillRow(eng::ui::Widget* row, const auction::Listing& listing);
    const std::string cmd_;
    const bool bidding_;

private:
    void applyOps(const auction::RowOps& ops, const eng::VariantList& rows);
    // The layout's first row, taken once, so no copy carries another listing's picture or colour.
    eng::RefPtr<eng::ui::Widget> rowModel_;
};
