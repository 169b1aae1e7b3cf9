// The own-listings tab and the selling dialog driven as a player against the loopback game server:
// the list with its free places and the fee rate it hands the window, taking a listing back,
// offering one again, and putting a prop stack or a piece up with the suggested price and the fee.
#include "AuctionFixture.h"

#include "core/SafeFormat.h"
#include "platform/engine/Sprite.h"
#include "trade/AuctionSell.h"
#include "trade/AuctionSellSubmit.h"
#include "trade/SelectTab.h"
#include "ui/ScreenLayout.h"

namespace {

using namespace auction_test;
using eng::ui::Text;

// Builds one row as the my_list reply carries it. The price follows the id (400 + id, so listing 1
// costs 401), which lets a test tell rows apart by price. In pro3 the number after the comma is
// the strengthen level: "7,0" is level 0, "7,13" level 13.
eng::VariantMap ownListing(int id, int type, int goodId, const std::string& pro3 = "7,0", const std::string& pro1 = "Lv.20") {
    eng::VariantMap m{{"id", eng::Variant(id)},           {"good_id", eng::Variant(goodId)},
                      {"type", eng::Variant(type)},       {"name", eng::Variant("item" + std::to_string(id))},
                      {"end_time", eng::Variant(1700000000)}, {"price", eng::Variant(400 + id)},
                      {"quantity", eng::Variant(3)}};
    // Type 10 rows go without the pro keys, so they also cover a listing that has no level text at
    // all.
    if (type == 30) {
        m["pro3"] = eng::Variant(pro3);
        m["pro2"] = eng::Variant(3);
        m["pro1"] = eng::Variant(pro1);
    }
    return m;
}

// Fixture for the own-listings tab and the selling dialog. The helpers prepare a server answer or
// a cache entry first and then open the page or dialog that uses it. Keep that order in new tests,
// since pages and dialogs send requests of their own soon after they open.
class AuctionSellTest : public AuctionTest {
protected:
    void SetUp() override {
        AuctionTest::SetUp();
        catalogueForDialogs();
        window = openWindow();
        // The window asks for the pricing list by itself when it opens. Waiting for that reply
        // here means each test starts with the first page settled.
        ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    }
    // The own-listings tab with that list and fee rate.
    AuctionSell* ownListings(const eng::VariantList& rows, int cost = 2) {
        // The answer has to be in place before the tab is touched, because the page asks for its
        // list without further input, on its first frame.
        answerWith("user_trade.my_list", {{"cost", eng::Variant(cost)}, {"tarde_array", eng::Variant(rows)}});
        window->tabEndTouchEvent(window->tabButton3, eng::ui::TOUCH_EVENT_ENDED);
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, so it can't
        // stand in a function that returns the page. Callers therefore check what they get.
        EXPECT_TRUE(nextReply("user_trade.my_list"));
        return shownPage<AuctionSell>(window);
    }
    // A selling dialog on the window, as the chooser or a resale opens it.
    AuctionSellSubmit* sellDialog(int kind, int id, int price, int quantity, int goodsId) {
        // The meaning of id depends on the use. A new sale passes the prop or piece id with
        // goodsId 0; a resale passes the listing id, with the item's own id in goodsId. Kind is 10
        // for a prop and 20 for a piece.
        AuctionSellSubmit* d = AuctionSellSubmit::create(kind, id, price, quantity, goodsId);
        // The window holds the dialog from here on. The returned raw pointer dangles once a sale
        // closes the dialog, so a test that looks at it afterwards needs a WeakRef.
        window->addNestedScreen(d, 0);
        return d;
    }
    // Puts a stack straight into the client's cache without the server. The cache outlives a loop
    // round, so a test that needs a fresh count removes the old stack first.
    void ownStack(int propId, int count) {
        auto s = std::make_shared<UserPro>();
        s->prop_id = propId;
        s->count = count;
        s->kind = 10;
        DataCacheManager::getInstance()->addToUserPropertys(s);
    }
    // Builds the piece from a record string, the same form the ep_info answer carries, and leaves
    // it in the cache. Keeping the returned pointer keeps the piece alive, which matters to a test
    // that checks it is freed.
    EquipmentProductPtr ownPiece(int id, std::array<int, 8> attributes = {1, 0, 0, 0, 0, 0, 0, 0}) {
        EquipmentProductPtr p = DataCacheManager::getInstance()->createNewEquipmentProductByStr(pieceRecord(id, 3, attributes));
        DataCacheManager::getInstance()->addToEquipmentProducts(p);
        return p;
    }
    // Returns the label as shown, since an empty text and "0" mean different things here: empty
    // stands for no valid quantity or price.
    std::string fee(AuctionSellSubmit* d) const { return d->txtMoney->getString(); }

