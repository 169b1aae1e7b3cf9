// The auction window driven as a player: the ring's button opens it on the bidding page, the lists
// page on by scrolling against the loopback game server, rows show their listing, touching one opens
// its dialog, the friend chooser narrows the fixed-price list, and the filter stores its settings.
#include "AuctionFixture.h"

#include "trade/AuctionBuySubmit.h"
#include "trade/AuctionFilter.h"
#include "trade/AuctionQuote.h"
#include "trade/AuctionSell.h"
#include "core/SafeFormat.h"
#include "ui/ChooseBox.h"
#include "ui/ScreenLayout.h"

namespace {

using namespace auction_test;
using eng::ui::Text;

// Plays through the auction window against the fixture's server and checks requests, rows and
// pager state together. The expected numbers come from the fixture: listing k of a page has the id
// page * 100 + k, even ids are props and odd ones equipment, and price, highest bid and deadline
// are derived from the id. An action that asks the server is followed by nextReply, which counts
// replies per command, so a skipped wait would make a later one return too early. Other tests call
// the parameter, listing and reply functions directly, to reach input that the server does not
// produce.
Text* rowText(eng::Node* row, const std::string& name) { return g_layoutChild<Text>(row, name); }

TEST_F(AuctionTest, TheRingButtonOpensTheBiddingPageWhichAsksForPageOneOnItsFirstFrame) {
    innerCityPictures();
    selectCity(20020, 0);
    driver.runScene(InnerCity2::scene(InnerCity2::kMarket));
    auto* city = scene()->getChildByTag<InnerCity2>(kInnerCityTag);
    ASSERT_TRUE(city && city->getRing());
    ASSERT_TRUE(driver.tapWidget(city->getRing()->button(1021)));
    AuctionTab* window = childOf<AuctionTab>(scene());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), AuctionTab::kSceneZOrder);
    EXPECT_EQ(window->getGlobalZOrder(), AuctionTab::kGlobalZOrder);
    EXPECT_EQ(window->feeRate, 0);
    EXPECT_FALSE(window->tabButton4->isVisible());
    auto* page = shownPage<AuctionShow>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->btnBuddy->isVisible());
    // Opening the window only arranges the request; it goes out on the page's next frame, which
    // nextReply lets pass.
    EXPECT_TRUE(requests("user_trade.pricing_list").empty());
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    auto sent = requests("user_trade.pricing_list").front();
    EXPECT_EQ(sent->getInt("page_no"), 1);
    EXPECT_EQ(sent->getInt("quality"), 10);
    EXPECT_EQ(sent->getInt("type"), 3);
    // Settings that are not stored are left out of the request, while quality and type are sent
    // with their defaults 10 and 3.
    EXPECT_FALSE(sent->containsKey("name") || sent->containsKey("level") || sent->containsKey("price_order"));
    EXPECT_EQ(page->listView1->getItemsCount(), 10);
    EXPECT_EQ(page->pageLabel->getString(), g_formatString(g_getText("forum_cur_page"), {1}));
}

