// The country's food allotment (tab 7 of the country window) against the loopback game server:
// whole amounts by slider, typed or picked, the sum within the depot, paging, a confirmed allotment
// lowering the depot the window keeps, and the records window.
#include "CountryTestSupport.h"

#include <climits>

#include "core/TextTable.h"
#include "country/DistributeCoutryFood.h"
#include "country/ViewRecords.h"
#include "ui/InputNumber.h"
#include "ui/ScreenLayout.h"

using namespace country_test;

// These calculations run without a server or a window. The fixture tests below check that the same
// results reach the widgets.
TEST(AllotAmounts, WholeAmountsWithinTheDepot) {
    struct SliderCase { int percent; long long depot, others, amount; };
    // A slider asks for its percent of the whole depot, then is cut to what the other rows leave:
    // 50% of 1000 is 500, but with 700 taken only 300 remain. 50% of 999 is 499.5 and rounds up to
    // 500. An empty or negative depot gives 0, not a negative amount.
    for (const SliderCase& c : {SliderCase{70, 1000, 0, 700}, {50, 1000, 700, 300}, {50, 999, 0, 500}, {100, 1000, 1000, 0},
                                {80, 0, 0, 0}, {80, -5, 0, 0}})
        EXPECT_EQ(g_allotBySlider(c.percent, c.depot, c.others), c.amount) << c.percent << "% of " << c.depot;
    struct TypedCase { const char* text; long long depot, others, amount; };
    // Typed text obeys the same limit: 400 with 700 of 1000 taken becomes 300. A negative number
    // and a word both count as 0, and a number too long for an int ends at the depot.
    for (const TypedCase& c : {TypedCase{"400", 1000, 700, 300}, {"250", 1000, 0, 250}, {"-40", 1000, 0, 0}, {"word", 1000, 0, 0},
                               {"999999999999", 1000, 0, 1000}, {"10", 0, 0, 0}})
        EXPECT_EQ(g_allotByTyped(c.text, c.depot, c.others), c.amount) << c.text;
    EXPECT_EQ(g_allotPercent(300, 1000), 30);
    // An empty depot must give 0 here, since the share is a division by the depot.
    EXPECT_EQ(g_allotPercent(5, 0), 0);
    EXPECT_EQ(g_allotPercent(INT_MAX, 1), INT_MAX);  // a share past the range stops at its end
    // The picker's limit is what each row can get equally, rounded down: 95 over 10 rows is 9,
    // because 10 each would need 100. No rows gives 0 instead of a division by zero.
    EXPECT_EQ(g_allotPickerMaximum(95, 10), 9);
    EXPECT_EQ(g_allotPickerMaximum(95, 0), 0);
    EXPECT_EQ(g_allotPickerMaximum(0, 3), 0);
}

