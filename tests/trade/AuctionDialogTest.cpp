// The bid and purchase dialogs driven as a player against the loopback game server: the item they
// show (props by catalogue type, equipment in the detail panel from "user_swordman.ep_info"), the
// question before a bid or a purchase, and how an accepted or refused request ends.
#include "AuctionFixture.h"

#include <climits>

#include "core/SafeFormat.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "trade/AuctionBuySubmit.h"
#include "trade/AuctionQuote.h"
#include "ui/EquipmentProductButton.h"
#include "ui/ScreenLayout.h"

namespace {

using namespace auction_test;
using eng::ui::Text;

// Opens the bid and purchase dialogs on the auction window and drives them with taps and typing
// against scripted server replies. SetUp fills the catalogue, opens the window and waits for its
// first list. A test then sets a reply with answerWith(), opens a dialog, waits for the round trip
// and checks what is shown; tapping btnSale brings up the question, and only confirming it sends
// the request. Replies have to be set before the step that asks for them, and the counts given to
// roundTrip() run over a whole test, not over a single case.
class AuctionDialogTest : public AuctionTest {
protected:
    void SetUp() override {
        AuctionTest::SetUp();
        catalogueForDialogs();
        window = openWindow();
        // The first list's reply is used up here, so a later nextReply() for the same command
        // waits for a new one.
        ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    }
    // A dialog as a touched row opens it, on the window.
    template <class Dialog>
    Dialog* open(int kind, int quantity, int value, int listingId, int goodsId) {
        Dialog* dialog = Dialog::create(kind, quantity, value, listingId, goodsId);
        window->addNestedScreen(dialog, 0);
        return dialog;
    }
    static std::vector<std::string> panelLines(AuctionDialog* d) {
        std::vector<std::string> lines;
        for (int i = 1; i <= 4; ++i) {
            auto* line = dynamic_cast<Text*>(d->txtInput->getChildByName("detailLine" + std::to_string(i)));
            lines.push_back(line ? line->getString() : "<none>");
        }
        return lines;
    }
    // Needs the line to exist, so it is used only in the test where the piece has been shown.
    static float lineY(AuctionDialog* d, int i) {
        return d->txtInput->getChildByName("detailLine" + std::to_string(i))->getPositionY();
    }

