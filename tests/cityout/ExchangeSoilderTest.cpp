// The soldier and food exchange between two heroes waiting in a city, driven through its strips,
// sliders and button against the loopback game server.
#include "tests/march/SupplyTestSupport.h"

#include <climits>

#include "battle/ExchangeSoilder.h"

namespace {

using namespace supply_test;

// Puts heroes in the cache, opens the dialog on a canned hero list and reads the plan back from
// the labels the player sees. The dialog's halves are indexed 0 for the upper and 1 for the lower.
class ExchangeSoilderTest : public SupplyTest {
protected:
    // A hero waiting in the city: troop limit = leadership x 20.
    HeroPtr hero(int id, int type, int soldiers, int limit, int food) {
        HeroPtr h = SupplyTest::hero(id, type, soldiers, food);
        // The division is whole, so limits should be multiples of 20: 400 gives a leadership of
        // 20, while 410 would give the same.
        h->leadership = limit / 20;
        return h;
    }
    // Each listed map becomes one object of whole numbers in the reply. With the default empty
    // list no hero gets new numbers, so the values given to hero() stand.
    ExchangeSoilder* openDialog(const VariantList& listed = {}) {
        answer("city.swordman_list", [listed](sfs::SFSObjectPtr& p) {
            auto arr = sfs::SFSArray::newInstance();
            for (const Variant& v : listed) {
                auto o = sfs::SFSObject::newInstance();
                for (const auto& kv : v.asMap()) o->putInt(kv.first, kv.second.asInt());
                arr->addSFSObject(o);
            }
            p->putSFSArray("swordman_array", arr);
        });
        const size_t before = requests("city.swordman_list").size();
        ExchangeSoilder* d = ExchangeSoilder::create();
        mainMenu()->addChild(d, 1000);
        // EXPECT is used because ASSERT macros cannot return from a function that yields a value;
        // a failed round trip still hands the dialog back.
        EXPECT_TRUE(roundTrip("city.swordman_list", before + 1));
        EXPECT_EQ(requests("city.swordman_list").back()->getInt("city_id"), kCity);
        return d;
    }
    // Hero buttons carry the hero's id as their tag. If no button matches, nothing is tapped and
    // the closing check fails, unless the half already shows that hero. A failed ASSERT leaves
    // only this helper, not the calling test.
    void pick(ExchangeSoilder* d, int half, int heroId) {
        for (eng::ui::Button* b : d->half[half].list->heroButtons)
            if (b->getTag() == heroId) ASSERT_TRUE(driver.tap(b));
        ASSERT_EQ(d->half[half].heroId, heroId);
    }
    // std::stoi throws when the text does not start with a number, so an empty label ends the test
    // with an exception.
    static int num(const eng::ui::Text* t) { return std::stoi(t->getString()); }
    // Soldiers and food of both halves' plans.
    static std::vector<int> plan(const ExchangeSoilder* d) {
        return {num(d->half[0].soldierLabel), num(d->half[0].foodLabel), num(d->half[1].soldierLabel),
                num(d->half[1].foodLabel)};
    }
};

// The reply overrides what the cache held: 300 soldiers and 10 food become 320 and 400. Id 99
// belongs to no cached hero and must do no harm.
TEST_F(ExchangeSoilderTest, ListedNumbersReachTheCacheAndBothHalvesStartOnTheFirstHero) {
    HeroPtr a = hero(1, 1, 300, 400, 10);
    hero(2, 1, 100, 200, 10);
    ExchangeSoilder* d = openDialog({VariantMap{{"id", 1}, {"food", 400}, {"s_num", 320}},
                                     VariantMap{{"id", 99}, {"food", 1}, {"s_num", 1}}});
    EXPECT_EQ(a->food, 400);
    EXPECT_EQ(a->soilder_num, 320);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d->half[i].heroId, 1);
        EXPECT_EQ(d->half[i].troopLabel->getString(), "320/400");
        EXPECT_EQ(d->half[i].fightsLabel->getString(), "1");  // 400 food / 320 a fight
        EXPECT_EQ(d->half[i].soldierSlider->getPercent(), 80);
        // The capacity is 2 food for each of the 320 soldiers, 640 in all; 400/640 is 62.5 % and
        // the slider cuts it to 62.
        EXPECT_EQ(d->half[i].foodSlider->getPercent(), 62);  // 400 of 640
    }
    EXPECT_NE(d->frame->getChildByTag(0), nullptr);
    EXPECT_NE(d->frame->getChildByTag(1), nullptr);

    // Both halves on one hero: refused, nothing sent.
    ASSERT_TRUE(driver.tap(d->exchangeButton));
    EXPECT_EQ(popupText(), g_getText("soilder_exchange_err2"));
    // Gives a wrongly sent request time to show up before the list is checked for being empty.
    driver.advance(0.5);
    EXPECT_TRUE(requests("manor.exchangeSolider").empty());
}