namespace {

// The depot here is the legion's own store, not the country's. An allotment adds to the first and
// takes from the second.
VariantMap legion(int id, int depot) {
    return {{"army_group_id", Variant(id)}, {"army_group_name", Variant("军" + std::to_string(id))}, {"depot", Variant(depot)},
            {"commander_name", Variant("长")}, {"people_no", Variant(3)}};
}

// The helpers work on the page that openPage has opened; window is null until then, and pick looks
// for the picker on it.
class CountryFoodTest : public CountryTest {
protected:
    // Tab 7 on a new window; pages of rows legions each, page 2 of 2 with other ids.
    DistributeCoutryFood* openPage(int depot, int rowsPerPage, bool withDepot = true) {
        // Captures by value, because later pages are asked for after openPage has returned and its
        // parameters are gone.
        answerBy("country.army", [=](const sfs::SFSObjectPtr& params) {
            const int page = params->getInt("page_no");
            std::vector<VariantMap> list;
            // Ids tell the pages apart: page 1 has 100, 101 and so on, page 2 starts at 200. Each
            // legion starts with 50 in its own store.
            for (int i = 0; i < rowsPerPage; ++i) list.push_back(legion(page * 100 + i, 50));
            VariantMap reply{{"total_page", Variant(2)}, {"country_army_group_array", rowsOf(list)}};
            if (withDepot) reply["depot"] = Variant(depot);
            return reply;
        });
        // The tab must be stored before the window is opened, so that the window comes up on the
        // food page.
        eng::UserDefault::getInstance()->setIntegerForKey(CountryTab::kTabSettingsKey, CountryTab::kTabAllotFood);
        window = openWindow();
        settle("country.army", 1);
        return shownPage<DistributeCoutryFood>(window);
    }
    eng::ui::Widget* row(DistributeCoutryFood* p, int i) { return p->listView1->getItem(i); }
    std::string amount(DistributeCoutryFood* p, int i) { return DistributeCoutryFood::amountBox(row(p, i))->getText(); }
    // Calls the page's own handler after setting the bar, so a test gives an exact percent without
    // working out a drag distance.
    void slide(DistributeCoutryFood* p, int i, int percent) {
        eng::ui::Slider* bar = DistributeCoutryFood::slider(row(p, i));
        bar->setPercent(percent);
        p->sliderEvent(bar, eng::ui::SLIDER_PERCENTCHANGED);
    }
    // Types the number into the open picker and presses its confirm, as a player does.
    void pick(int n) {
        // An ASSERT that fails in this helper ends only the helper; the calling test goes on with
        // its next line.
        auto* picker = childOfTypeOn<InputNumber>(window);
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(driver.typeInto(picker->numberEdit, std::to_string(n)));
        ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
        driver.frame();
        EXPECT_EQ(childOfTypeOn<InputNumber>(window), nullptr) << "the picker closes on its confirm";
    }
    CountryTab* window = nullptr;
};

} // namespace

TEST_F(CountryFoodTest, SlidersShareTheDepotAndTheTotalIsTheBoxesSum) {
    DistributeCoutryFood* p = openPage(1000, 2);
    EXPECT_EQ(p->txtFood->getString(), "1000");
    slide(p, 0, 70);
    EXPECT_EQ(amount(p, 0), "700");
    // Row 1 asks for 500, but row 0 holds 700, so it gets 300 and its bar moves back from 50 to 30
    // to match the box.
    slide(p, 1, 50);
    EXPECT_EQ(amount(p, 1), "300");
    EXPECT_EQ(DistributeCoutryFood::slider(row(p, 1))->getPercent(), 30);
    EXPECT_EQ(p->txtDispatch->getString(), "1000");
    // Beginning an edit keeps the total in step; a typed amount is cut to what the others leave.
    ASSERT_TRUE(driver.typeInto(DistributeCoutryFood::amountBox(row(p, 1)), "500"));
    // The other row still holds 700, so 500 is cut to 300. The row's own old amount does not count
    // against it.
    EXPECT_EQ(amount(p, 1), "300");
    ASSERT_TRUE(driver.typeInto(DistributeCoutryFood::amountBox(row(p, 0)), "100"));
    EXPECT_EQ(DistributeCoutryFood::slider(row(p, 0))->getPercent(), 10);
    // The new 100 in row 0 and the 300 in row 1.
    EXPECT_EQ(p->txtDispatch->getString(), "400");
}

TEST_F(CountryFoodTest, AnOddDepotRoundsTheBoxAndTheTotalFollowsIt) {
    DistributeCoutryFood* p = openPage(999, 1);
    // Half of 999 is 499.5. The total must repeat the rounded 500 in the box; working it out again
    // from the percent could show 499 beside it.
    slide(p, 0, 50);
    EXPECT_EQ(amount(p, 0), "500");
    EXPECT_EQ(p->txtDispatch->getString(), "500");
}