    AuctionTab* window = nullptr;
};

TEST_F(AuctionDialogTest, PropsShowTheirPictureByCatalogueTypeNamedByTheGoodsId) {
    struct Case {
        int goodsId;
        std::string picture, name, info;
    };
    // The two known ids take their pictures from different folders, prop and skill, because their
    // catalogue types differ; the file is named by the goods id in both.
    const Case cases[] = {{501, "new/pic/prop/501.png", "铁矿石", "炼器之材"},
                          {502, "new/pic/skill/502.png", "火计", "火攻之术"},
                          // Not in the catalogue: nothing to show, still confirmable.
                          {999, "", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goodsId);
        for (int which = 0; which < 2; ++which) {
            // Both dialogs share the base AuctionDialog. The cast gives the two branches one type,
            // so the same checks run on the bid and on the purchase.
            AuctionDialog* d = which == 0 ? static_cast<AuctionDialog*>(open<AuctionQuote>(10, 3, 40, 77, c.goodsId))
                                          : open<AuctionBuySubmit>(10, 3, 40, 77, c.goodsId);
            SCOPED_TRACE(d->getTypeName());
            auto* picture = dynamic_cast<eng::Sprite*>(d->imgProp->getChildByName("itemPicture"));
            if (c.picture.empty()) {
                // An id without a catalogue entry must not leave an empty sprite behind: the child
                // has to be absent.
                EXPECT_EQ(picture, nullptr);
            } else {
                ASSERT_NE(picture, nullptr);
                EXPECT_EQ(picture->getFileName(), c.picture);
                EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
                EXPECT_EQ(picture->getPosition(), eng::Vec2(50, 50));
            }
            EXPECT_EQ(d->txtName->getString(), c.name);
            EXPECT_EQ(d->txtInput->getString(), c.info);
            ASSERT_TRUE(driver.tapWidget(d->btnSale));
            EXPECT_NE(warnBox(), nullptr);
            // The question is taken away unanswered, so no bid or purchase is sent and the next
            // round starts without a box on the screen.
            warnBox()->removeFromParent();
            d->removeFromParent();
        }
    }
    // Covers all six dialogs opened above: a prop is shown from the catalogue alone, without
    // asking the server for a piece.
    EXPECT_TRUE(requests("user_swordman.ep_info").empty());
}

TEST_F(AuctionDialogTest, AnEquipmentListingAsksForItsPieceAndShowsItInThePanel) {
    struct Case {
        std::string name;
        std::array<int, 8> attributes;  // leadership kungfu tough intell infantry horse engineer politic
        std::vector<std::string> lines;
        float line4Y;
    };
    const std::string first = "等级需求：20  类型：武器";
    const Case cases[] = {
        {"every attribute", {1, 2, 3, 4, 5, 6, 7, 8},
         {first, "武力+3  坚韧+4  智力+5  统帅+2", "步兵+6  骑兵+7", "器械+8  政治+9"}, 5},
        {"all attributes 0", {0, 0, 0, 0, 5, 0, 0, 8}, {first, "", "步兵+6", "政治+9"}, 5},
        {"no infantry or horse trend", {1, 0, 0, 0, 0, 0, 7, 0}, {first, "统帅+2", "", "器械+8"}, 30},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog opens, because opening it is what sends the request.
        answerWith("user_swordman.ep_info", {{"ep_str", eng::Variant(pieceRecord(9101, 3, c.attributes, 11, 1))}});
        auto* quote = open<AuctionQuote>(20, 1, 300, 101, 9101);
        // Waits for the n-th round trip, since the earlier cases' requests are still counted.
        // Before it completes there is no piece to look at.
        ASSERT_TRUE(roundTrip("user_swordman.ep_info", ++n));
        EXPECT_EQ(requests("user_swordman.ep_info").back()->getInt("ep_id"), 9101);
        auto* button = dynamic_cast<EquipmentProductButton*>(quote->imgProp->getChildByName("pieceButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), 9101);
        EXPECT_EQ(button->getPosition(), eng::Vec2(50, 50));
        EXPECT_EQ(quote->txtName->getString(), "青龙刀");
        EXPECT_EQ(panelLines(quote), c.lines);
        EXPECT_EQ(lineY(quote, 1), 80);
        EXPECT_EQ(lineY(quote, 2), 55);
        EXPECT_EQ(lineY(quote, 4), c.line4Y);
        // The piece was only shown: the bag did not get it.
        EXPECT_EQ(DataCacheManager::getInstance()->getEquipmentPById(9101), nullptr);
        quote->removeFromParent();
    }
}

// The item area draws no frame of its own: the piece's quality frame, the one its row shows, is the
// only one around it.
TEST_F(AuctionDialogTest, ThePieceShowsOnlyItsOwnQualityFrame) {
    const struct {
        int quality;
        const char* frame;
    } cases[] = {{1, "new/public/smallFrame1.png"}, {3, "new/public/smallFrame3.png"}, {4, "new/public/smallFrame4.png"}};
    // Goes up once for each dialog, so it ends at 6: three qualities, each as a bid and as a
    // purchase.
    int n = 0;
    for (const auto& c : cases) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(std::to_string(c.quality) + (which ? " purchase" : " bid"));
            answerWith("user_swordman.ep_info",
                       {{"ep_str", eng::Variant(pieceRecord(9101, c.quality, {1, 2, 3, 4, 0, 0, 0, 0}, 5))}});
            AuctionDialog* d = which == 0 ? static_cast<AuctionDialog*>(open<AuctionQuote>(20, 1, 300, 101, 9101))
                                          : open<AuctionBuySubmit>(20, 1, 300, 101, 9101);
            ASSERT_TRUE(roundTrip("user_swordman.ep_info", ++n));
            auto* area = dynamic_cast<eng::ui::ImageView*>(d->imgProp);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->getTextureFile(), "");
            auto* button = dynamic_cast<EquipmentProductButton*>(d->imgProp->getChildByName("pieceButton"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getNormalPicture().name, c.frame);
            d->removeFromParent();
        }
    }
}

// Only a reply with a message opens a popup; a record cut short after three fields and a reply
// without a record fail silently. In each case the player can still buy.
TEST_F(AuctionDialogTest, ARefusedOrUnreadablePieceLeavesThePanelEmptyAndTheDialogConfirmable) {
    struct Case {
        std::string name;
        eng::VariantMap reply;
        std::string popup;
    };
    const Case cases[] = {
        {"refused", {{"message", eng::Variant("物品不存在")}}, "物品不存在"},
        {"a short record", {{"ep_str", eng::Variant("9101$7$3")}}, ""},
        {"no record", {}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith("user_swordman.ep_info", c.reply);
        auto* buy = open<AuctionBuySubmit>(20, 1, 500, 100, 9101);
        ASSERT_TRUE(roundTrip("user_swordman.ep_info", ++n));
        EXPECT_EQ(popupText(), c.popup);
        EXPECT_EQ(buy->imgProp->getChildByName("pieceButton"), nullptr);
        EXPECT_EQ(panelLines(buy)[0], "<none>");
        // Closed before the tap, because the refused case leaves a popup over the dialog.
        closePopup();
        ASSERT_TRUE(driver.tapWidget(buy->btnSale));
        // The question has the price 500 and the quantity 1 from the listing, but an empty name:
        // the name would have come with the piece.
        EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_buy"), {500, 1, ""}));
        ASSERT_TRUE(confirmQuestion());
        // No answer to the purchase is set in this test, so it waits for the request to arrive
        // instead of a round trip.
        ASSERT_TRUE(pumpUntil([&] { return requests("user_trade.buy").size() == static_cast<size_t>(n); }));
        EXPECT_EQ(requests("user_trade.buy").back()->getInt("ut_id"), 100);
        // Whether a popup is open at this point is not part of the test; one that is must not stay
        // over the next case's dialog.
        if (PopBox* pop = popup()) pop->removeFromParent();
        buy->removeFromParent();
    }
}

TEST_F(AuctionDialogTest, TheBidBoxTakesSixDigitsAndTheQuestionNamesBidQuantityAndName) {
    // A refusal keeps the dialog open, which lets the same dialog be used for a second bid below.
    answerWith("user_trade.quote", {{"message", eng::Variant("出价太低")}});
    auto* quote = open<AuctionQuote>(10, 4, 120, 88, 501);
    EXPECT_EQ(quote->txtNum->getString(), "4");
    EXPECT_EQ(quote->txtPrice->getString(), "120");
    EXPECT_EQ(quote->bidBox->getPosition(), quote->txtPrice->getPosition() - eng::Vec2(0, 40));

    // An empty box asks with 0 and sends 0: the server decides.
    ASSERT_TRUE(driver.tapWidget(quote->btnSale));
    EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_quote"), {0, 4, "铁矿石"}));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.quote"));
    EXPECT_EQ(requests("user_trade.quote").back()->getInt("quote"), 0);
    EXPECT_EQ(requests("user_trade.quote").back()->getInt("ut_id"), 88);