    AuctionTab* window = nullptr;
};

// The two ends of the range: no listings leave 5 places, five leave 0. The rate is 3 in the first
// round and 8 in the second, so a rate kept from the earlier reply would show.
TEST_F(AuctionSellTest, NoneOrFiveListingsCountThePlacesAndThePutUpButtonStillOpensTheChooser) {
    for (int n : {0, 5}) {
        SCOPED_TRACE(n);
        eng::VariantList rows;
        for (int k = 0; k < n; ++k) rows.push_back(eng::Variant(ownListing(10 + k, 10, 501)));
        AuctionSell* page = ownListings(rows, 3 + n);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->listView1->getItemsCount(), n);
        EXPECT_EQ(page->txtNow->getString(), std::to_string(n));
        EXPECT_EQ(page->txtRest->getString(), std::to_string(5 - n));
        EXPECT_EQ(window->feeRate, 3 + n);
        ASSERT_TRUE(driver.tapWidget(page->btnPutin));
        SelectTab* chooser = childOf<SelectTab>(window);
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->isNested);
        // Without this the second round could find the first round's chooser and pass although the
        // button did nothing.
        chooser->removeFromParent();
    }
}

// One prop and two pieces, at strengthen levels 0 and 13, cover a row without a level, a piece
// without a mark and a piece with one.
TEST_F(AuctionSellTest, RowsShowTheListingWithItsPictureAndStrengthenMark) {
    AuctionSell* page = ownListings({eng::Variant(ownListing(1, 10, 502)), eng::Variant(ownListing(2, 30, 9101, "7,0")),
                                     eng::Variant(ownListing(3, 30, 9102, "7,13"))});
    ASSERT_EQ(page->listView1->getItemsCount(), 3);
    eng::ui::Widget* prop = page->listView1->getItem(0);
    // The row's tag is the listing id, while the tag of its name label is the id of the goods.
    // Both are needed later: one names the listing to the server, the other the item.
    EXPECT_EQ(prop->getTag(), 1);
    EXPECT_EQ(g_layoutChild<Text>(prop, "txtName")->getTag(), 502);
    // 1700000000 is 2023-11-14 22:13:20 in UTC, so the expected text is eight hours ahead of it.
    EXPECT_EQ(g_layoutChild<Text>(prop, "txtTime")->getString(), "2023-11-15 06:13:20");
    EXPECT_EQ(g_layoutChild<Text>(prop, "txtTime")->getColor(), eng::Color3B(255, 165, 0));
    // txtPrice shows the quantity, 3 from ownListing, and txtTotal the price of the whole listing,
    // 400 + 1 = 401.
    EXPECT_EQ(g_layoutChild<Text>(prop, "txtPrice")->getString(), "3");
    EXPECT_EQ(g_layoutChild<Text>(prop, "txtTotal")->getString(), "401");
    EXPECT_EQ(g_layoutChild<eng::ui::Button>(prop, "btnDelayed")->getTitleText(), g_getText("auction_resale"));
    EXPECT_FALSE(g_layoutChild<Text>(prop, "txtLevel")->isVisible());
    auto* propPicture = dynamic_cast<eng::Sprite*>(prop->getChildByTag(auction::kPictureTag));
    ASSERT_NE(propPicture, nullptr);
    EXPECT_EQ(propPicture->getFileName(), "new/pic/skill/502.png");
    EXPECT_EQ(propPicture->getPosition(), eng::Vec2(60, 65));

    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        eng::ui::Widget* piece = page->listView1->getItem(row);
        EXPECT_TRUE(g_layoutChild<Text>(piece, "txtLevel")->isVisible());
        EXPECT_EQ(g_layoutChild<Text>(piece, "txtLevel")->getString(), "Lv.20");
        eng::Node* picture = piece->getChildByTag(auction::kPictureTag);
        ASSERT_NE(picture, nullptr);
        // The cast gives null both when there is no such child and when it isn't a Text, so the
        // null check for level 0 rests on the level 13 row proving that name and type are right.
        auto* mark = dynamic_cast<Text*>(picture->getChildByName("txtStrengthen"));
        if (row == 1) {
            EXPECT_EQ(mark, nullptr);  // level 0: no mark
        } else {
            ASSERT_NE(mark, nullptr);  // level 13: a mark without text
            EXPECT_EQ(mark->getString(), "");
            EXPECT_EQ(mark->getFontSize(), 24);
        }
        eng::Node* frame = piece->getChildByTag(auction::kFrameTag);
        ASSERT_NE(frame, nullptr);
        // Width times scale is the size drawn, so the check holds whatever the size of the frame's
        // picture.
        EXPECT_FLOAT_EQ(frame->getContentSize().width * frame->getScale(), 80.f);
    }
}

