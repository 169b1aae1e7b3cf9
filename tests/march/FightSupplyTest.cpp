// The food supply dialog and the food transfer over it, driven through their sliders, boxes and
// buttons against the loopback game server, and the guide step "BDBG" through them to the inner city.
#include "tests/march/SupplyTestSupport.h"

#include <climits>

#include "city/InnerCity2.h"
#include "city/TransferFood.h"
#include "march/FightSupply.h"
#include "ui/ClippingGuide.h"

namespace {

using namespace supply_test;

class FightSupplyTest : public SupplyTest {
protected:
    FightSupply* openSupply(int balance) {
        UserInfo::getInstance()->supply = balance;
        FightSupply* d = FightSupply::create();
        mainMenu()->addChild(d, 1000);
        driver.frame();
        return d;
    }
    static std::string box(const FightSupply* d, size_t i) { return d->rows[i].box->getText(); }
    static std::string fights(const FightSupply* d, size_t i) { return d->rows[i].fights->getString(); }
    std::string trans(const FightSupply* d) const { return d->transLabel->getString(); }
    ClippingGuide* guideOn(eng::Node* parent) const {
        return dynamic_cast<ClippingGuide*>(parent->getChildByTag(FightSupply::kGuideTag));
    }
};

TEST_F(FightSupplyTest, RowsShowTheWaitingHeroesAndTheirFood) {
    hero(1, 1, 600, 200);  // load space 1200, room 1000
    hero(2, 1, 0, 0);      // no soldiers
    hero(3, 1, 50, 50, 20001);
    FightSupply* d = openSupply(5000);
    ASSERT_EQ(d->rows.size(), 2u);
    EXPECT_EQ(d->balanceLabel->getString(), "5000");
    eng::ui::Widget* row = d->rows[0].row;
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtName"))->getString(), "H1");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtNum"))->getString(), "600");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtNow"))->getString(), "/1200");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(d->rows[1].row, "txtNow"))->getString(), "/-1");
    EXPECT_EQ(box(d, 0), "200");
    EXPECT_EQ(fights(d, 0), "0");  // 200 food at 600 a fight
    EXPECT_EQ(d->rows[1].slider->getTag(), 2);

    // Nobody waits: the template is hidden and the buttons do nothing.
    DataCacheManager::getInstance()->heroList.clear();
    FightSupply* empty = openSupply(100);
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_FALSE(empty->heroList->getItem(0)->isVisible());
    ASSERT_TRUE(driver.tap(empty->allButton));
    ASSERT_TRUE(driver.tap(empty->sureButton));
    EXPECT_EQ(trans(empty), "0");
    EXPECT_EQ(popupText(), "");
}

TEST_F(FightSupplyTest, SlidersAndBoxesStayWithinRoomAndBalance) {
    hero(1, 1, 600, 200);  // room 1000
    hero(2, 2, 1, 0);      // room 3
    hero(3, 1, 0, 0);      // no soldiers
    FightSupply* d = openSupply(600);

    slide(d->rows[0].slider, 50);
    EXPECT_EQ(box(d, 0), "700");
    EXPECT_EQ(trans(d), "500");
    EXPECT_EQ(fights(d, 0), "1");

    // The balance runs out: the second row gets what the first leaves.
    slide(d->rows[0].slider, 55);
    EXPECT_EQ(box(d, 0), "750");
    slide(d->rows[1].slider, 100);
    EXPECT_EQ(box(d, 1), "3");
    EXPECT_EQ(trans(d), "553");
    slide(d->rows[0].slider, 100);
    EXPECT_EQ(box(d, 0), "797");  // 600 - 3
    EXPECT_EQ(trans(d), "600");

    // Back to 0 %: the box returns to the current food and the total follows.
    slide(d->rows[0].slider, 0);
    EXPECT_EQ(box(d, 0), "200");
    EXPECT_EQ(trans(d), "3");

    // No soldiers: the slider snaps back.
    touchSlider(d->rows[2].slider, 40);
    EXPECT_EQ(d->rows[2].slider->getPercent(), 0);
    EXPECT_EQ(box(d, 2), "0");

    // Typed numbers keep their clamped value; only the slider follows.
    const struct {
        const char* what;
        size_t row;
        std::string typed;
        std::string shown;
        int percent;
    } typed[] = {
        {"555 more stays 555", 0, "755", "755", 55},
        {"room 3, one more", 1, "1", "1", 33},
        {"above the load space", 1, "99", "3", 100},
        {"below the current food", 0, "5", "200", 0},
        {"not a number", 0, "abc", "200", 0},
        {"no soldiers", 2, "50", "0", 0},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(driver.typeInto(d->rows[c.row].box, c.typed));
        EXPECT_EQ(box(d, c.row), c.shown);
        EXPECT_EQ(d->rows[c.row].slider->getPercent(), c.percent);
    }
}