// Calls auction::listParams without a window and compares whole maps, so a surplus key fails a
// case just as a missing one does.
TEST_F(AuctionTest, ListParametersFollowTheStoredFilter) {
    struct Case {
        std::string name;
        std::function<void(eng::UserDefault*)> store;
        eng::VariantMap expected;
    };
    // Zero means different things here: level 0 is no limit and leaves the key out, while price
    // order 0 is a real order and is sent.
    const std::vector<Case> cases = {
        {"nothing stored", [](eng::UserDefault*) {},
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(3)}}},
        {"a name", [](eng::UserDefault* s) { s->setStringForKey("auction_filter_name", "刀"); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(3)},
          {"name", eng::Variant("刀")}}},
        {"a level", [](eng::UserDefault* s) { s->setIntegerForKey("auction_filter_level", 12); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(3)},
          {"level", eng::Variant(12)}}},
        {"level 0 is none", [](eng::UserDefault* s) { s->setIntegerForKey("auction_filter_level", 0); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(3)}}},
        {"a quality", [](eng::UserDefault* s) { s->setIntegerForKey("auction_filter_quality", 40); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(40)}, {"type", eng::Variant(3)}}},
        {"price order 0", [](eng::UserDefault* s) { s->setIntegerForKey("auction_price", 0); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(3)},
          {"price_order", eng::Variant(0)}}},
        {"props only", [](eng::UserDefault* s) { s->setIntegerForKey("auction_type", 1); },
         {{"page_no", eng::Variant(4)}, {"quality", eng::Variant(10)}, {"type", eng::Variant(1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the keys once per test, not per case, so without this a name or level from
        // an earlier case would turn up in the next map.
        for (const char* key : kFilterKeys) eng::UserDefault::getInstance()->deleteValueForKey(key);
        c.store(eng::UserDefault::getInstance());
        EXPECT_EQ(auction::listParams(4), c.expected);
    }
}

TEST_F(AuctionTest, ScrollingDownDropsTenRowsAtTheTopAndScrollingBackFetchesThemAgain) {
    auto* page = shownPage<AuctionShow>(openWindow());
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    // Starts at 2 because opening the window has already fetched page 1. The reply has to be
    // applied before the next scroll, since it is the new rows that give the list a further end to
    // reach.
    for (int p = 2; p <= 5; ++p) {
        scrollToEdge(page, false);
        ASSERT_TRUE(nextReply("user_trade.pricing_list")) << "page " << p;
        EXPECT_EQ(requests("user_trade.pricing_list").back()->getInt("page_no"), p);
    }
    // Five pages make 50 rows, of which 40 are kept. Page 1 is dropped, so the first row is 200,
    // ten rows lie above, and row 30 is where page 5 begins.
    EXPECT_EQ(page->listView1->getItemsCount(), 40);
    EXPECT_EQ(page->listView1->getItem(0)->getTag(), 200);
    EXPECT_EQ(page->pager.rowsAbove(), 10);
    EXPECT_EQ(page->pager.jumpRow(), 30);

    scrollToEdge(page, true);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(requests("user_trade.pricing_list").back()->getInt("page_no"), 1);
    // Page 1 comes back in front and page 5 goes at the other end, so the list still holds 40 rows
    // and runs from 100 to 409.
    const std::vector<int> ids = rowIds(page);
    ASSERT_EQ(ids.size(), 40u);
    EXPECT_EQ(ids.front(), 100);
    EXPECT_EQ(ids.back(), 409);
    EXPECT_EQ(page->pager.rowsAbove(), 0);

    // At the top with nothing above, only the label says so.
    const size_t asked = requests("user_trade.pricing_list").size();
    scrollToEdge(page, true);
    // A request would go out on the next frame, so one frame must pass before an unchanged count
    // means that nothing was asked.
    driver.frame();
    EXPECT_EQ(page->pageLabel->getString(), g_formatString(g_getText("forum_cur_page"), {1}));
    EXPECT_EQ(requests("user_trade.pricing_list").size(), asked);
}

TEST_F(AuctionTest, TheLastPageAndAnEmptyListSayTheLastPage) {
    // The server's handler reads both fields when a request arrives, so they have to be set before
    // the window sends its first one. Two pages then hold 10 + 5 = 15 rows.
    totalPages = 2;
    lastRows = 5;
    auto* page = shownPage<AuctionShow>(openWindow());
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    scrollToEdge(page, false);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(page->listView1->getItemsCount(), 15);
    EXPECT_EQ(page->pageLabel->getString(), g_getText("forum_last_page"));
    const size_t asked = requests("user_trade.pricing_list").size();
    scrollToEdge(page, false);
    driver.frame();
    EXPECT_EQ(requests("user_trade.pricing_list").size(), asked);

    // A page count of 0 empties the list.
    totalPages = 0;
    // The pager has reached its last page and would not ask again by scrolling, so it is reset and
    // the request made by hand. With a page count of 0 the server sends an empty list.
    page->pager.startAfresh();
    page->requestSoon();
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(page->listView1->getItemsCount(), 0);
    EXPECT_EQ(page->pager.currentPage(), 0);
    EXPECT_EQ(page->pageLabel->getString(), g_getText("forum_last_page"));
}

TEST_F(AuctionTest, RowsShowTheirListing) {
    auto* page = shownPage<AuctionShow>(openWindow());
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    eng::ui::Widget* prop = page->listView1->getItem(0);     // id 100
    eng::ui::Widget* piece = page->listView1->getItem(1);    // id 101
    EXPECT_EQ(prop->getTag(), 100);
    // Listing 100 costs 100 + 5 = 105 and has a highest bid of 101, which is kept as the tag of
    // txtTotal, as the goods id 501 is of txtName. txtPrice holds the quantity, 2. The deadline is
    // 100 seconds ahead, hence 00:01:40.
    EXPECT_EQ(rowText(prop, "txtName")->getString(), "item100");
    EXPECT_EQ(rowText(prop, "txtName")->getTag(), 501);
    EXPECT_EQ(rowText(prop, "txtTotal")->getString(), "105");
    EXPECT_EQ(rowText(prop, "txtTotal")->getTag(), 101);
    EXPECT_EQ(rowText(prop, "txtPrice")->getString(), "2");
    EXPECT_EQ(rowText(prop, "txtTime")->getString(), "00:01:40");
    EXPECT_EQ(rowText(prop, "txtProgress")->getColor(), eng::Color3B::YELLOW);
    EXPECT_FALSE(rowText(prop, "txtHide")->isVisible());
    EXPECT_EQ(rowText(prop, "txtLevel")->getString(), "");
    auto* propPicture = dynamic_cast<eng::Sprite*>(prop->getChildByTag(auction::kPictureTag));
    ASSERT_NE(propPicture, nullptr);
    EXPECT_EQ(propPicture->getFileName(), "new/pic/prop/501.png");
    // The prop picture is 100 wide and the equipment picture 160, so the scales 0.8 and 0.5 both
    // bring them to 80 in the row.
    EXPECT_FLOAT_EQ(propPicture->getScale(), 0.8f);
    EXPECT_EQ(prop->getChildByTag(auction::kFrameTag), nullptr);

    EXPECT_TRUE(rowText(piece, "txtHide")->isVisible());
    EXPECT_EQ(rowText(piece, "txtLevel")->getString(), "Lv.20");
    auto* piecePicture = piece->getChildByTag(auction::kPictureTag);
    ASSERT_NE(piecePicture, nullptr);
    EXPECT_FLOAT_EQ(piecePicture->getScale(), 0.5f);
    auto* mark = g_layoutChild<Text>(piecePicture, "txtStrengthen");
    // The level is the second number of "7,11", and 11 is written as B. The mark sits in the
    // picture's own unscaled coordinates, where 140 is 20 short of the 160 edge.
    EXPECT_EQ(mark->getString(), "+B");
    EXPECT_EQ(mark->getPosition(), eng::Vec2(140, 140));
    auto* frame = piece->getChildByTag(auction::kFrameTag);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPosition(), piecePicture->getPosition());
    EXPECT_GT(piece->getChildren().size(), 0u);
    // Compares places in the row's child list: the frame must come after the picture that it
    // shares its position with. Both were found above, so neither search runs to the end of the
    // list.
    EXPECT_GT(std::find(piece->getChildren().begin(), piece->getChildren().end(), frame) -
                  std::find(piece->getChildren().begin(), piece->getChildren().end(), piecePicture),
              0);
}

// Sets the server clock to a chosen distance from the deadline and calls the timer method by hand,
// so the colour limits are met to the second.
TEST_F(AuctionTest, TheCountdownColoursByTimeLeftAndKeepsAPassedDeadline) {
    auto* page = shownPage<AuctionShow>(openWindow());
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    struct Case {
        int left;
        std::optional<eng::Color3B> colour;  // nullopt: the model row's colour stays
    };
    // The pairs sit on both sides of the limits: up to 1800 seconds is yellow, 1801 to 3600 is
    // green, and from 3601 on the timer leaves the colour alone.
    const std::vector<Case> cases = {
        {1800, eng::Color3B::YELLOW}, {1801, eng::Color3B::GREEN}, {3600, eng::Color3B::GREEN}, {3601, std::nullopt}};
    eng::ui::Widget* row = page->listView1->getItem(0);
    Text* time = rowText(row, "txtTime");
    const eng::Color3B modelColour = time->getColor();
    const int deadline = AuctionListPage::listingOf(row)->deadline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Needed because the timer does not set a colour above 3600 seconds; the green of the case
        // before would otherwise still be there at 3601.
        time->setColor(modelColour);
        g_serverTime_sec = deadline - c.left;
        page->showTimeTimer(1);
        EXPECT_EQ(time->getString(), g_getTimeDiffString(c.left));
        EXPECT_EQ(time->getColor(), c.colour.value_or(modelColour));
    }
    // Once the deadline has passed the timer leaves the text as it was, so the 3601 seconds of the
    // last case are still shown instead of a negative time.
    g_serverTime_sec = deadline + 1;
    page->showTimeTimer(1);
    EXPECT_EQ(time->getString(), g_getTimeDiffString(3601));
    // The page's one-second timer runs it: a second later the text has moved on.
    g_serverTime_sec = deadline - 50;
    // 1.1 seconds is enough for one tick of the timer. The text is worked out from the server
    // clock, not by counting ticks, so 50 seconds before the deadline reads 00:00:50.
    driver.advance(1.1);
    EXPECT_EQ(time->getString(), "00:00:50");
}