    closePopup();
    // Seven digits are typed and the seventh is dropped, so the box holds 123456.
    ASSERT_TRUE(driver.typeInto(quote->bidBox, "1234567"));
    EXPECT_EQ(quote->bidBox->getText(), "123456");
    ASSERT_TRUE(driver.tapWidget(quote->btnSale));
    EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_quote"), {123456, 4, "铁矿石"}));

    // Digits only; a bid set below 0 asks and sends 0, never a negative bid.
    scene()->removeChildByTag(kWarnBoxTag);
    quote->bidBox->setText("");
    // Typing goes through the box's filter, which drops the minus sign and leaves 90.
    ASSERT_TRUE(driver.typeInto(quote->bidBox, "-90"));
    EXPECT_EQ(quote->bidBox->getText(), "90");
    // setText puts the minus sign in past that filter, so this reaches the other guard: a negative
    // number is raised to 0 both in the question and in the request.
    quote->bidBox->setText("-90");
    ASSERT_TRUE(driver.tapWidget(quote->btnSale));
    EXPECT_EQ(questionText(), g_formatString(g_getText("sure_auction_quote"), {0, 4, "铁矿石"}));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.quote", 2));
    EXPECT_EQ(requests("user_trade.quote").back()->getInt("quote"), 0);
}