TEST_F(CountryFoodTest, ThePickerOffersAnEvenShareOnTheWindow) {
    DistributeCoutryFood* p = openPage(95, 10);
    ASSERT_TRUE(driver.tap(driver.find("btnSet", p)));
    auto* picker = childOfTypeOn<InputNumber>(window);
    ASSERT_NE(picker, nullptr);
    // 95 shared by ten rows leaves at most 9 for each.
    EXPECT_EQ(picker->maximumNumber, 9);
    EXPECT_EQ(picker->getLocalZOrder(), 10000);
    EXPECT_EQ(picker->titleText->getString(), g_getText("volume_set_food"));
    pick(9);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(amount(p, i), "9") << i;
    // 9 of 95 is about 9.47%, which the bar shows as 9. The ten boxes add up to 90, so 5 stay
    // unallotted.
    EXPECT_EQ(DistributeCoutryFood::slider(row(p, 3))->getPercent(), 9);
    EXPECT_EQ(p->txtDispatch->getString(), "90");
}

TEST_F(CountryFoodTest, AnAllotmentLowersTheDepotForTheNextPage) {
    // An empty reply, one without a message, counts as success.
    answerWith("country.dispatch_food", {});
    DistributeCoutryFood* p = openPage(1000, 2);
    // With every amount at zero the confirm only shows a hint, and no request may leave the
    // client.
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", p)));
    EXPECT_EQ(popupText(), g_getText("food_num_high_zero"));
    EXPECT_EQ(countAfterPause("country.dispatch_food"), 0u);
    driver.advance(3.0);  // the pop-up goes
    slide(p, 1, 30);
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", p)));
    settle("country.dispatch_food", 1);
    ASSERT_EQ(requests("country.dispatch_food").size(), 1u);
    const auto sent = requests("country.dispatch_food")[0]->getSFSArray("dipsatch_array");
    // Only rows with an amount are sent. Row 0 stayed empty, so the single entry is row 1 of page
    // 1, id 101, with 30% of 1000.
    ASSERT_EQ(sent->size(), 1u);
    EXPECT_EQ(sent->getSFSObject(0)->getInt("army_group_id"), 101);
    EXPECT_EQ(sent->getSFSObject(0)->getInt("food"), 300);
    EXPECT_EQ(p->txtFood->getString(), "700");
    // The depot left over is kept as the tag of the content layer, which outlives the page. That
    // is how a page created later learns of it.
    EXPECT_EQ(window->contentLayer->getTag(), 700);
    // The legion had 50 of its own and gains the 300.
    EXPECT_EQ(g_layoutChild<eng::ui::Text>(row(p, 1), "txtStorage")->getString(), "350");
    EXPECT_EQ(amount(p, 1), "0");
    EXPECT_EQ(p->txtDispatch->getString(), "0");
    EXPECT_EQ(popupText(), g_getText("distribute_countryfood_success"));
    // A later page in the same window, whose list carries no depot, starts from 700.
    answerBy("country.army", [](const sfs::SFSObjectPtr&) {
        return VariantMap{{"total_page", Variant(1)}, {"country_army_group_array", rowsOf({legion(7, 0)})}};
    });
    // The new page goes under the same content layer, so the tag is still there for it to read. p
    // must not be used again until it points to the new page.
    p->removeFromParent();
    window->contentLayer->addChild(DistributeCoutryFood::create());
    driver.frame();
    settle("country.army", 2);
    p = shownPage<DistributeCoutryFood>(window);
    EXPECT_EQ(p->txtFood->getString(), "700");
}