TEST_F(AuctionTest, FixedPriceRowsShowTheEndOnTheServerClock) {
    AuctionTab* window = openWindow();
    window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
    auto* page = shownPage<AuctionBuy>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->btnBuddy->isVisible());
    ASSERT_TRUE(nextReply("user_trade.list"));
    // 1700000000 is 2023-11-14 22:13:20 UTC.
    EXPECT_EQ(rowText(page->listView1->getItem(0), "txtTime")->getString(), "2023-11-15 06:13:20");
}

TEST_F(AuctionTest, TouchingARowOpensItsDialogOnTheWindow) {
    AuctionTab* window = openWindow();
    auto* show = shownPage<AuctionShow>(window);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    ASSERT_TRUE(driver.tapWidget(show->listView1->getItem(1)));
    auto* quote = childOf<AuctionQuote>(window);
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(quote->isNested);
    // Row 1 is listing 101, an equipment piece: type 30 becomes dialog kind 20, the value is the
    // highest bid 101 + 1 = 102, and the goods id is 9000 + 101.
    EXPECT_EQ(std::vector<int>({quote->kind, quote->quantity, quote->value, quote->listingId, quote->goodsId}),
              std::vector<int>({20, 2, 102, 101, 9101}));
    // The dialog is a child of the window and not of the page, so it is taken off by hand instead
    // of counting on the change of page.
    quote->removeFromParent();

    window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
    auto* buy = shownPage<AuctionBuy>(window);
    ASSERT_TRUE(nextReply("user_trade.list"));
    ASSERT_TRUE(driver.tapWidget(buy->listView1->getItem(0)));
    auto* submit = childOf<AuctionBuySubmit>(window);
    ASSERT_NE(submit, nullptr);
    // On the fixed-price page the value is the price, 100 + 5 = 105, where the bidding page passes
    // the highest bid.
    EXPECT_EQ(std::vector<int>({submit->kind, submit->quantity, submit->value, submit->listingId, submit->goodsId}),
              std::vector<int>({10, 2, 105, 100, 501}));
}

