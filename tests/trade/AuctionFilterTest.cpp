// The auction filter on the auction window: what it shows from the store, its steps, the kind that
// always stays ticked, and what confirming and cancelling leave in the store and on the window.
#include "AuctionFixture.h"

#include "trade/AuctionFilter.h"

namespace {

using namespace auction_test;

// Drives the filter dialog on a real auction window and compares three views of the same settings:
// the dialog's widgets, the keys in the user store and the parameters of the next listing request.
// The store is the link, as the dialog fills itself from it on opening and writes it back on
// confirming. It is one shared singleton, so the fixture deletes the five filter keys before and
// after a test. A test therefore has to store its values before openFilter, and wait with
// nextReply before it looks at a request.
class AuctionFilterTest : public AuctionTest {
protected:
    // The page is looked up by its base class, so this works on the bidding and the fixed-price
    // tab alike. The result is null when the touch opened no filter, so callers assert it before
    // use.
    AuctionFilter* openFilter(AuctionTab* window) {
        auto* page = shownPage<AuctionListPage>(window);
        EXPECT_TRUE(driver.tapWidget(page->btnFilter));
        return childOf<AuctionFilter>(window);
    }
    eng::UserDefault* store() const { return eng::UserDefault::getInstance(); }
};

TEST_F(AuctionFilterTest, WithNothingStoredConfirmingAtOnceStoresTheDefaults) {
    AuctionTab* window = openWindow();
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    // An unset level is left out of the request although the dialog shows 1 for it. Confirming
    // writes that 1, and from then on it is sent.
    EXPECT_FALSE(requests("user_trade.pricing_list").back()->containsKey("level"));
    AuctionFilter* filter = openFilter(window);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isNested) << "closing it leaves the main menu's bottom bar as the window has it";
    EXPECT_TRUE(filter->cbxProp->isSelected());
    EXPECT_TRUE(filter->cbxEquip->isSelected());
    EXPECT_EQ(filter->btnColour->getTitleText(), g_getText("auction_white"));
    EXPECT_EQ(filter->btnPrice->getTitleText(), g_getText("auction_price"));
    EXPECT_EQ(filter->nameBox->getText(), "");
    EXPECT_EQ(filter->levelBox->getText(), "1");

    ASSERT_TRUE(driver.tapWidget(filter->btnFilter));
    EXPECT_EQ(childOf<AuctionFilter>(window), nullptr);
    // The fallbacks -1 and "x" differ from the expected values, so a key that was not written
    // cannot pass for a stored default. Type 3 stands for both kinds ticked, price 2 for no order.
    EXPECT_EQ(store()->getIntegerForKey("auction_type", -1), 3);
    EXPECT_EQ(store()->getIntegerForKey("auction_filter_quality", -1), 10);
    EXPECT_EQ(store()->getIntegerForKey("auction_price", -1), 2);
    EXPECT_EQ(store()->getStringForKey("auction_filter_name", "x"), "");
    EXPECT_EQ(store()->getIntegerForKey("auction_filter_level", -1), 1);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(requests("user_trade.pricing_list").back()->getInt("level"), 1);
}

TEST_F(AuctionFilterTest, TypedSettingsAreStoredAndAnEmptyOrWrongLevelIsZero) {
    struct Case {
        std::string level;
        int stored;
    };
    // The level box opens with 1 in the first case, so typing "" has to clear it for 0 to be
    // stored. "1234" keeps its first three digits, giving 123.
    for (const Case& c : std::vector<Case>{{"", 0}, {"ab", 0}, {"7", 7}, {"1234", 123}}) {
        SCOPED_TRACE(c.level);
        AuctionTab* window = openWindow();
        AuctionFilter* filter = openFilter(window);
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(driver.typeInto(filter->nameBox, "刀"));
        ASSERT_TRUE(driver.typeInto(filter->levelBox, c.level));
        ASSERT_TRUE(driver.tapWidget(filter->btnFilter));
        EXPECT_EQ(store()->getIntegerForKey("auction_filter_level", -1), c.stored);
        EXPECT_EQ(store()->getStringForKey("auction_filter_name"), "刀");
        ASSERT_TRUE(nextReply("user_trade.pricing_list"));
        EXPECT_EQ(requests("user_trade.pricing_list").back()->containsKey("level"), c.stored > 0);
        // The store is not cleared between cases, so a later window opens with what the case
        // before left there.
        window->removeFromParent();
    }
}

