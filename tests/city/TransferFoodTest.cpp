// The food transfer opened from the market: single-precision shares, the slider's guide hook, and
// the step "BDBG" from the guide's own slider to the transfer. The food supply dialog's side is
// driven in tests/march/FightSupplyTest.cpp.
#include "tests/worldmap/WorldMapTestSupport.h"

#include <climits>

#include "city/TransferFood.h"
#include "ui/ClippingGuide.h"

using namespace worldmap_test;

namespace {

// Works on a player with small, fixed amounts and feeds slider changes straight to the screen's
// handler, without touches. Food and the guide step are set before open(); the guide overlay is
// looked up again whenever its step is read.
class TransferFoodTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        UserInfo* u = UserInfo::getInstance();
        u->fresh_code.clear();
        u->food = 100;
        u->silver = 500;
        u->supply = 7;
        for (const char* p : {"clip_slider_hand", "clip_slider1", "gundongtiao", "gundongtiao2", "gundongtiao3"})
            picture(std::string("new/public/") + p + ".png", 200, 30);
    }
    TransferFood* open() {
        runMainScene();
        TransferFood* s = TransferFood::create();
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    // The slider is passed apart from the screen, so a test can report a change from a slider
    // other than the screen's own.
    void slide(TransferFood* t, eng::ui::Slider* s, int percent) {
        s->setPercent(percent);
        t->sliderPercentChanged(s, eng::ui::SLIDER_PERCENTCHANGED);
    }
    // Gives nullptr when the screen has no guide overlay.
    ClippingGuide* guide(TransferFood* t) const {
        return dynamic_cast<ClippingGuide*>(t->getChildByTag(TransferFood::kGuideTag));
    }
};

TEST_F(TransferFoodTest, SharesAreTakenInSinglePrecision) {
    struct Case {
        int food, percent;
        const char* amount;
    };
    // 0.53f and 0.59f lie just below their decimal values, so 100 food gives 52 and 58, where
    // whole-number arithmetic would give 53 and 59. A full share of 123456789 must not exceed it,
    // although the nearest float is 123456792.
    const Case cases[] = {{100, 53, "52"}, {100, 59, "58"}, {1000, 50, "500"}, {1000, 33, "330"},
                          {123456789, 100, "123456789"}, {0, 70, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        UserInfo::getInstance()->food = c.food;
        TransferFood* t = open();
        slide(t, t->slider, c.percent);
        EXPECT_EQ(t->amountBox->getText(), c.amount);
    }
}

TEST_F(TransferFoodTest, TheGuideLeadsFromItsSliderToTheTransfer) {
    connect();
    answer("game_user.transfer_food", nullptr);
    UserInfo::getInstance()->fresh_code = "BDBG";
    UserInfo::getInstance()->food = 1000;
    TransferFood* t = open();
    eng::RefPtr<TransferFood> keep(t);
    ASSERT_NE(guide(t), nullptr);
    EXPECT_EQ(guide(t)->step, TransferFood::kGuideSliderStep);
    EXPECT_FALSE(t->slider->isVisible());
    // Up to 10 % only the box follows.
    eng::ui::Slider* own = t->slider;
    // Starts from 0, so that the 40 seen later can only have come from the guide's slider.
    own->setPercent(0);
    auto* guideSlider = eng::ui::Slider::create();
    // This slider is never added to a parent, so the reference keeps it alive.
    eng::RefPtr<eng::ui::Slider> keepSlider(guideSlider);
    slide(t, guideSlider, 10);
    EXPECT_EQ(t->amountBox->getText(), "100");
    EXPECT_FALSE(t->slider->isVisible());
    EXPECT_EQ(guide(t)->step, TransferFood::kGuideSliderStep);
    // Past 10 % the step is done: the screen's own slider returns with the guide's percent, and
    // the guide moves on to the transfer.
    slide(t, guideSlider, 40);
    EXPECT_EQ(t->amountBox->getText(), "400");
    EXPECT_TRUE(t->slider->isVisible());
    EXPECT_EQ(t->slider->getPercent(), 40);
    ASSERT_NE(guide(t), nullptr);
    EXPECT_EQ(guide(t)->step, TransferFood::kGuideTransferStep);
    driver.tapAt(guide(t)->guidePoint);
    ASSERT_TRUE(roundTrip("game_user.transfer_food"));
    EXPECT_EQ(requests("game_user.transfer_food")[0]->getInt("food"), 400);
    // The 400 food go on top of the supply of 7, and the transfer costs 100 silver.
    EXPECT_EQ(UserInfo::getInstance()->supply, 407);
    EXPECT_EQ(UserInfo::getInstance()->food, 600);
    EXPECT_EQ(UserInfo::getInstance()->silver, 400);
    // The guide step is left to the food supply dialog.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    driver.advance(1.0);
    EXPECT_FALSE(onStage(t));
}

// A supply balance at the end of the int range stays there after a transfer.
TEST_F(TransferFoodTest, ASupplyAtTheEndOfTheRangeStaysThere) {
    connect();
    answer("game_user.transfer_food", nullptr);
    UserInfo::getInstance()->food = 1000;
    // Adding 400 to this balance would overflow an int, so it has to stay at the limit.
    UserInfo::getInstance()->supply = INT_MAX;
    TransferFood* t = open();
    eng::RefPtr<TransferFood> keep(t);
    slide(t, t->slider, 40);
    ASSERT_EQ(t->amountBox->getText(), "400");
    ASSERT_TRUE(driver.tapWidget(t->transferButton));
    ASSERT_TRUE(roundTrip("game_user.transfer_food"));
    EXPECT_EQ(UserInfo::getInstance()->supply, INT_MAX);
    // The food is still taken in full, though the supply cannot grow.
    EXPECT_EQ(UserInfo::getInstance()->food, 600);
}

}  // namespace
