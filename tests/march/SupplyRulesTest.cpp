// The supply rows' arithmetic over plain numbers: sliders and typed totals within the room and the
// balance, rows without room, and "fill all" until the balance runs out.
#include <gtest/gtest.h>

#include <climits>

#include "march/SupplyRules.h"

namespace {

using namespace supply_rules;

// The addition is room * pct / 100, truncated, and then cut to balance - others: 1000 wanted with
// 700 of 1000 taken leaves 300. The percent stays where the finger put it even after a cut; only a
// room of -1 sends it back to 0. The last case needs a product wider than int.
TEST(SupplyRules, SliderTakesItsShareOfTheRoomWhileTheBalanceLasts) {
    const struct {
        const char* what;
        int pct, room, others, balance;
        int addition, percent;
    } cases[] = {
        {"half of 1000", 50, 1000, 0, 5000, 500, 50},
        {"0 % gives nothing", 0, 1000, 0, 5000, 0, 0},
        {"cut to what the others leave", 100, 1000, 700, 1000, 300, 100},
        {"the balance already spent", 100, 1000, 1000, 1000, 0, 100},
        {"room 3 at 33 % truncates to 0", 33, 3, 0, 100, 0, 33},
        {"no room: the slider snaps back", 80, -1, 0, 100, 0, 0},
        {"full: room 0", 80, 0, 0, 100, 0, 80},
        {"room and balance at the end of the range", 100, INT_MAX, 0, INT_MAX, INT_MAX, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Row r = fromSlider(c.pct, c.room, c.others, c.balance);
        EXPECT_EQ(r.addition, c.addition);
        EXPECT_EQ(r.percent, c.percent);
    }
}

// The typed number is the new total, so the current food is taken off after capping at the load
// space. The percent follows from the addition after all cuts: 50 of 1000 is 5. The addition is
// never worked out again from that percent, as 55 % of 1000 would turn 555 into 550.
TEST(SupplyRules, TypedTotalKeepsItsClampedValueAndMovesTheSlider) {
    const struct {
        const char* what;
        int typed, food, loadSpace, others, balance;
        int addition, percent;
    } cases[] = {
        {"room 1000, 555 more stays 555", 555 + 200, 200, 1200, 0, 5000, 555, 55},
        {"room 3, 1 more stays 1", 11, 10, 13, 0, 100, 1, 33},
        {"above the load space", 5000, 200, 1200, 0, 5000, 1000, 100},
        {"below the current food", 50, 200, 1200, 0, 5000, 0, 0},
        {"cut to the balance", 1200, 200, 1200, 0, 300, 300, 30},
        {"cut to what the others leave", 1200, 200, 1200, 250, 300, 50, 5},
        {"no soldiers", 500, 0, -1, 0, 5000, 0, 0},
        {"more food than load space", 500, 900, 800, 0, 5000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Row r = fromTyped(c.typed, c.food, c.loadSpace, c.others, c.balance);
        EXPECT_EQ(r.addition, c.addition);
        EXPECT_EQ(r.percent, c.percent);
    }
    EXPECT_EQ(room(1200, 200), 1000);
    EXPECT_EQ(room(-1, 0), -1);
}

// Each row takes its whole room or what is left: after 80 of 100 the second row gets 20, and 20 *
// 100 / 80 = 25 %. Percents truncate, so 50 of 80 is 62.
TEST(SupplyRules, FillAllFillsInOrderUntilTheBalanceRunsOut) {
    const struct {
        const char* what;
        int balance;
        std::vector<int> rooms;
        std::vector<int> additions, percents;
    } cases[] = {
        {"balance 100, rooms 80 and 80", 100, {80, 80}, {80, 20}, {100, 25}},
        {"rows without room passed over", 100, {-1, 0, 50, 80}, {0, 0, 50, 50}, {0, 0, 100, 62}},
        {"the loop stops where the balance ends", 50, {50, 80, 80}, {50, 0, 0}, {100, 0, 0}},
        {"an empty balance", 0, {80}, {0}, {0}},
        {"no rows", 100, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Row> rows = fillAll(c.balance, c.rooms);
        // Rows after the end of the balance are still returned, filled with zeros, so results line
        // up with the rooms by index.
        ASSERT_EQ(rows.size(), c.rooms.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].addition, c.additions[i]) << i;
            EXPECT_EQ(rows[i].percent, c.percents[i]) << i;
        }
    }
}

}  // namespace