TEST_F(CountryFoodTest, ARefusedAllotmentOrLegionListLeavesTheDepotAlone) {
    // A message in the reply marks a refusal, and its text is what the pop-up shows.
    answerWith("country.dispatch_food", {{"message", Variant("国库粮草不足")}});
    DistributeCoutryFood* p = openPage(1000, 2);
    const int kept = window->contentLayer->getTag();
    slide(p, 1, 30);
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", p)));
    settle("country.dispatch_food", 1);
    EXPECT_EQ(popupText(), "国库粮草不足");
    EXPECT_EQ(p->txtFood->getString(), "1000");
    EXPECT_EQ(window->contentLayer->getTag(), kept);
    EXPECT_EQ(amount(p, 1), "300") << "the player may send it again";
    // Lets the first refusal's pop-up go, so that the next check reads the second one.
    driver.advance(3.0);

    // A refused page, even one that names a depot, changes neither the depot nor the rows.
    answerBy("country.army", [](const sfs::SFSObjectPtr&) {
        return VariantMap{{"message", Variant("稍后再试")}, {"depot", Variant(5)}, {"total_page", Variant(2)},
                          {"country_army_group_array", rowsOf({legion(9, 0)})}};
    });
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    settle("country.army", 2);
    EXPECT_EQ(popupText(), "稍后再试");
    EXPECT_EQ(p->txtFood->getString(), "1000");
    // Row tags hold the legion id. 100 is still the first legion of page 1, not the 9 from the
    // refused reply.
    EXPECT_EQ(row(p, 0)->getTag(), 100);
    // The allotment still works from the depot it had.
    slide(p, 0, 50);
    // Half of the kept 1000, which fits beside the 300 still standing in row 1. A depot of 5 could
    // never give this.
    EXPECT_EQ(amount(p, 0), "500");
}

TEST_F(CountryFoodTest, PagingGivesEveryRowOneEmptyBox) {
    DistributeCoutryFood* p = openPage(1000, 3);
    // Leaves 200 in a row, which would show up again later if paging did not clear the boxes.
    slide(p, 0, 20);
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    settle("country.army", 2);
    ASSERT_TRUE(driver.tap(driver.find("btnLeft", p)));
    settle("country.army", 3);
    for (int i = 0; i < 3; ++i) {
        // Refilling a row must not add a second box to it. An untouched box is empty text, not the
        // 0 left after an allotment.
        EXPECT_EQ(driver.findAll("amountBox", row(p, i)).size(), 1u) << i;
        EXPECT_EQ(amount(p, i), "") << i;
    }
    EXPECT_EQ(p->txtDispatch->getString(), "0");
}

TEST_F(CountryFoodTest, AnEmptyDepotGivesNothing) {
    DistributeCoutryFood* p = openPage(0, 2);
    slide(p, 0, 80);
    EXPECT_EQ(amount(p, 0), "0");
    // The bar may not stay at 80 while its box says 0.
    EXPECT_EQ(DistributeCoutryFood::slider(row(p, 0))->getPercent(), 0);
    ASSERT_TRUE(driver.typeInto(DistributeCoutryFood::amountBox(row(p, 1)), "40"));
    EXPECT_EQ(amount(p, 1), "0");
    EXPECT_EQ(p->txtDispatch->getString(), "0");
}

TEST_F(CountryFoodTest, TheRecordsWindowListsTheLog) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "empty");
        // Request counts start again for the second round, so waiting for request 1 means this
        // round's request.
        server->clearReceived();
        VariantMap reply{{"array", rowsOf(full ? std::vector<VariantMap>{{{"log", Variant("分给青龙军300")}}, {{"log", Variant("分给白虎军9")}}}
                                               : std::vector<VariantMap>{})}};
        answerWith("country.dispatch_food_list", reply);
        DistributeCoutryFood* p = openPage(1000, 1);
        ASSERT_TRUE(driver.tap(driver.find("btnCheck", p)));
        settle("country.dispatch_food_list", 1);
        auto* records = childOfTypeOn<ViewRecords>(window);
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(records->getLocalZOrder(), 1000);
        EXPECT_TRUE(records->isNested);
        // An empty log must give no rows at all, not one blank row.
        EXPECT_EQ(column(records->listView1, "txtRecord"),
                  full ? (std::vector<std::string>{"分给青龙军300", "分给白虎军9"}) : std::vector<std::string>{});
        expectCloseClearOf(records, records->imageBg, p);
        // Takes this round's window away together with its records window before the next round
        // opens its own.
        window->removeFromParent();
        driver.frame();
    }
}