TEST_F(AuctionTest, TheFriendChooserNarrowsTheFixedPriceListForItsLaterPages) {
    // The first reply has an empty entry beside friend 7; the second gives 7 another name and adds
    // friend 3. Together they show what the page keeps when replies follow one another.
    std::vector<eng::VariantList> friendLists = {
        {eng::Variant(eng::VariantMap{{"id", eng::Variant(7)}, {"name", eng::Variant("关羽")}}),
         eng::Variant(eng::VariantMap{})},
        {eng::Variant(eng::VariantMap{{"id", eng::Variant(7)}, {"name", eng::Variant("改名")}}),
         eng::Variant(eng::VariantMap{{"id", eng::Variant(3)}, {"name", eng::Variant("张飞")}})}};
    size_t served = 0;
    server->onExtension("buddy.list4Sall", [&](const ts::ExtensionCall&) {
        // The index stops at the last list, so the third request gets the second reply again. The
        // handler holds references to both locals, which live until the test body ends.
        eng::VariantMap reply{{"buddy_list", eng::Variant(friendLists[std::min(served++, friendLists.size() - 1)])}};
        auto p = sfs::SFSObject::newInstance();
        QuaymarkServer::addMapToISFSObject(&reply, p);
        return p;
    });
    AuctionTab* window = openWindow();
    window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
    auto* page = shownPage<AuctionBuy>(window);
    ASSERT_TRUE(nextReply("user_trade.list"));
    for (int touch = 1; touch <= 2; ++touch) {
        // The first chooser is removed so that the one found after the loop can only come from the
        // second reply.
        if (ChooseBox* old = childOf<ChooseBox>(window)) old->removeFromParent();
        ASSERT_TRUE(driver.tapWidget(page->btnBuddy));
        ASSERT_TRUE(nextReply("buddy.list4Sall"));
    }
    // Replies are merged by id: the empty entry is skipped, friend 3 is added, and friend 7 keeps
    // the name that came first.
    EXPECT_EQ(page->friendTable, (std::map<int, std::string>{{3, "张飞"}, {7, "关羽"}}));
    ChooseBox* chooser = childOf<ChooseBox>(window);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getLocalZOrder(), 10000);
    EXPECT_TRUE(chooser->isNested);

    // Confirming without a choice sends nothing.
    const size_t before = requests("user_trade.list").size();
    ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
    // Leaves time for a request that is sent on a later frame, so that the unchanged count means
    // something.
    driver.advance(0.5);
    EXPECT_EQ(requests("user_trade.list").size(), before);

    ASSERT_TRUE(driver.tapWidget(page->btnBuddy));
    ASSERT_TRUE(nextReply("buddy.list4Sall"));
    chooser = childOf<ChooseBox>(window);
    ASSERT_NE(chooser, nullptr);
    // The rows follow the order of the table, which is sorted by id: friend 3 is row 0 and friend
    // 7 row 1.
    ASSERT_TRUE(driver.tapWidget(chooser->itemList->getItem(1)));
    ASSERT_TRUE(driver.tapWidget(chooser->confirmButton));
    ASSERT_TRUE(nextReply("user_trade.list"));
    auto sent = requests("user_trade.list").back();
    EXPECT_EQ(sent->getInt("buddy_id"), 7);
    EXPECT_EQ(sent->getInt("page_no"), 1);
    // A friend's listings start at the id times 1000, so 7 * 1000 + 100 = 7100 in front shows that
    // the unfiltered rows are gone. The pager has started again as well, with ten rows and none
    // above.
    EXPECT_EQ(page->listView1->getItems().front()->getTag(), 7100);
    EXPECT_EQ(page->pager.rowsAbove(), 0);
    EXPECT_EQ(page->pager.rowsToEnd(), 10);

    scrollToEdge(page, false);
    ASSERT_TRUE(nextReply("user_trade.list"));
    sent = requests("user_trade.list").back();
    EXPECT_EQ(sent->getInt("page_no"), 2);
    EXPECT_EQ(sent->getInt("buddy_id"), 7);
    // The choice has to be kept for later pages: the last row of page 2 is 7000 + 200 + 9 = 7209,
    // which an unfiltered page would give as 209.
    EXPECT_EQ(page->listView1->getItems().back()->getTag(), 7209);
}