TEST_F(AuctionFilterTest, StepsComeBackAndOneKindStaysTicked) {
    AuctionFilter* filter = openFilter(openWindow());
    ASSERT_NE(filter, nullptr);
    const std::vector<std::string> qualities = {"auction_blue", "auction_purple", "auction_orange", "auction_white"};
    for (const std::string& key : qualities) {
        ASSERT_TRUE(driver.tapWidget(filter->btnColour));
        EXPECT_EQ(filter->btnColour->getTitleText(), g_getText(key));
    }
    const std::vector<std::string> orders = {"auction_price_up", "auction_price_down", "auction_price"};
    for (const std::string& key : orders) {
        ASSERT_TRUE(driver.tapWidget(filter->btnPrice));
        EXPECT_EQ(filter->btnPrice->getTitleText(), g_getText(key));
    }
    // With both ticked, a touch simply unticks props. Equipment is then the last one ticked, and
    // touching it moves the tick to props, so the stored type does not become 0.
    ASSERT_TRUE(driver.tapWidget(filter->cbxProp));
    EXPECT_FALSE(filter->cbxProp->isSelected());
    EXPECT_TRUE(filter->cbxEquip->isSelected());
    ASSERT_TRUE(driver.tapWidget(filter->cbxEquip));
    EXPECT_TRUE(filter->cbxProp->isSelected());
    EXPECT_FALSE(filter->cbxEquip->isSelected());

    // Both buttons are back at their start after the loops, so one touch more gives blue (20) and
    // the rising price (1). The type is 1 for props alone.
    ASSERT_TRUE(driver.tapWidget(filter->btnColour));
    ASSERT_TRUE(driver.tapWidget(filter->btnPrice));
    ASSERT_TRUE(driver.tapWidget(filter->btnFilter));
    EXPECT_EQ(store()->getIntegerForKey("auction_type", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("auction_filter_quality", -1), 20);
    EXPECT_EQ(store()->getIntegerForKey("auction_price", -1), 1);
}

TEST_F(AuctionFilterTest, StoredSettingsAreShownAndCancelStoresNothing) {
    store()->setIntegerForKey("auction_type", 2);
    store()->setIntegerForKey("auction_filter_quality", 40);
    // Price 0 is a real choice, the falling order, and must not be taken for an unset key, which
    // shows as no order.
    store()->setIntegerForKey("auction_price", 0);
    store()->setStringForKey("auction_filter_name", "枪");
    store()->setIntegerForKey("auction_filter_level", 15);
    AuctionTab* window = openWindow();
    AuctionFilter* filter = openFilter(window);
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->cbxProp->isSelected());
    EXPECT_TRUE(filter->cbxEquip->isSelected());
    EXPECT_EQ(filter->btnColour->getTitleText(), g_getText("auction_orange"));
    EXPECT_EQ(filter->btnPrice->getTitleText(), g_getText("auction_price_down"));
    EXPECT_EQ(filter->nameBox->getText(), "枪");
    EXPECT_EQ(filter->levelBox->getText(), "15");

    // Both changes are made before cancelling, so a dialog that wrote to the store at once would
    // fail the last two checks.
    ASSERT_TRUE(driver.tapWidget(filter->btnColour));
    ASSERT_TRUE(driver.typeInto(filter->levelBox, "3"));
    ASSERT_TRUE(driver.tapWidget(filter->btnCancel));
    EXPECT_EQ(childOf<AuctionFilter>(window), nullptr);
    EXPECT_EQ(store()->getIntegerForKey("auction_filter_quality"), 40);
    EXPECT_EQ(store()->getIntegerForKey("auction_filter_level"), 15);
}

TEST_F(AuctionFilterTest, ConfirmingOnTheFixedPriceTabOpensTheBiddingTab) {
    AuctionTab* window = openWindow();
    // The tab handler is called directly with the end of a touch, which switches to the
    // fixed-price page before the filter is opened from there.
    window->tabEndTouchEvent(window->tabButton2, eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(nextReply("user_trade.list"));
    AuctionFilter* filter = openFilter(window);
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(driver.tapWidget(filter->btnFilter));
    EXPECT_EQ(window->currentTab, 1);
    EXPECT_TRUE(window->tabButton1->isSelected());
    EXPECT_NE(shownPage<AuctionShow>(window), nullptr);
    ASSERT_TRUE(nextReply("user_trade.pricing_list"));
    EXPECT_EQ(requests("user_trade.pricing_list").back()->getInt("page_no"), 1);
}

} // namespace