// Food at the start of the int range on one hero: the others' total stops at the end of the range.
TEST_F(FightSupplyTest, FoodAtTheEdgeOfTheRangeKeepsTheTotalsInRange) {
    hero(1, 1, 600, INT_MIN);
    hero(2, 1, 600, 200);  // room 1000
    FightSupply* d = openSupply(600);
    slide(d->rows[1].slider, 50);
    EXPECT_EQ(box(d, 1), "200");  // the first row already counts past the balance
    EXPECT_EQ(trans(d), "2147483647");
}

TEST_F(FightSupplyTest, FillAllThenSureSendsTheAdditionsAndTheCacheFollows) {
    HeroPtr a = hero(1, 1, 40, 0), b = hero(2, 1, 40, 0), full = hero(3, 1, 10, 20), none = hero(4, 1, 0, 0);
    FightSupply* d = openSupply(100);
    eng::RefPtr<eng::Node> keep(d);

    // Nothing planned yet.
    ASSERT_TRUE(driver.tap(d->sureButton));
    EXPECT_EQ(popupText(), g_getText("supply_err"));
    dropPopup();
    driver.advance(0.5);
    EXPECT_TRUE(requests("city.supply").empty());

    ASSERT_TRUE(driver.tap(d->allButton));
    EXPECT_EQ(box(d, 0), "80");
    EXPECT_EQ(d->rows[0].slider->getPercent(), 100);
    EXPECT_EQ(box(d, 1), "20");
    EXPECT_EQ(d->rows[1].slider->getPercent(), 25);
    EXPECT_EQ(box(d, 2), "20");
    EXPECT_EQ(trans(d), "100");

    const struct {
        const char* what;
        std::function<void(sfs::SFSObjectPtr&)> reply;
        bool applied;
    } replies[] = {
        {"refused", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no road"); }, false},
        {"done", nullptr, true},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.what);
        answer("city.supply", r.reply);
        const size_t before = requests("city.supply").size();
        ASSERT_TRUE(driver.tap(d->sureButton));
        ASSERT_TRUE(roundTrip("city.supply", before + 1));
        auto moves = requests("city.supply").back()->getSFSArray("supply_array");
        ASSERT_EQ(moves->size(), 2u);
        EXPECT_EQ(moves->getSFSObject(0)->getInt("cSwordman_id"), 1);
        EXPECT_EQ(moves->getSFSObject(0)->getInt("food"), 80);
        EXPECT_EQ(moves->getSFSObject(1)->getInt("cSwordman_id"), 2);
        EXPECT_EQ(moves->getSFSObject(1)->getInt("food"), 20);
        EXPECT_EQ(UserInfo::getInstance()->supply, r.applied ? 0 : 100);
        EXPECT_EQ(a->food, r.applied ? 80 : 0);
        EXPECT_EQ(b->food, r.applied ? 20 : 0);
        EXPECT_EQ(full->food, 20);
        EXPECT_EQ(none->food, 0);
        EXPECT_EQ(popupText(), r.applied ? g_getText("supply_succ") : "no road");
        dropPopup();
    }
    driver.advance(1);
    EXPECT_FALSE(onStage(d));  // outside the guide a supply closes the dialog
}

TEST_F(FightSupplyTest, TransferRaisesTheBalanceTheSupplyShows) {
    hero(1, 1, 40, 0);
    UserInfo::getInstance()->food = 1000;
    UserInfo::getInstance()->silver = 500;
    FightSupply* d = openSupply(5);
    ASSERT_TRUE(driver.tap(d->transButton));
    TransferFood* t = nullptr;
    for (eng::Node* n : d->getChildren())
        if (auto* f = dynamic_cast<TransferFood*>(n)) t = f;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isNested);
    EXPECT_EQ(t->getLocalZOrder(), 10000);
    EXPECT_EQ(t->foodLabel->getString(), "1000");
    EXPECT_EQ(t->supplyLabel->getString(), "5");
    driver.advance(0.5);

    slide(t->slider, 25);
    EXPECT_EQ(t->amountBox->getText(), "250");
    // More than the food is refused, as is nothing at all.
    for (const char* amount : {"0", "-20"}) {
        t->amountBox->setText(amount);
        ASSERT_TRUE(driver.tap(t->transferButton));
        EXPECT_EQ(popupText(), g_getText("number_err"));
        dropPopup();
    }
    ASSERT_TRUE(driver.typeInto(t->amountBox, "5000"));
    EXPECT_EQ(t->amountBox->getText(), "1000");
    EXPECT_EQ(t->slider->getPercent(), 100);
    ASSERT_TRUE(driver.typeInto(t->amountBox, "500"));
    EXPECT_EQ(t->slider->getPercent(), 50);
    driver.advance(0.5);
    EXPECT_TRUE(requests("game_user.transfer_food").empty());

    answer("game_user.transfer_food", nullptr);
    eng::RefPtr<eng::Node> keep(t);
    ASSERT_TRUE(driver.tap(t->transferButton));
    ASSERT_TRUE(roundTrip("game_user.transfer_food"));
    EXPECT_EQ(requests("game_user.transfer_food")[0]->getInt("food"), 500);
    EXPECT_EQ(UserInfo::getInstance()->supply, 505);
    EXPECT_EQ(UserInfo::getInstance()->food, 500);
    EXPECT_EQ(UserInfo::getInstance()->silver, 400);
    EXPECT_EQ(popupText(), g_formatString(g_getText("transfer_food_succ"), {500}));
    EXPECT_EQ(d->balanceLabel->getString(), "505");
    driver.advance(1);
    EXPECT_FALSE(onStage(t));
}