// Runs a refusal and then a success on the same row. A refusal must leave the list as it is; a
// success must fetch it anew, but one frame later and not from within the reply.
TEST_F(AuctionSellTest, TakingBackAsksFirstAndThenAsksForTheListAgainOnTheNextFrame) {
    AuctionSell* page = ownListings({eng::Variant(ownListing(41, 10, 501))});
    // A message in the reply means refusal, and its text goes to the player as it stands.
    answerWith("user_trade.get_back", {{"message", eng::Variant("已被出价，不能取回")}});
    ASSERT_TRUE(driver.tapWidget(g_layoutChild<eng::ui::Button>(page->listView1->getItem(0), "btnGet")));
    EXPECT_EQ(questionText(), g_getText("sure_auction_get"));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.get_back"));
    EXPECT_EQ(requests("user_trade.get_back").back()->getInt("ut_id"), 41);
    EXPECT_EQ(popupText(), "已被出价，不能取回");
    // Gives a reload the frame it would need. The count stays at 1, the request made when the tab
    // was opened.
    driver.frame();
    EXPECT_EQ(requests("user_trade.my_list").size(), 1u);

    answerWith("user_trade.get_back", {});
    closePopup();
    ASSERT_TRUE(driver.tapWidget(g_layoutChild<eng::ui::Button>(page->listView1->getItem(0), "btnGet")));
    ASSERT_TRUE(confirmQuestion());
    // The 2 is the running total of get_back requests, with the refused one counted.
    ASSERT_TRUE(roundTrip("user_trade.get_back", 2));
    EXPECT_EQ(popupText(), g_getText("get_goods_success"));
    // This check must come before the wait below: right after the reply the second list request
    // has not gone out yet, and the wait then sees it leave.
    EXPECT_EQ(requests("user_trade.my_list").size(), 1u);
    EXPECT_TRUE(nextReply("user_trade.my_list"));
}

TEST_F(AuctionSellTest, APageLeftBeforeItsFirstFrameAsksForNothing) {
    window->tabEndTouchEvent(window->tabButton3, eng::ui::TOUCH_EVENT_ENDED);
    // A weak reference, because leaving the tab destroys the page and a raw pointer could not be
    // tested afterwards.
    eng::WeakRef<AuctionSell> page(shownPage<AuctionSell>(window));
    // Shows that the page did exist. Otherwise the check that it is gone would pass for a page
    // never opened.
    ASSERT_TRUE(page);
    window->tabEndTouchEvent(window->tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.5);
    EXPECT_FALSE(page);
    EXPECT_TRUE(requests("user_trade.my_list").empty());
}