TEST_F(AuctionDialogTest, ARefusedBidKeepsTheDialogTheBidAndTheGold) {
    UserInfo::getInstance()->gold = 1000;
    // The reply holds a message and a fee at once. The message alone makes it a refusal, so the
    // fee of 50 must not be taken and the gold stays at 1000.
    answerWith("user_trade.quote", {{"message", eng::Variant("出价太低")}, {"fee", eng::Variant(50)}});
    auto* quote = open<AuctionQuote>(10, 1, 120, 88, 501);
    ASSERT_TRUE(driver.typeInto(quote->bidBox, "150"));
    ASSERT_TRUE(driver.tapWidget(quote->btnSale));
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(roundTrip("user_trade.quote"));
    EXPECT_EQ(popupText(), "出价太低");
    EXPECT_TRUE(onStage(quote));
    // The typed bid is kept, so the player can raise it without starting over.
    EXPECT_EQ(quote->bidBox->getText(), "150");
    EXPECT_EQ(UserInfo::getInstance()->gold, 1000);
    EXPECT_NE(shownPage<AuctionShow>(window), nullptr);
}

TEST_F(AuctionDialogTest, AnAcceptedBidOrPurchaseTakesTheFeeOffTheGoldAndShowsTheBiddingTab) {
    struct Case {
        std::string name;
        bool bid;
        std::string popup;
        bool popupCloses;
        int fee, gold;
    };
    // A fee of 300 leaves 1000 - 300 = 700. Taking off INT_MIN would mean adding 2147483648 to
    // 1000, which does not fit an int, so the gold must stop at INT_MAX instead of wrapping round.
    const Case cases[] = {
        {"bid", true, "", false, 300, 700},
        {"purchase from the fixed-price tab", false, "", true, 300, 700},
        {"a fee past the range gives back up to the end", false, "", true, INT_MIN, INT_MAX},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        UserInfo::getInstance()->gold = 1000;
        const std::string cmd = c.bid ? "user_trade.quote" : "user_trade.buy";
        answerWith(cmd, {{"fee", eng::Variant(c.fee)}});
        AuctionDialog* dialog = nullptr;
        if (c.bid) {
            // Unlike the other tests, this one reaches the dialog as a player does, through the
            // tab and the first row, so the listing's own values are used. The tab is picked anew
            // in each case because an accepted request changes it.
            window->tabEndTouchEvent(window->tabButton1, eng::ui::TOUCH_EVENT_ENDED);
            ASSERT_TRUE(nextReply("user_trade.pricing_list"));
            auto* page = shownPage<AuctionShow>(window);
            ASSERT_TRUE(driver.tapWidget(page->listView1->getItem(0)));
            auto* quote = childOf<AuctionQuote>(window);
            ASSERT_NE(quote, nullptr);
            ASSERT_TRUE(driver.typeInto(quote->bidBox, "300"));
            dialog = quote;
        } else {
            window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
            ASSERT_TRUE(nextReply("user_trade.list"));
            auto* page = shownPage<AuctionBuy>(window);
            ASSERT_TRUE(driver.tapWidget(page->listView1->getItem(0)));
            dialog = childOf<AuctionBuySubmit>(window);
            ASSERT_NE(dialog, nullptr);
        }
        // An accepted request removes the dialog, so the plain pointer must not be used after the
        // round trip; the weak reference tells whether the dialog is gone.
        eng::WeakRef<AuctionDialog> alive(dialog);
        ASSERT_TRUE(driver.tapWidget(dialog->btnSale));
        ASSERT_TRUE(confirmQuestion());
        ASSERT_TRUE(roundTrip(cmd));
        EXPECT_FALSE(alive);
        EXPECT_EQ(UserInfo::getInstance()->gold, c.gold);
        // The purchase text names the quantity 2 and the item from the touched row, while the bid
        // text is fixed.
        EXPECT_EQ(popupText(), c.bid ? g_getText("auction_quote_success")
                                     : g_formatString(g_getText("auction_buy_success"), {2, "铁矿石"}));
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(popup()->isAutoClose, c.popupCloses);
        // A purchase begins on the second tab and still ends on the first, where the bids are
        // shown.
        EXPECT_EQ(window->currentTab, 1);
        EXPECT_NE(shownPage<AuctionShow>(window), nullptr);
        // Going back to the tab loads its list again. Using up that reply here keeps the next case
        // from taking it for its own.
        EXPECT_TRUE(nextReply("user_trade.pricing_list"));
        // The popup after a bid does not close by itself and would otherwise lie over the window
        // in the next case.
        popup()->removeFromParent();
    }
    (void)n;
}

}  // namespace