// The food capacity follows the soldiers: 300 of type 1 carry 600 and 100 of type 2 carry 300. In
// the surplus row 50 % of 400 leaves 200 soldiers each with room for 400 food, so 200 of the first
// hero's 600 pass to the second. In the last row the sum stops at INT_MAX, and 300 of it go to the
// second hero, leaving 2147483347.
TEST_F(ExchangeSoilderTest, SlidersKeepTheTotalsWithinLimitsAndCapacities) {
    const struct {
        const char* what;
        int type2;
        int soldiers1, limit1, food1, soldiers2, limit2, food2;
        int slider, pct;
        std::vector<int> plan;
        int otherSlider;  // -1: not checked
    } cases[] = {
        {"25 % of 400 raised to the lower bound 200", 1, 300, 400, 100, 100, 200, 50, ExchangeSoilder::kSoldierSlider1,
         25, {200, 100, 200, 50}, 100},
        {"different types: no label changes", 2, 300, 400, 100, 100, 200, 50, ExchangeSoilder::kSoldierSlider1, 25,
         {300, 100, 100, 50}, -1},
        {"food 1000 under capacities 600 and 300", 2, 300, 400, 500, 100, 200, 500, ExchangeSoilder::kFoodSlider1, 100,
         {300, 700, 100, 300}, 100},
        {"the surplus follows the soldiers", 1, 300, 400, 600, 100, 200, 0, ExchangeSoilder::kSoldierSlider1, 50,
         {200, 400, 200, 200}, 100},
        {"the lower slider moves the upper one", 1, 300, 400, 100, 100, 200, 50, ExchangeSoilder::kSoldierSlider2, 100,
         {200, 100, 200, 50}, 50},
        {"food past the end of the range: the sum stops there", 2, 300, 400, INT_MAX, 100, 200, INT_MAX,
         ExchangeSoilder::kFoodSlider1, 100, {300, 2147483347, 100, 300}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start with just its two heroes, and hero 1 has to be added first because
        // both halves open on the first one.
        DataCacheManager::getInstance()->heroList.clear();
        hero(1, 1, c.soldiers1, c.limit1, c.food1);
        hero(2, c.type2, c.soldiers2, c.limit2, c.food2);
        ExchangeSoilder* d = openDialog();
        // Both halves begin on hero 1, so the lower one is moved to hero 2 before any slider is
        // used.
        pick(d, 1, 2);
        // Indexed directly by the dialog's slider constants, so the order here has to match their
        // values; the first two places are unused.
        eng::ui::Slider* sliders[] = {nullptr, nullptr, d->half[0].soldierSlider, d->half[0].foodSlider,
                                      d->half[1].soldierSlider, d->half[1].foodSlider};
        slide(sliders[c.slider], c.pct);
        EXPECT_EQ(plan(d), c.plan);
        if (c.otherSlider >= 0) {
            // Finds the slider that must follow the moved one. The last branch stands for
            // kFoodSlider1, the one food slider the table moves.
            eng::ui::Slider* other = c.slider == ExchangeSoilder::kSoldierSlider1   ? d->half[1].soldierSlider
                                     : c.slider == ExchangeSoilder::kSoldierSlider2 ? d->half[0].soldierSlider
                                                                                    : d->half[1].foodSlider;
            EXPECT_EQ(other->getPercent(), c.otherSlider);
        }
        d->removeFromParent();
    }
}

// The cache may end in three ways: with the server's own numbers, with the plan that was sent when
// the reply callback is null, or unchanged when the answer carries a message. In the second case
// the 0 soldiers and 0 food of hero 2 must be stored too, not taken for missing values.
TEST_F(ExchangeSoilderTest, TheExchangeSendsThePlanAndTheCacheTakesTheAnswer) {
    const struct {
        const char* what;
        std::function<void(sfs::SFSObjectPtr&)> reply;
        std::vector<int> cached;  // soldiers and food of both heroes afterwards
        std::string popup;
    } cases[] = {
        {"the server's numbers", [](sfs::SFSObjectPtr& p) {
             p->putUtfString("message", "");
             p->putInt("cs1_num", 250);
             p->putInt("cs1_food", 90);
             p->putInt("cs2_num", 150);
             p->putInt("cs2_food", 60);
         }, {250, 90, 150, 60}, ""},
        {"the plan, zeros included", nullptr, {400, 150, 0, 0}, ""},
        {"refused", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); }, {300, 100, 100, 50}, "busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataCacheManager::getInstance()->heroList.clear();
        HeroPtr a = hero(1, 1, 300, 400, 100), b = hero(2, 1, 100, 200, 50);
        ExchangeSoilder* d = openDialog();
        pick(d, 1, 2);
        // All 400 soldiers fit under the first hero's limit, which leaves the second with none.
        slide(d->half[0].soldierSlider, 100);
        // The second hero's food moves up with the soldiers: he can carry none.
        ASSERT_EQ(plan(d), (std::vector<int>{400, 150, 0, 0}));
        answer("manor.exchangeSolider", c.reply);
        // The request log keeps growing over the cases, so the wait is for one more than before.
        const size_t before = requests("manor.exchangeSolider").size();
        ASSERT_TRUE(driver.tap(d->exchangeButton));
        ASSERT_TRUE(roundTrip("manor.exchangeSolider", before + 1));
        auto sent = requests("manor.exchangeSolider").back();
        EXPECT_EQ(sent->getInt("csId1"), 1);
        EXPECT_EQ(sent->getInt("csId2"), 2);
        EXPECT_EQ(sent->getInt("solider1_num"), 400);
        EXPECT_EQ(sent->getInt("solider2_num"), 0);
        EXPECT_EQ(sent->getInt("food1"), 150);
        EXPECT_EQ(sent->getInt("food2"), 0);
        // The pointers from hero() are read here without a new lookup, so the dialog has to update
        // the cached heroes in place.
        EXPECT_EQ((std::vector<int>{a->soilder_num, a->food, b->soilder_num, b->food}), c.cached);
        EXPECT_EQ(popupText(), c.popup);
        // Both halves show the first hero from the cache again.
        EXPECT_EQ(d->half[1].heroId, 1);
        EXPECT_EQ(num(d->half[1].soldierLabel), a->soilder_num);
        // A pop-up left on the scene could be read by popupText() in a following case.
        if (popup()) popup()->removeFromParent();
        d->removeFromParent();
    }
}

TEST_F(ExchangeSoilderTest, NoWaitingHeroClosesTheDialog) {
    HeroPtr a = hero(1, 1, 300, 400, 100);
    // With this status he no longer counts as waiting, although he is still in the cache.
    a->status = 10;
    ExchangeSoilder* d = ExchangeSoilder::create();
    // The extra reference keeps the dialog alive after it takes itself off the stage, so that the
    // last check can still use the pointer.
    eng::RefPtr<eng::Node> keep(d);
    answer("city.swordman_list", nullptr);
    mainMenu()->addChild(d, 1000);
    ASSERT_TRUE(roundTrip("city.swordman_list"));
    EXPECT_EQ(popupText(), g_getText("soilder_exchange_err"));
    // The dialog is looked for only after the clock has moved, which gives its closing time to
    // finish.
    driver.advance(1);
    EXPECT_FALSE(onStage(d));
}

}  // namespace
