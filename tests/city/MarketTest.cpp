// The market's exchange and buying screens as a player uses them: the market's figures as tables,
// sliders and boxes kept in step, the fee and the send rule, the replies applied to the cache, and
// the exchange's guide step "ZYDH" with its hand-over to "CKYJ".
#include "tests/worldmap/WorldMapTestSupport.h"
#include "ui/ScreenLayout.h"

#include "city/ExchangeRes.h"
#include "city/MarketRules.h"
#include "city/ResBuy.h"
#include "core/Formulas.h"
#include "ui/ClippingGuide.h"

using namespace worldmap_test;

namespace {

// The expected shares follow float arithmetic, cut off towards zero: 50 % of 999 is 499.5 and
// gives 499, and 0.53f lies a little below 0.53, so 53 % of 100 gives 52. As a float 123456789
// becomes 123456792, so a full share has to be held at the whole. A negative whole gives 0.
TEST(MarketRules, SharesInSinglePrecisionNeverPassTheWhole) {
    struct Case {
        int percent, whole, share;
    };
    const Case cases[] = {
        {50, 999, 499}, {100, 123456789, 123456789}, {53, 100, 52}, {0, 5000, 0},
        {100, 0, 0},    {30, -5, 0},                 {100, 3000, 3000},
    };
    for (const Case& c : cases) EXPECT_EQ(market_rules::singleShare(c.percent, c.whole), c.share) << c.percent << " " << c.whole;
    EXPECT_EQ(market_rules::singlePercent(3000, 3000), 100);
    EXPECT_EQ(market_rules::singlePercent(1, 3), 33);
    // A whole of 0 has no percentage and must give 0 instead of a division by zero.
    EXPECT_EQ(market_rules::singlePercent(5, 0), 0);
}

// Nothing exchanged still costs 100, and one unit past a million starts the next hundred. The last
// amount is three times the largest int, so the sum of three full stocks needs 64 bits: 6443
// millions are started, which makes 644300.
TEST(MarketRules, FeeIsAHundredForEveryStartedMillion) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 100}, {1, 100}, {1000000, 100}, {1000001, 200}, {2000000, 200}, {6442450941LL, 644300}};
    for (const auto& c : cases) EXPECT_EQ(market_rules::exchangeFee(c.first), c.second) << c.first;
}

TEST(MarketRules, RatesGrowWithWholeServerDays) {
    const int open = 1700000000;
    struct Case {
        int now, days, food, copper;
    };
    // The last second before a full day still counts as day 0, and a clock before the opening date
    // gives 0 days, not a negative number. Over ten days the food rate goes from 150 to 450 and
    // the copper rate from 5 to 55.
    const Case cases[] = {
        {open, 0, 150, 5}, {open + 86399, 0, 150, 5}, {open + 10 * 86400, 10, 450, 55}, {open - 5, 0, 150, 5}};
    for (const Case& c : cases) {
        const int days = market_rules::serverDays(c.now, open);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(market_rules::foodRate(days), c.food);
        EXPECT_EQ(market_rules::copperRate(days), c.copper);
    }
    EXPECT_EQ(market_rules::bought(450, 3), 1350);
    // 450 times 100000000 is 45000000000, past the int range, so the result is held at the largest
    // int.
    EXPECT_EQ(market_rules::bought(450, 100000000), 2147483647);
}