// The listing's type and the dialog's kind use different numbers for a piece: type 30 becomes kind
// 20, while a prop is 10 in both.
TEST_F(AuctionSellTest, AResaleTakesItsKindFromTheListingsType) {
    struct Case {
        std::string name;
        eng::VariantMap listing;
        int kind;
    };
    const Case cases[] = {
        {"a prop", ownListing(51, 10, 501), 10},
        {"a piece", ownListing(52, 30, 9101), 20},
        // The level label is the server's text: an empty one still marks a piece.
        {"a piece without a level text", ownListing(53, 30, 9102, "7,0", ""), 20},
    };
    // The dialog looks up a piece on opening. A refusal is enough here, as the fields checked
    // below come from the listing and not from the piece's record.
    answerWith("user_swordman.ep_info", {{"message", eng::Variant("x")}});
    // Counts the ep_info requests over the whole test. Props don't raise it, so the two piece
    // cases wait for totals 1 and 2.
    size_t pieces = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuctionSell* page = ownListings({eng::Variant(c.listing)});
        // A piece case leaves the refusal's popup open, and it has to go before the next tap.
        closePopup();
        ASSERT_TRUE(driver.tapWidget(g_layoutChild<eng::ui::Button>(page->listView1->getItem(0), "btnDelayed")));
        AuctionSellSubmit* d = childOf<AuctionSellSubmit>(window);
        ASSERT_NE(d, nullptr);
        if (c.kind == 20) ASSERT_TRUE(roundTrip("user_swordman.ep_info", ++pieces));
        EXPECT_EQ(d->kind, c.kind);
        EXPECT_EQ(d->id, eng::vInt(c.listing, "id"));
        EXPECT_TRUE(d->isResale());
        EXPECT_EQ(d->priceValue(), eng::vInt(c.listing, "price"));
        EXPECT_EQ(d->quantityValue(), 3);
        EXPECT_EQ(d->btnSale->getTitleText(), g_getText("auction_resale"));
        // Removed so that the search for the dialog in the next round can't return this one.
        d->removeFromParent();
    }
}