TEST_F(AuctionTest, AnEmptyFriendListSaysSo) {
    // The list is present but empty, which leads to a message and no chooser, unlike a reply that
    // names at least one friend.
    answer("buddy.list4Sall", [](sfs::SFSObjectPtr& p) { p->putSFSArray("buddy_list", sfs::SFSArray::newInstance()); });
    AuctionTab* window = openWindow();
    window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
    auto* page = shownPage<AuctionBuy>(window);
    ASSERT_TRUE(nextReply("user_trade.list"));
    ASSERT_TRUE(driver.tapWidget(page->btnBuddy));
    ASSERT_TRUE(nextReply("buddy.list4Sall"));
    EXPECT_EQ(popupText(), g_getText("no_match_friend"));
    EXPECT_EQ(childOf<ChooseBox>(window), nullptr);
}

TEST_F(AuctionTest, TheShownTabTouchedAgainStartsAfreshAndTheOldCountdownStops) {
    AuctionTab* window = openWindow();
    auto* first = shownPage<AuctionShow>(window);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    // Moves on to page 2 first, so that a fresh start, with page 1 and ten rows, can be told from
    // the old page being kept.
    scrollToEdge(first, false);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    // A weak reference does not keep the page alive, so it turns empty when the window lets the
    // old page go.
    eng::WeakRef<AuctionShow> old(first);
    ASSERT_TRUE(driver.tapWidget(window->tabButton1));
    // Longer than the one-second countdown, so a timer still tied to the removed page would have
    // had its tick by now.
    driver.advance(1.5);
    EXPECT_FALSE(old);
    auto* fresh = shownPage<AuctionShow>(window);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(requests("user_trade.pricing_list").back()->getInt("page_no"), 1);
    EXPECT_EQ(fresh->listView1->getItemsCount(), 10);

    window->tabEndTouchEvent(window->tabButton3, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_NE(shownPage<AuctionSell>(window), nullptr);
}

TEST_F(AuctionTest, RepliesOfOtherCommandsMessagesAndMissingListsLeaveTheListAlone) {
    AuctionTab* window = openWindow();
    auto* page = shownPage<AuctionShow>(window);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    eng::VariantMap other{{"cmd", eng::Variant("user_trade.list")}, {"params", eng::Variant(eng::VariantMap{})}};
    // The result tells whether the page took the reply: false for another command, true for its
    // own command even when that brings only a message or no list.
    EXPECT_FALSE(page->userTradeListCallBack(&other));
    eng::VariantMap noList{{"cmd", eng::Variant("user_trade.pricing_list")},
                           {"params", eng::Variant(eng::VariantMap{{"total_page", eng::Variant(3)}})}};
    EXPECT_TRUE(page->userTradeListCallBack(&noList));
    EXPECT_EQ(page->listView1->getItemsCount(), 10);
    eng::VariantMap refused{{"cmd", eng::Variant("user_trade.pricing_list")},
                            {"params", eng::Variant(eng::VariantMap{{"message", eng::Variant("busy")}})}};
    EXPECT_TRUE(page->userTradeListCallBack(&refused));
    EXPECT_EQ(popupText(), "busy");
    EXPECT_EQ(page->listView1->getItemsCount(), 10);
    // A listing lacking keys, a prop the catalogue lacks and a short "pro3" show no picture.
    eng::VariantList odd{eng::Variant(eng::VariantMap{{"id", eng::Variant(1)}, {"type", eng::Variant(10)},
                                                      {"good_id", eng::Variant(999)}}),
                         eng::Variant(eng::VariantMap{{"id", eng::Variant(2)}, {"type", eng::Variant(30)},
                                                      {"pro3", eng::Variant("7")}}),
                         eng::Variant(5)};
    eng::VariantMap broken{{"cmd", eng::Variant("user_trade.pricing_list")},
                           {"params", eng::Variant(eng::VariantMap{{"total_page", eng::Variant(1)},
                                                                   {"tarde_array", eng::Variant(odd)}})}};
    // The three entries take the place of the ten rows on show. Even the bare number 5, which is
    // no map, gets a row, with a total of 0.
    EXPECT_TRUE(page->userTradeListCallBack(&broken));
    ASSERT_EQ(page->listView1->getItemsCount(), 3);
    for (eng::ui::Widget* row : page->listView1->getItems()) {
        EXPECT_EQ(row->getChildByTag(auction::kPictureTag), nullptr);
        EXPECT_EQ(rowText(row, "txtTotal")->getString(), "0");
    }
    EXPECT_EQ(rowText(page->listView1->getItem(1), "txtLevel")->getString(), "");
}

TEST_F(AuctionTest, ListingsPictureLevelMarkAndDialogKind) {
    struct Case {
        std::string name;
        eng::VariantMap entry;
        std::string picture;
        int kind;
    };
    // The prop picture's folder depends on the catalogue type, so 502 of type 25 is found under
    // skill. For equipment the first number of "pro3" names the picture. An empty string stands
    // for no picture.
    const std::vector<Case> cases = {
        {"a prop", {{"type", eng::Variant(10)}, {"good_id", eng::Variant(501)}}, "new/pic/prop/501.png", 10},
        {"a skill book (catalogue type 25)", {{"type", eng::Variant(10)}, {"good_id", eng::Variant(502)}},
         "new/pic/skill/502.png", 10},
        {"a prop the catalogue lacks", {{"type", eng::Variant(10)}, {"good_id", eng::Variant(77)}}, "", 10},
        {"a piece", {{"type", eng::Variant(30)}, {"pro3", eng::Variant("7,3")}}, "new/pic/equipment/7.png", 20},
        // Kind follows the type even when "pro1" is missing, so no piece id is looked up as a prop.
        {"a piece without pro1 or pro3", {{"type", eng::Variant(30)}, {"good_id", eng::Variant(501)}}, "", 20},
        {"another type", {{"type", eng::Variant(40)}, {"good_id", eng::Variant(501)}}, "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auction::Listing l = auction::readListing(c.entry, true);
        EXPECT_EQ(auction::listingPicture(l), c.picture);
        EXPECT_EQ(auction::dialogKind(l.type), c.kind);
    }
    // Levels 1 to 9 are written as digits and 10 to 12 as A to C. Level 0 gives no mark at all,
    // while 13 gives an empty one, which the optional keeps apart.
    const std::vector<std::pair<int, std::optional<std::string>>> marks = {
        {0, std::nullopt}, {1, "+1"}, {9, "+9"}, {10, "+A"}, {11, "+B"}, {12, "+C"}, {13, ""}};
    for (const auto& [level, mark] : marks) EXPECT_EQ(auction::levelMark(level), mark) << level;
}

} // namespace