// Gives every test the same player and clock, from which the expected numbers are worked out, and
// drives the screens by touches and typed text. A test that needs other gold or a guide step sets
// it before open().
class MarketTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        UserInfo* u = UserInfo::getInstance();
        // With no step pending the screens open without a guide overlay; the guide test sets its
        // own step.
        u->fresh_code.clear();
        u->food = 3000;
        u->iron = 999;
        u->wood = 0;
        u->silver = 1000;
        u->gold = 1000;
        u->server_open_date = 1700000000;
        // Ten whole days and five seconds after the opening, so food, iron and wood trade at 450
        // and copper at 55.
        g_serverTime_sec = u->server_open_date + 10 * 86400 + 5;
    }
    // Puts a new T into the main scene and runs one frame before the test touches it. The pointer
    // returned owns nothing: a test that still looks at the screen after it may have closed holds
    // a RefPtr to it.
    template <class T>
    T* open() {
        runMainScene();
        T* s = T::create();
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    // Touches the slider where it sets the percent, as a finger would.
    void slide(eng::ui::Slider* s, int percent) {
        eng::RefPtr<eng::ui::Slider> keep(s);  // a guide's slider goes with its overlay
        const eng::Size& cs = s->getContentSize();
        // Aims at the middle of the percent's step, so that rounding cannot tip it into a
        // neighbour: 50 is touched at 50.5 % of the width. For 100 that point would lie past the
        // right end, so the edge itself is touched.
        const eng::Vec2 at = s->convertToWorldSpace(eng::Vec2(percent == 100 ? cs.width : (percent + 0.5f) / 100.f * cs.width, cs.height / 2));
        driver.touchDown(at);
        driver.touchUp(at);
        driver.frame();
        // The slider must keep the touched percent even where its box falls back to 0. A failed
        // ASSERT leaves only this helper, and the test runs on.
        ASSERT_EQ(s->getPercent(), percent);
    }
    // Searches depth first and returns the first slider found, or nullptr. It reaches the slider
    // inside a guide's overlay, which the tests have no member for.
    static eng::ui::Slider* sliderIn(eng::Node* n) {
        if (auto* s = dynamic_cast<eng::ui::Slider*>(n)) return s;
        for (eng::Node* c : n->getChildren())
            if (eng::ui::Slider* s = sliderIn(c)) return s;
        return nullptr;
    }
    void type(eng::ui::EditBox* box, const std::string& text) { ASSERT_TRUE(driver.typeInto(box, text)); }
};

TEST_F(MarketTest, BuyingShowsTheDaysRatesAndSharesTheRemainingGold) {
    ResBuy* s = open<ResBuy>();
    EXPECT_EQ(s->rows[0].rateText->getString(), "450");
    EXPECT_EQ(s->rows[1].rateText->getString(), "450");
    EXPECT_EQ(s->rows[2].rateText->getString(), "450");
    EXPECT_EQ(s->rows[3].rateText->getString(), "55");
    // 400 on food, then the iron slider at 50 % of the 600 left.
    type(s->rows[0].goldBox, "400");
    EXPECT_EQ(s->rows[0].slider->getPercent(), 40);
    // A moved slider shares out the gold left by the other rows, so 50 % of 600 is 300, which buys
    // 135000 at 450. A typed amount sets the slider against all the gold instead: 400 of 1000
    // shows 40, and 600 shows 60 below.
    slide(s->rows[1].slider, 50);
    EXPECT_EQ(s->rows[1].goldBox->getText(), "300");
    EXPECT_EQ(s->rows[1].resultText->getString(), "135000");
    EXPECT_EQ(s->spendText->getString(), "700");
    // Typing more than the gold not given to the others is capped.
    type(s->rows[1].goldBox, "900");
    EXPECT_EQ(s->rows[1].goldBox->getText(), "600");
    EXPECT_EQ(s->rows[1].slider->getPercent(), 60);
    // Food and iron have used up 400 and 600 of the 1000, so copper is capped at 0.
    type(s->rows[3].goldBox, "3");
    EXPECT_EQ(s->rows[3].goldBox->getText(), "0");
    EXPECT_EQ(s->spendText->getString(), "1000");
}

TEST_F(MarketTest, BuyingWithoutGoldPutsEverythingBackToZero) {
    UserInfo::getInstance()->gold = 0;
    ResBuy* s = open<ResBuy>();
    type(s->rows[2].goldBox, "50");
    // The typed 50 cannot be paid, and no row may be left with an amount or a moved slider.
    for (const ResBuy::Row& r : s->rows) {
        EXPECT_EQ(r.goldBox->getText(), "0");
        EXPECT_EQ(r.slider->getPercent(), 0);
    }
    // Here the slider itself stays at 80, as slide() checks; only the box shows that there is
    // nothing to spend.
    slide(s->rows[0].slider, 80);
    EXPECT_EQ(s->rows[0].goldBox->getText(), "0");
}