// The fee is rate * price / 10, and the quantity decides only whether there is a fee at all: 4 at
// price 35 and rate 1 is 3.5, not 14. Halves go to the even number, so 2.5 gives "2" and 3.5 gives
// "4"; cutting off the decimals would break the second. A rate of 0 still gives "0". In the last
// case rate times price is 10000000000, more than a 32-bit int holds, so the product can't be
// formed in int.
TEST(AuctionFee, IsRateTimesPriceOverTenWithoutDecimalsAndEmptyWithoutQuantityOrPrice) {
    struct Case {
        int rate, quantity, price;
        std::string label;
    };
    const Case cases[] = {
        {2, 1, 1000, "200"}, {1, 1, 25, "2"}, {1, 4, 35, "4"},  {3, 1, 7, "2"},
        {2, 0, 1000, ""},    {2, 1, 0, ""},   {2, -1, 100, ""}, {2, 1, -5, ""},
        {0, 1, 1000, "0"},   {5, 1, 2000000000, "1000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " " << c.quantity << " " << c.price);
        EXPECT_EQ(auction::feeLabel(c.rate, c.quantity, c.price), c.label);
    }
    // feeText has no empty case: price 0 gives "0" here, where feeLabel gives an empty text.
    EXPECT_EQ(auction::feeText(2, 0), "0");
}

TEST_F(AuctionSellTest, ANewSaleOpensAtOneAndZeroThenTakesTheSuggestedPrice) {
    // Set before the dialog opens, because the dialog has its own feeRate, already filled from the
    // window's when sellDialog returns.
    window->feeRate = 2;
    ownStack(501, 5);
    AuctionSellSubmit* d = sellDialog(10, 501, 0, 1, 0);
    EXPECT_EQ(d->quantityBox->getText(), "1");
    EXPECT_EQ(d->priceBox->getText(), "0");
    // The opening text is "0" although the price is 0. After an edit a price of 0 empties the
    // label instead, as checked further down.
    EXPECT_EQ(fee(d), "0");
    EXPECT_EQ(d->feeRate, 2);
    EXPECT_EQ(d->btnSale->getTitleText(), g_getText("auction_auction"));
    EXPECT_EQ(d->txtName->getString(), "铁矿石");
    ASSERT_TRUE(answerPriceQuestion({{"price", eng::Variant(1000)}}));
    auto asked = requests("buddy.get_isPrice").back();
    EXPECT_EQ(asked->getInt("type"), 10);
    EXPECT_EQ(asked->getInt("goodsId"), 501);
    // The question is asked for one unit, so the answer is a unit price that later quantity edits
    // can multiply.
    EXPECT_EQ(asked->getInt("num"), 1);
    EXPECT_EQ(d->priceBox->getText(), "1000");
    EXPECT_EQ(fee(d), "200");

    // A quantity edit prices the stack at the suggestion; a price edit leaves the quantity.
    ASSERT_TRUE(driver.typeInto(d->quantityBox, "3"));
    // 3 units at the suggested 1000 make 3000, and the fee is 2 * 3000 / 10 = 600.
    EXPECT_EQ(d->priceBox->getText(), "3000");
    EXPECT_EQ(fee(d), "600");
    ASSERT_TRUE(driver.typeInto(d->priceBox, "50"));
    EXPECT_EQ(d->quantityBox->getText(), "3");
    EXPECT_EQ(fee(d), "10");

    // The boxes take digits only; a text set below 0 reads as 0: no price empties the fee, and the
    // question names 0.
    ASSERT_TRUE(driver.typeInto(d->priceBox, "-5"));
    EXPECT_EQ(d->priceBox->getText(), "5");
    // setText gets round the digit filter that turned the typed "-5" into "5". The end of the edit
    // is then reported by hand so that the dialog works out the fee again.
    d->priceBox->setText("-5");
    d->editBoxReturn(d->priceBox);
    EXPECT_EQ(fee(d), "");
    ASSERT_TRUE(driver.tapWidget(d->btnSale));
    EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_sell"), {0}));
    ASSERT_NE(warnBox(), nullptr);
    answer("user_trade.add_pro", nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    ASSERT_TRUE(pumpUntil([&] { return requests("user_trade.add_pro").size() == 1; }));
    EXPECT_EQ(requests("user_trade.add_pro")[0]->getInt("offer"), 0);
    EXPECT_EQ(requests("user_trade.add_pro")[0]->getInt("num"), 3);
}

// A quantity below one is stopped in the dialog itself: the player gets the number error in place
// of the question, and the stack stays whole.
TEST_F(AuctionSellTest, AStackSaleOfLessThanOneSendsNothing) {
    ownStack(501, 5);
    AuctionSellSubmit* d = sellDialog(10, 501, 100, 1, 0);
    for (const char* quantity : {"0", "-3"}) {
        SCOPED_TRACE(quantity);
        d->quantityBox->setText(quantity);
        ASSERT_TRUE(driver.tapWidget(d->btnSale));
        EXPECT_EQ(warnBox(), nullptr);
        EXPECT_EQ(popupText(), g_getText("number_err"));
        // Cleared so that the second round reads its own popup and not the one left by the first.
        scene()->removeChildByTag(kPopBoxTag);
    }
    // The condition never holds, so this runs its full 0.2 seconds and the result is of no
    // interest. It gives a request sent by mistake time to arrive before the log is checked.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("user_trade.add_pro").empty());
    EXPECT_EQ(DataCacheManager::getInstance()->getUserPropertyByProId(501)->count, 5);
}

// The reply holds both a message and a price. The message decides: 99 reaches neither the box nor
// unitPrice, so a later quantity edit has no unit price to work with.
TEST_F(AuctionSellTest, ARefusedSuggestionLeavesThePriceAlone) {
    ownStack(501, 5);
    AuctionSellSubmit* d = sellDialog(10, 501, 0, 1, 0);
    ASSERT_TRUE(answerPriceQuestion({{"message", eng::Variant("没有参考价")}, {"price", eng::Variant(99)}}));
    EXPECT_EQ(popupText(), "没有参考价");
    EXPECT_EQ(d->priceBox->getText(), "0");
    EXPECT_EQ(d->unitPrice, 0);
}

TEST_F(AuctionSellTest, APieceForSaleKeepsQuantityOneAfterEveryEdit) {
    window->feeRate = 2;
    ownPiece(9101, {0, 0, 0, 0, 0, 0, 3, 0});
    AuctionSellSubmit* d = sellDialog(20, 9101, 0, 1, 0);
    EXPECT_EQ(d->txtName->getString(), "青龙刀");
    EXPECT_NE(d->imgProp->getChildByName("pieceButton"), nullptr);
    ASSERT_TRUE(answerPriceQuestion({{"price", eng::Variant(800)}}));
    EXPECT_EQ(requests("buddy.get_isPrice").back()->getInt("type"), 20);
    EXPECT_EQ(requests("buddy.get_isPrice").back()->getInt("goodsId"), 9101);
    // Both boxes are edited, because the quantity must go back to 1 whichever of them ends the
    // edit.
    for (eng::ui::EditBox* box : {d->quantityBox, d->priceBox}) {
        SCOPED_TRACE(box->getName());
        ASSERT_TRUE(driver.typeInto(box, "5"));
        EXPECT_EQ(d->quantityBox->getText(), "1");
    }
    EXPECT_EQ(d->priceBox->getText(), "5");
    // The last edit set the price to 5, so the fee is 2 * 5 / 10 = 1.
    EXPECT_EQ(fee(d), "1");
}

TEST_F(AuctionSellTest, ASoldStackIsLoweredOrRemovedAndTheFeeComesOffTheSilver) {
    struct Case {
        int count, sold;
        int left;  // 0: the stack is gone
    };
    // Selling 2 of 5 leaves 3. Selling exactly 5, or 7 and so more than the cache knows of,
    // removes the stack; it must not stay behind with a count of 0 or less.
    const Case cases[] = {{5, 2, 3}, {5, 5, 0}, {5, 7, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.sold);
        ++n;
        closePopup();
        // The first round leaves a stack of 3 behind, so the cache is emptied before the new count
        // goes in.
        DataCacheManager::getInstance()->removeFromUserPropertys(501);
        ownStack(501, c.count);
        UserInfo::getInstance()->silver = 5000;
        answerWith("user_trade.add_pro", {{"fee", eng::Variant(120)}});
        // Moves to another tab first. Without it the window would still show the AuctionShow page
        // from the round before, and the page check at the end would prove nothing.
        window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
        ASSERT_TRUE(nextReply("user_trade.list"));
        AuctionSellSubmit* d = sellDialog(10, 501, 600, 1, 0);
        eng::WeakRef<AuctionSellSubmit> alive(d);
        // No end of edit is reported here, so the sale has to read the quantity from the box
        // itself when the button is tapped.
        d->quantityBox->setText(std::to_string(c.sold));
        ASSERT_TRUE(driver.tapWidget(d->btnSale));
        ASSERT_TRUE(confirmQuestion());
        ASSERT_TRUE(roundTrip("user_trade.add_pro", n));
        auto sent = requests("user_trade.add_pro").back();
        EXPECT_EQ(sent->getInt("pro_id"), 501);
        EXPECT_EQ(sent->getInt("num"), c.sold);
        EXPECT_EQ(sent->getInt("offer"), 600);
        UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(501);
        if (c.left) {
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->count, c.left);
        } else {
            EXPECT_EQ(stack, nullptr);
        }
        // The fee in the reply is what comes off: 5000 - 120 = 4880. Silver is set anew each
        // round, so the fees don't add up.
        EXPECT_EQ(UserInfo::getInstance()->silver, 4880);
        EXPECT_EQ(popupText(), g_getText("add_goods_success"));
        EXPECT_FALSE(alive);
        EXPECT_NE(shownPage<AuctionShow>(window), nullptr);
        // Waits for the list the shown page asks for, so that its reply doesn't fall into the next
        // round.
        ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    }
}

TEST_F(AuctionSellTest, ASoldPieceIsTakenOutOfTheBagAndFreed) {
    // Kept weak on purpose: the pointer ownPiece returns dies with this statement, so the test
    // itself doesn't hold the piece. The check at the end then shows that cache and dialog have
    // both let go of it.
    std::weak_ptr<EquipmentProduct> held = ownPiece(9101);
    answerWith("user_trade.add_equip", {{"fee", eng::Variant(40)}});
    AuctionSellSubmit* d = sellDialog(20, 9101, 900, 1, 0);
    ASSERT_TRUE(driver.tapWidget(d->btnSale));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.add_equip"));
    auto sent = requests("user_trade.add_equip").back();
    EXPECT_EQ(sent->getInt("ep_id"), 9101);
    EXPECT_EQ(sent->getInt("offer"), 900);
    // A piece goes out without a quantity, unlike a stack.
    EXPECT_FALSE(sent->containsKey("num"));
    EXPECT_EQ(DataCacheManager::getInstance()->getEquipmentPById(9101), nullptr);
    EXPECT_TRUE(held.expired());
}

TEST_F(AuctionSellTest, ARefusedSaleKeepsTheDialogTheCacheAndTheSilver) {
    ownStack(501, 5);
    UserInfo::getInstance()->silver = 5000;
    // The refusal carries a fee as well, to show that the message wins and the 120 is not taken.
    answerWith("user_trade.add_pro", {{"message", eng::Variant("位置已满")}, {"fee", eng::Variant(120)}});
    AuctionSellSubmit* d = sellDialog(10, 501, 600, 2, 0);
    ASSERT_TRUE(driver.tapWidget(d->btnSale));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.add_pro"));
    EXPECT_EQ(popupText(), "位置已满");
    EXPECT_TRUE(onStage(d));
    EXPECT_EQ(d->quantityBox->getText(), "2");
    EXPECT_EQ(DataCacheManager::getInstance()->getUserPropertyByProId(501)->count, 5);
    EXPECT_EQ(UserInfo::getInstance()->silver, 5000);
}

// A resale concerns goods already listed, so the player's own stack of the same prop must stay at
// 5. The dialog is opened with listing 61 for goods 501, and the listing id is the one sent.
TEST_F(AuctionSellTest, AResaleSendsTheListingAndTheNewPriceOnlyAndChangesNoItem) {
    window->feeRate = 3;
    ownStack(501, 5);
    UserInfo::getInstance()->silver = 5000;
    answerWith("user_trade.resale", {{"fee", eng::Variant(60)}});
    AuctionSellSubmit* d = sellDialog(10, 61, 400, 3, 501);
    EXPECT_EQ(d->txtName->getString(), "铁矿石");
    // 3 * 400 / 10 = 120, the dialog's own estimate, which the question below also names.
    EXPECT_EQ(fee(d), "120");
    // No unit price is known: a quantity edit leaves the price.
    ASSERT_TRUE(driver.typeInto(d->quantityBox, "2"));
    EXPECT_EQ(d->priceBox->getText(), "400");
    ASSERT_TRUE(driver.tapWidget(d->btnSale));
    EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_resell"), {120}));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.resale"));
    auto sent = requests("user_trade.resale").back();
    EXPECT_EQ(sent->getInt("ut_id"), 61);
    EXPECT_EQ(sent->getInt("offer"), 400);
    // Two keys exactly: the quantity, edited to 2 above, is not sent.
    EXPECT_EQ(sent->getKeys().size(), 2u);
    // The dialog opened with a price of 400, so it has no need to ask for a suggestion.
    EXPECT_TRUE(requests("buddy.get_isPrice").empty());
    EXPECT_EQ(DataCacheManager::getInstance()->getUserPropertyByProId(501)->count, 5);
    // 5000 - 60: the server's fee is taken, not the 120 shown before.
    EXPECT_EQ(UserInfo::getInstance()->silver, 4940);
    EXPECT_EQ(popupText(), g_getText("auction_resell_success"));
    EXPECT_EQ(childOf<AuctionSellSubmit>(window), nullptr);
    EXPECT_NE(shownPage<AuctionShow>(window), nullptr);
}

