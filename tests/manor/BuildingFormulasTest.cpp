// The building formulas against their check table, and the kind lookup of a place.
#include <climits>
#include <gtest/gtest.h>

#include <array>

#include "manor/BuildingType.h"

namespace {

// The six kinds under test. The index k ties this list to the columns of every table below, so a
// kind inserted or moved here has to move in the cost, time and output arrays as well.
constexpr std::array<int, 6> kKinds = {10, 20, 30, 40, 50, 60};

// The two times are getNeedTime with a second argument of 0 and of 4. In the rows below the 4
// takes off about 12 percent: kind 10 at level 5 drops from 1502 to 1322, while kind 60 stays at
// 939.
struct LevelRow {
    int level;
    std::array<int, 6> cost, time0, time4, output;
};

const LevelRow kTable[] = {
    {1, {2, 2, 2, 3, 8, 3}, {14, 14, 14, 14, 9, 9}, {12, 12, 12, 12, 8, 9}, {38, 39, 39, 30, 45, 3}},
    {2, {9, 9, 9, 12, 37, 12}, {98, 98, 98, 98, 122, 62}, {86, 86, 86, 86, 107, 62}, {45, 48, 50, 42, 63, 6}},
    {5,
     {60, 60, 60, 75, 160, 75},
     {1502, 1502, 1502, 1502, 1899, 939},
     {1322, 1322, 1322, 1322, 1671, 939},
     {96, 111, 126, 78, 117, 15}},
    {12,
     {345, 345, 345, 432, 657, 432},
     {20738, 20738, 20738, 20738, 20222, 12962},
     {18249, 18249, 18249, 18249, 17795, 12962},
     {381, 468, 554, 162, 243, 36}},
    {19,
     {866, 866, 866, 1083, 1448, 1083},
     {82310, 82310, 82310, 82310, 70884, 51444},
     {72433, 72433, 72433, 72433, 62378, 51444},
     {902, 1119, 1335, 246, 369, 57}},
};

TEST(BuildingFormulas, FollowTheCheckTable) {
    for (const LevelRow& row : kTable) {
        for (size_t k = 0; k < kKinds.size(); ++k) {
            const BuildingType kind(kKinds[k], "", "");
            SCOPED_TRACE("kind " + std::to_string(kKinds[k]) + " level " + std::to_string(row.level));
            EXPECT_EQ(kind.getNeedResource(row.level), row.cost[k]);
            EXPECT_EQ(kind.getNeedTime(row.level, 0), row.time0[k]);
            EXPECT_EQ(kind.getNeedTime(row.level, 4), row.time4[k]);
            EXPECT_EQ(kind.getOutput(row.level), row.output[k]);
        }
    }
}

TEST(BuildingFormulas, EndsOfTheLevelRange) {
    const std::array<int, 6> output0 = {36, 36, 36, 18, 27, 0};
    const std::array<int, 6> cost20 = {960, 960, 960, 1200, 1585, 1200};
    const std::array<int, 6> time20 = {96002, 96002, 96002, 96002, 81662, 60002};
    for (size_t k = 0; k < kKinds.size(); ++k) {
        const BuildingType kind(kKinds[k], "", "");
        SCOPED_TRACE(kKinds[k]);
        EXPECT_EQ(kind.getOutput(0), output0[k]);
        EXPECT_EQ(kind.getNeedResource(20), cost20[k]);
        EXPECT_EQ(kind.getNeedTime(20, 0), time20[k]);
        // A day is 86400 seconds. Kinds 10 to 40 need 96002 at level 20, but 50 and 60 need 81662
        // and 60002, so the bound is asked of the first four alone.
        if (kKinds[k] <= 40) EXPECT_GT(kind.getNeedTime(20, 0), 24 * 3600) << "the longest works last over a day";
    }
}

// A level from a hostile reply: every formula stays in the int range, the sums taken wide.
TEST(BuildingFormulas, LevelsAtTheEdgeOfTheRange) {
    for (int type : kKinds) {
        const BuildingType kind(type, "", "");
        SCOPED_TRACE(type);
        EXPECT_EQ(kind.getNeedResource(INT_MAX), INT_MAX);
        EXPECT_EQ(kind.getNeedTime(INT_MAX, 0), INT_MAX);
        // The table gives kind 40 another 12 per level, which at INT_MAX exceeds an int; a wrapped
        // product could come out negative.
        EXPECT_GT(kind.getOutput(INT_MAX), 0);
        // The lowest level is expected to end at the upper limit too, not at a negative cost.
        EXPECT_EQ(kind.getNeedResource(INT_MIN), INT_MAX);
    }
}

TEST(BuildingFormulas, TheWorkshopIgnoresTheReduction) {
    const BuildingType workshop(60, "", "");
    for (int level : {1, 7, 20})
        for (int x : {0, 4, 20}) EXPECT_EQ(workshop.getNeedTime(level, x), workshop.getNeedTime(level, 0));
}

TEST(BuildingFormulas, APlaceLooksItsKindUpInACopy) {
    BuildingKinds kinds = {{10, BuildingType(10, "mine", "iron")}, {50, BuildingType(50, "camp", "men")}};
    struct Case {
        int bId;
        int type;
        const char* name;
    };
    // Waste and empty land have no entry in the table, so the lookup must yield a type 0 kind with
    // empty texts.
    const Case cases[] = {{10, 10, "mine"}, {50, 50, "camp"}, {kWasteLand, 0, ""}, {kEmptyLand, 0, ""}};
    for (const Case& c : cases) {
        ManorBuilding place;
        place.bId = c.bId;
        const BuildingType got = place.getBuildingType(kinds);
        EXPECT_EQ(got.type, c.type) << c.bId;
        EXPECT_EQ(got.name, c.name);
        EXPECT_TRUE(c.type != 0 || got.memo.empty());
    }
    // A lookup through operator[] would insert the two missing keys and leave four entries.
    EXPECT_EQ(kinds.size(), 2u) << "the caller's table gains no entry";
    // Type 0 takes the branches of "every other kind".
    const BuildingType none;
    // Type 0 costs 2 at level 1 like kinds 10 to 30, yet yields 3 per level like kind 60.
    EXPECT_EQ(none.getNeedResource(1), 2);
    EXPECT_EQ(none.getNeedTime(1, 0), 14);
    EXPECT_EQ(none.getOutput(5), 15);
}

}  // namespace