TEST_F(MarketTest, BuyingNothingIsRefusedAndABuyAppliesTheGoodsAndCloses) {
    connect();
    answer("game_user.buy_res", nullptr);
    ResBuy* s = open<ResBuy>();
    // A successful buy takes the screen off the stage; this reference keeps s valid for the last
    // check.
    eng::RefPtr<ResBuy> keep(s);
    ASSERT_TRUE(driver.tapWidget(s->buyButton));
    EXPECT_EQ(popupText(), g_getText("number_err"));
    // Lets the pop-up go before the button is tapped again, and gives a request sent by mistake
    // time to turn up.
    driver.advance(3.0);
    EXPECT_TRUE(requests("game_user.buy_res").empty());
    UserInfo* u = UserInfo::getInstance();
    // Set after the screen has opened: the copper bought must be added to the cache as it stands
    // when the reply arrives.
    u->copper = 10;
    type(s->rows[0].goldBox, "2");
    type(s->rows[3].goldBox, "3");
    ASSERT_TRUE(driver.tapWidget(s->buyButton));
    ASSERT_TRUE(roundTrip("game_user.buy_res"));
    sfs::SFSObjectPtr sent = requests("game_user.buy_res")[0];
    // The request names the gold spent on each good, not the amount of goods, and 0 for the rows
    // left alone.
    EXPECT_EQ(sent->getInt("food"), 2);
    EXPECT_EQ(sent->getInt("iron"), 0);
    EXPECT_EQ(sent->getInt("wood"), 0);
    EXPECT_EQ(sent->getInt("copper"), 3);
    // 2 gold at 450 bring 900 food and 3 gold at 55 bring 165 copper, which takes 5 gold from the
    // 1000.
    EXPECT_EQ(u->food, 3000 + 900);
    EXPECT_EQ(u->iron, 999);
    EXPECT_EQ(u->copper, 10 + 165);
    EXPECT_EQ(u->gold, 995);
    EXPECT_EQ(popupText(), g_getText("buy_res_succ"));
    driver.advance(1.0);
    EXPECT_FALSE(onStage(s));
}