// With price 0 the dialog needs a suggestion, but asks for it only once the piece's reply is in. A
// refused piece must not stop that question, so both outcomes are run.
TEST_F(AuctionSellTest, AnEquipmentResaleAtPriceZeroAsksForThePriceAfterThePiece) {
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "piece refused" : "piece shown");
        // The request log runs on through both rounds, so each round counts from where it stood.
        const size_t before = requests("buddy.get_isPrice").size();
        if (refused) answerWith("user_swordman.ep_info", {{"message", eng::Variant("物品不存在")}});
        else answerWith("user_swordman.ep_info", {{"ep_str", eng::Variant(pieceRecord(9101, 3, {2, 0, 0, 0, 0, 0, 0, 0}))}});
        AuctionSellSubmit* d = sellDialog(20, 71, 0, 1, 9101);
        EXPECT_EQ(requests("buddy.get_isPrice").size(), before);
        ASSERT_TRUE(pumpUntil([&] { return requests("buddy.get_isPrice").size() == before + 1; }));
        // The piece is looked up by its goods id, 9101, while the price question further down
        // names the listing, 71.
        EXPECT_EQ(requests("user_swordman.ep_info").back()->getInt("ep_id"), 9101);
        EXPECT_EQ(d->txtName->getString(), refused ? "" : "青龙刀");
        // The price question goes out from inside the piece's reply, after which the waiting
        // overlay has gone: wait for the price itself.
        ASSERT_TRUE(answerPriceQuestion({{"price", eng::Variant(700)}}, before + 1,
                                        [&] { return d->priceBox->getText() == "700"; }));
        EXPECT_EQ(requests("buddy.get_isPrice").back()->getInt("goodsId"), 71);
        EXPECT_EQ(d->priceBox->getText(), "700");
        d->removeFromParent();
        // The refused round may leave a popup over the window, so it is removed if there is one.
        if (PopBox* pop = popup()) pop->removeFromParent();
    }
}

}  // namespace
