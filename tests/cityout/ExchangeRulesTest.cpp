// The exchange's slider arithmetic over plain numbers: soldiers between heroes of one type, food
// within both capacities, the surplus after soldiers move, and the zero divisors.
#include <gtest/gtest.h>

#include <climits>

#include "battle/ExchangeRules.h"

namespace {

using namespace exchange_rules;

// In the first row 25 % of 400 is 100, but the other hero can hold only 200 of the 400 soldiers,
// so at least 200 must stay and his slider reads 200/200 = 100. In the second, 300 stay and
// 100/200 gives 50. A limit of 0 must yield a percentage of 0 and no division.
TEST(ExchangeRules, SoldiersMoveOnlyBetweenOneTypeWithinBothLimits) {
    const struct {
        const char* what;
        int pct;
        bool sameType;
        int own, other, ownLimit, otherLimit;
        bool moves;
        int gotOwn, gotOther, otherPct;
    } cases[] = {
        {"25 % raised to the lower bound 400 - 200", 25, true, 300, 100, 400, 200, true, 200, 200, 100},
        {"75 % of 400", 75, true, 300, 100, 400, 200, true, 300, 100, 50},
        {"100 % capped at both counts", 100, true, 300, 100, 400, 200, true, 400, 0, 0},
        {"different types change nothing", 25, false, 300, 100, 400, 200, false, 0, 0, 0},
        {"the other hero without a limit", 0, true, 300, 100, 400, 0, true, 400, 0, 0},
        {"the own hero without a limit", 50, true, 0, 100, 0, 200, true, 0, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SoldierSplit s = moveSoldiers(c.pct, c.sameType, c.own, c.other, c.ownLimit, c.otherLimit);
        EXPECT_EQ(s.moves, c.moves);
        // When nothing moves, the remaining fields are not compared; the zeros in that row are
        // only fillers.
        if (!s.moves) continue;
        EXPECT_EQ(s.own, c.gotOwn);
        EXPECT_EQ(s.other, c.gotOther);
        EXPECT_EQ(s.otherPercent, c.otherPct);
    }
}

// The share is taken from the own capacity, not from the total: 50 % of 600 is 300 although the
// total is 500, and the other's 200 of 600 is cut to 33. The lower bound wins over the own
// capacity, so 1000 food under 600 and 300 leaves 700 with the own hero. In the last row INT_MAX -
// (-1) does not fit an int, and the own share is expected to stop at INT_MAX.
TEST(ExchangeRules, FoodStaysWithinBothCapacities) {
    const struct {
        const char* what;
        int pct, total, ownCap, otherCap;
        int own, other, otherPct;
    } cases[] = {
        {"600 raised to 1000 - 300", 100, 1000, 600, 300, 700, 300, 100},
        {"half of 600 raised as well", 50, 1000, 600, 300, 700, 300, 100},
        {"capped at the total", 100, 400, 600, 300, 400, 0, 0},
        {"a share within both", 50, 500, 600, 600, 300, 200, 33},
        {"the other carries nothing", 10, 100, 600, 0, 100, 0, 0},
        {"nobody carries anything", 50, 100, 0, 0, 100, 0, 0},
        {"a total at the end of the range over a capacity below 0", 0, INT_MAX, 600, -1, INT_MAX, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FoodSplit s = moveFood(c.pct, c.total, c.ownCap, c.otherCap);
        EXPECT_EQ(s.own, c.own);
        EXPECT_EQ(s.other, c.other);
        EXPECT_EQ(s.otherPercent, c.otherPct);
    }
}

// Only one side is relieved and the sum stays the same. With 500 each and capacities of 100, the
// first hands over 400 and the second ends at 900, with no second pass to bring him down.
TEST(ExchangeRules, SurplusFoodFollowsTheSoldiers) {
    const struct {
        const char* what;
        int f1, f2, c1, c2;
        int got1, got2;
    } cases[] = {
        {"the first can carry less: the surplus goes to the second", 500, 100, 300, 900, 300, 300},
        {"the second can carry less: the surplus goes to the first", 100, 500, 900, 200, 400, 200},
        {"both within", 100, 100, 200, 200, 100, 100},
        {"the first is tested first", 500, 500, 100, 100, 100, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FoodPair p = fitFood(c.f1, c.f2, c.c1, c.c2);
        EXPECT_EQ(p.first, c.got1);
        EXPECT_EQ(p.second, c.got2);
    }
}

TEST(ExchangeRules, CapacityAndFightsWithoutDivisors) {
    EXPECT_EQ(capacity(3, 200), 600);
    EXPECT_EQ(capacity(0, 200), 0);  // soldier type 0 or unknown
    EXPECT_EQ(capacity(3, 0), 0);
    // The product is 4,000,000,000, beyond an int, so the result is expected to stop at the
    // largest int.
    EXPECT_EQ(capacity(2000000, 2000), 2147483647);
    // Only whole fights count: 1000 / 300 gives 3. A cost of 0 or below gives 0 fights.
    EXPECT_EQ(fights(1000, 300), 3);
    EXPECT_EQ(fights(1000, 0), 0);
    EXPECT_EQ(fights(1000, -1), 0);
    EXPECT_EQ(fights(0, 7), 0);
}

}  // namespace