TEST_F(MarketTest, AnErrorReplyToABuyKeepsTheScreenAndTheAmounts) {
    connect();
    // A "message" in the reply makes it an error, and its text is shown as it is.
    answer("game_user.buy_res", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no gold"); });
    ResBuy* s = open<ResBuy>();
    type(s->rows[1].goldBox, "7");
    ASSERT_TRUE(driver.tapWidget(s->buyButton));
    ASSERT_TRUE(roundTrip("game_user.buy_res"));
    EXPECT_EQ(popupText(), "no gold");
    // The 7 gold are not taken, and the typed amount stays in its box for another try.
    EXPECT_EQ(UserInfo::getInstance()->gold, 1000);
    EXPECT_EQ(s->rows[1].goldBox->getText(), "7");
    EXPECT_TRUE(onStage(s));
}

TEST_F(MarketTest, ExchangeSourcesFollowTheStockAndResetTheTargets) {
    ExchangeRes* s = open<ExchangeRes>();
    EXPECT_EQ(s->rows[0].stockText->getString(), "3000");
    EXPECT_EQ(s->rows[1].stockText->getString(), "999");
    slide(s->rows[1].sourceSlider, 50);
    EXPECT_EQ(s->rows[1].sourceBox->getText(), "499");
    // A stock of 0 gives 0 wherever its slider stands.
    slide(s->rows[2].sourceSlider, 80);
    EXPECT_EQ(s->rows[2].sourceBox->getText(), "0");
    // The total is 499, within the first million, so the fee is the lowest one.
    EXPECT_EQ(s->silverText->getString(), "100");
    slide(s->rows[0].targetSlider, 50);
    // Half of 499 is 249.5, cut to 249, which leaves room for 250 in the other rows.
    EXPECT_EQ(s->rows[0].targetBox->getText(), "249");
    EXPECT_EQ(s->rows[1].roomText->getString(), "250");
    // Moving a source resets every target.
    slide(s->rows[0].sourceSlider, 10);
    // 10 % of 3000 food is 300, and with the 499 iron that makes 799, all of it unassigned again.
    EXPECT_EQ(s->total, 799);
    for (const ExchangeRes::Row& r : s->rows) {
        EXPECT_EQ(r.targetBox->getText(), "0");
        EXPECT_EQ(r.roomText->getString(), "799");
    }
}

TEST_F(MarketTest, ExchangeKnobsStayClearOfTheAmountsAndTheBoxes) {
    ExchangeRes* s = open<ExchangeRes>();
    // The knob's rectangle in world coordinates, built from the size of its picture around the
    // ball's centre, so that it can be compared with g_worldBox().
    auto knob = [](eng::ui::Slider* slider) {
        const eng::Size z = slider->getBallNormalPicture().size;
        const eng::Vec2 c = slider->convertToWorldSpace(slider->getBallPosition());
        return eng::Rect(c.x - z.width / 2, c.y - z.height / 2, z.width, z.height);
    };
    for (ExchangeRes::Row& r : s->rows) {
        // Seven digits, the widest amount a player holds.
        for (auto [text, slider, box] : {std::tuple{r.stockText, r.sourceSlider, r.sourceBox},
                                         std::tuple{r.roomText, r.targetSlider, r.targetBox}}) {
            SCOPED_TRACE(slider->getName());
            text->setString("9999999");
            // At its two ends the knob comes nearest to the text and the box, so the positions
            // between need no check.
            for (int percent : {0, 100}) {
                slider->setPercent(percent);
                EXPECT_FALSE(knob(slider).intersectsRect(g_worldBox(text))) << percent;
                EXPECT_FALSE(knob(slider).intersectsRect(g_worldBox(box))) << percent;
            }
        }
    }
}

TEST_F(MarketTest, BuyingKnobsStayClearOfTheGoldBoxesAndInsideTheFrame) {
    ResBuy* s = open<ResBuy>();
    const eng::Rect frame = g_worldBox(s->frame);
    for (const ResBuy::Row& r : s->rows) {
        SCOPED_TRACE(r.slider->getName());
        for (int percent : {0, 100}) {
            SCOPED_TRACE(percent);
            r.slider->setPercent(percent);
            const eng::Size z = r.slider->getBallNormalPicture().size;
            const eng::Vec2 c = r.slider->convertToWorldSpace(r.slider->getBallPosition());
            const eng::Rect knob(c.x - z.width / 2, c.y - z.height / 2, z.width, z.height);
            EXPECT_FALSE(knob.intersectsRect(g_worldBox(r.goldBox)));
            // At 100 % half the knob reaches past the ball's centre, so the frame's right edge is
            // checked as well as the box.
            EXPECT_LE(knob.getMaxX(), frame.getMaxX());
        }
    }
}

TEST_F(MarketTest, ExchangeEditsAreCappedAtStockAndRoom) {
    ExchangeRes* s = open<ExchangeRes>();
    type(s->rows[0].sourceBox, "5000");
    EXPECT_EQ(s->rows[0].sourceBox->getText(), "3000");
    EXPECT_EQ(s->rows[0].sourceSlider->getPercent(), 100);
    type(s->rows[2].sourceBox, "40");
    EXPECT_EQ(s->rows[2].sourceSlider->getPercent(), 0);
    EXPECT_EQ(s->rows[2].sourceBox->getText(), "40");  // left as typed: no stock to cap at
    // Takes the 40 out again, so that the total for the targets is the 3000 food alone.
    type(s->rows[2].sourceBox, "0");
    // A target is capped by the total to hand out, not by the stock of its own good: iron may take
    // 3000 although the player holds 999.
    type(s->rows[1].targetBox, "5000");
    EXPECT_EQ(s->rows[1].targetBox->getText(), "3000");
    EXPECT_EQ(s->rows[1].targetSlider->getPercent(), 100);
    EXPECT_EQ(s->rows[0].roomText->getString(), "0");
    // Iron has taken the whole total, so any amount for food falls back to 0.
    type(s->rows[0].targetBox, "10");
    EXPECT_EQ(s->rows[0].targetBox->getText(), "0");
    EXPECT_EQ(s->silverText->getString(), "100");
}

TEST_F(MarketTest, ExchangeSendsOnlyAFullyAssignedTotalWithinStock) {
    connect();
    answer("game_user.change_res", nullptr);
    UserInfo* u = UserInfo::getInstance();
    ExchangeRes* s = open<ExchangeRes>();
    // Nothing set yet: not even a pop-up.
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    EXPECT_EQ(popup(), nullptr);
    type(s->rows[0].sourceBox, "1000");
    type(s->rows[1].targetBox, "600");
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    // The pop-up names what is still to be assigned: 1000 less 600.
    EXPECT_EQ(popupText(), g_formatString(g_getText("exchange_res_err"), {400}));
    driver.advance(3.0);
    // A source typed above its stock of 0 is no exchange either.
    type(s->rows[0].targetBox, "400");
    type(s->rows[2].sourceBox, "50");
    type(s->rows[2].targetBox, "50");
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    // Nothing is left to assign, so the pop-up names 0, yet the exchange is still refused because
    // of the wood source.
    EXPECT_EQ(popupText(), g_formatString(g_getText("exchange_res_err"), {0}));
    driver.advance(3.0);
    EXPECT_TRUE(requests("game_user.change_res").empty());
    // Clearing the wood row is enough to make the exchange valid. Typing this source leaves the
    // food and iron targets as they were, unlike moving a source slider, and the request below
    // still carries 400 and 600.
    type(s->rows[2].sourceBox, "0");
    type(s->rows[2].targetBox, "0");
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    ASSERT_TRUE(roundTrip("game_user.change_res"));
    sfs::SFSObjectPtr sent = requests("game_user.change_res")[0];
    const std::pair<const char*, int> keys[] = {{"food_src", 1000}, {"iron_src", 0}, {"wood_src", 0},
                                                {"food_tar", 400},  {"iron_tar", 600}, {"wood_tar", 0}};
    for (const auto& k : keys) EXPECT_EQ(sent->getInt(k.first), k.second) << k.first;
    // Food gives 1000 and gets 400 back, iron gains 600, and the fee of 100 comes off the silver.
    EXPECT_EQ(u->food, 2400);
    EXPECT_EQ(u->iron, 1599);
    EXPECT_EQ(u->silver, 900);
    EXPECT_EQ(popupText(), g_getText("exchange_res_succ"));
    // Reset, and the stock texts keep the opening amounts.
    EXPECT_EQ(s->fee, 0);
    EXPECT_EQ(s->rows[0].sourceBox->getText(), "0");
    EXPECT_EQ(s->rows[0].roomText->getString(), "0");
    EXPECT_EQ(s->rows[0].stockText->getString(), "3000");
}

TEST_F(MarketTest, ExchangeBoxesTakeDigitsOnlyAndATargetBelowZeroReadsAsZero) {
    connect();
    answer("game_user.change_res", nullptr);
    ExchangeRes* s = open<ExchangeRes>();
    // The minus sign is dropped on entry, so a negative amount cannot be typed.
    type(s->rows[0].sourceBox, "-1000");
    EXPECT_EQ(s->rows[0].sourceBox->getText(), "1000");
    // Targets of 1400 and -400 (set by code) add up to the total, but -400 is none: 400 too many.
    type(s->rows[1].targetBox, "1000");
    // setText() goes past the edit handling that would cap or filter these values. The button must
    // therefore judge the texts as they stand when tapped: -400 counts as 0, and 1000 less 1400
    // leaves -400 in the pop-up.
    s->rows[1].targetBox->setText("1400");
    s->rows[2].targetBox->setText("-400");
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    EXPECT_EQ(popupText(), g_formatString(g_getText("exchange_res_err"), {-400}));
    driver.advance(3.0);
    EXPECT_TRUE(requests("game_user.change_res").empty());
    // The total assigned whole goes.
    s->rows[1].targetBox->setText("1000");
    s->rows[2].targetBox->setText("0");
    s->rows[0].targetBox->setText("0");
    ASSERT_TRUE(driver.tapWidget(s->exchangeButton));
    ASSERT_TRUE(roundTrip("game_user.change_res"));
    EXPECT_EQ(requests("game_user.change_res")[0]->getInt("iron_tar"), 1000);
}

TEST_F(MarketTest, ExchangeGuideLeadsThroughOneExchangeToTheClose) {
    connect();
    // Has to be set before open(), because the first overlay is already expected when the screen
    // has opened.
    UserInfo::getInstance()->fresh_code = "ZYDH";
    // slide() works out its touch from the slider's width, so the pictures of the guide's slider
    // need a size.
    for (const char* p : {"clip_slider_hand", "clip_slider1", "gundongtiao", "gundongtiao2", "gundongtiao3"})
        picture(std::string("new/public/") + p + ".png", 200, 30);
    answer("game_user.change_res", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "CKYJ"); });
    ExchangeRes* s = open<ExchangeRes>();
    eng::RefPtr<ExchangeRes> keep(s);
    // Returns the overlay under the given parent, or nullptr when there is none. It is asked again
    // after each step, since a finished step's overlay gives way to the next one.
    auto guideOn = [&](eng::Node* parent) {
        return dynamic_cast<ClippingGuide*>(parent->getChildByTag(ExchangeRes::kGuideTag));
    };
    ClippingGuide* g = guideOn(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, ExchangeRes::kStepSource);
    // The real slider is hidden while the guide's own is up, and comes back once the step is done.
    EXPECT_FALSE(s->rows[0].sourceSlider->isVisible());
    // The guide's slider drives the food source.
    slide(sliderIn(g), 50);
    EXPECT_EQ(s->rows[0].sourceBox->getText(), "1500");
    EXPECT_TRUE(s->rows[0].sourceSlider->isVisible());
    g = guideOn(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, ExchangeRes::kStepTarget);
    EXPECT_FALSE(s->rows[1].targetSlider->isVisible());
    // The whole 1500 goes to iron, since an exchange with a remainder would be refused at the next
    // step.
    slide(sliderIn(g), 100);
    EXPECT_EQ(s->rows[1].targetBox->getText(), "1500");
    g = guideOn(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, ExchangeRes::kStepExchange);
    driver.tapAt(g->guidePoint);
    ASSERT_TRUE(roundTrip("game_user.change_res"));
    // The guide's step has a reply of its own besides the exchange's, so the test waits until the
    // new code is in the cache.
    ASSERT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code == "CKYJ"; }));
    // The request carries the step just finished; the next one comes only from the reply.
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "ZYDH");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "CKYJ");
    driver.advance(3.0);  // the success pop-up closes itself
    for (int step : {ExchangeRes::kStepGirl1, ExchangeRes::kStepGirl2, ExchangeRes::kStepGirl3}) {
        SCOPED_TRACE(step);
        // These three steps hang on the scene and not on the screen, and a tap on each one's guide
        // point brings up the next.
        g = guideOn(scene());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->step, step);
        driver.tapAt(g->guidePoint);
        driver.frame();
    }
    EXPECT_EQ(guideOn(scene()), nullptr);
    // For the last step the guide is back on the screen, and the tap on its point must close it.
    g = guideOn(s);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, ExchangeRes::kStepClose);
    driver.tapAt(g->guidePoint);
    driver.advance(1.0);
    EXPECT_FALSE(onStage(s));
}

}  // namespace