TEST_F(FightSupplyTest, GuideLeadsThroughTransferFillSureAndOnToTheInnerCity) {
    UserInfo::getInstance()->fresh_code = "BDBG";
    for (const char* key : {"guide_to_bdbg3", "guide_to_bdbg4", "guide_to_bdbg5", "guide_to_zydh"})
        EXPECT_NE(g_getText(key), key);
    HeroPtr a = hero(1, 1, 40, 0);

    // A balance of 9 or less points at the transfer.
    FightSupply* d = openSupply(9);
    ClippingGuide* g = guideOn(d);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 1003);
    EXPECT_EQ(g->getLocalZOrder(), 500);
    d->clipCallBack(stepButton(1003), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(guideOn(d), nullptr);
    TransferFood* t = nullptr;
    for (eng::Node* n : d->getChildren())
        if (auto* f = dynamic_cast<TransferFood*>(n)) t = f;
    ASSERT_NE(t, nullptr);

    // The balance comes back through the transfer and the guide points at "fill all".
    UserInfo::getInstance()->supply = 300;
    d->refreshBalance();
    EXPECT_EQ(d->balanceLabel->getString(), "300");
    ASSERT_NE(guideOn(d), nullptr);
    EXPECT_EQ(guideOn(d)->step, 1002);
    t->removeFromParent();
    d->clipCallBack(stepButton(1002), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(box(d, 0), "80");
    ASSERT_NE(guideOn(d), nullptr);
    EXPECT_EQ(guideOn(d)->step, 1004);

    // Sure: the supply keeps the dialog open and reports the step on the next frame.
    answer("city.supply", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "ZYDH"); });
    d->clipCallBack(stepButton(1004), eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("city.supply"));
    EXPECT_EQ(a->food, 80);
    driver.frame();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "BDBG");
    EXPECT_TRUE(onStage(d));
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "ZYDH");
    g = guideOn(scene());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, 1006);
    EXPECT_TRUE(g->girlMode);

    // Without city 20020 in the cache the last step stays here.
    CityPtr guideCity = DataCacheManager::getInstance()->cityMap[20020];
    DataCacheManager::getInstance()->cityMap.erase(20020);
    d->clipCallBack(stepButton(1006), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_EQ(guideOn(scene()), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(kCity));
    EXPECT_EQ(scene()->getChildByTag(kInnerCityTag), nullptr);
    DataCacheManager::getInstance()->cityMap[20020] = guideCity;
    d->clipCallBack(stepButton(1006), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    driver.frame();
    EXPECT_TRUE(g_currentSelectedCity.is(20020));
    EXPECT_NE(scene()->getChildByTag(kInnerCityTag), nullptr);
}

TEST_F(FightSupplyTest, AGuideSupplyLeavesTheDialogOnTheNewBalance) {
    UserInfo::getInstance()->fresh_code = "BDBG";
    HeroPtr a = hero(1, 1, 40, 0);
    HeroPtr b = hero(2, 1, 1000, 0);
    FightSupply* d = openSupply(300);
    ASSERT_NE(guideOn(d), nullptr);
    guideOn(d)->removeFromParent();  // the player fills by hand here
    slide(d->rows[0].slider, 100);
    ASSERT_EQ(box(d, 0), "80");
    answer("city.supply", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "XXXX"); });
    d->clipCallBack(stepButton(1004), eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("city.supply"));
    EXPECT_TRUE(onStage(d));
    EXPECT_EQ(UserInfo::getInstance()->supply, 220);
    EXPECT_EQ(d->balanceLabel->getString(), "220");
    EXPECT_EQ(d->transLabel->getString(), "0");
    for (const auto& r : d->rows) EXPECT_EQ(r.slider->getPercent(), 0);
    // The next supply is cut to what the balance now holds.
    driver.advance(3.0);  // the pop-up goes
    // The guide's step report went out after the supply reply; its overlay holds the taps until
    // the answer is in, and the virtual clock does not wait for the socket.
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    slide(d->rows[1].slider, 100);
    EXPECT_EQ(box(d, 1), "220");
    EXPECT_EQ(d->transLabel->getString(), "220");
}

TEST_F(FightSupplyTest, GuideWithNothingToPointAtReportsAtOnce) {
    UserInfo::getInstance()->fresh_code = "BDBG";
    HeroPtr a = hero(1, 1, 40, 80);  // full
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "XXXX"); });
    FightSupply* d = openSupply(100);
    EXPECT_EQ(guideOn(d), nullptr);
    driver.frame();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "XXXX");
    EXPECT_EQ(guideOn(scene()), nullptr);
}

}  // namespace
