// The march dialog's rules as tables: the road graph, march seconds and the night, the weak-hero
// mark, the selection totals and the planned arrival on the UTC+8 calendar.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/UserInfo.h"
#include "march/MarchRules.h"
#include "platform/base/FileUtils.h"
#include "tests/support/common/TestFiles.h"

namespace {

using namespace march;

// Midnight of a UTC+8 day (2027-01-31 00:00 UTC+8).
constexpr long long kJan31 = 1801353600LL - kUtc8Seconds;

// The tests build cities in the shared DataCacheManager or in local maps, run the rule functions
// over them and compare the results with tables of expected values. The cache and UserInfo are
// singletons, so TearDown clears both; otherwise the cities or client_params of one test would
// show up in the next.
class MarchRulesTest : public ::testing::Test {
protected:
    void TearDown() override {
        DataCacheManager::getInstance()->resetForTests();
        UserInfo::getInstance()->reset();
    }
    // Puts the city straight into the cache's map, where a second call with the same id replaces
    // the first. Roads made by road() stay out of the cache, so a test hands them to fillMatrix
    // itself.
    static CityPtr addCity(int id, int x, int y, int owner, int traffic = 0) {
        auto c = std::make_shared<City>();
        c->id = id;
        c->x = x;
        c->y = y;
        c->owner_country = owner;
        c->traffic = traffic;
        DataCacheManager::getInstance()->cityMap[id] = c;
        return c;
    }
    static RoadPtr road(int a, int b) {
        auto r = std::make_shared<Road>();
        r->city1 = a;
        r->city2 = b;
        return r;
    }
    // Kept on the heap because it holds kNodes x kNodes doubles. They start uninitialised, so a
    // test may read them only after fillMatrix has run.
    std::unique_ptr<double[][kNodes]> m{new double[kNodes][kNodes]};
};

// A weight is |dx| + |dy| divided by one factor per end, traffic / 20000 + 1: from 1001 to 1002
// that is (3 + 4) / (1 * 2) = 3.5. A pair without a usable road reads -1. Rows are filled for own
// cities only, so a march may go from 1002 into foreign 1003 but not on from there.
TEST_F(MarchRulesTest, MatrixOnFiveCities) {
    // Own cities 1001, 1002 (traffic 20000), 1004, 1005; 1003 foreign.
    addCity(1001, 0, 0, 7);
    addCity(1002, 3, 4, 7, 20000);
    addCity(1003, 10, 0, 3);
    addCity(1004, 0, 6, 7, 40000);
    addCity(1005, 9, 9, 7);
    // Besides ordinary roads the list holds one pair in both orders, which must not add up, a road
    // to 9999, which is no city here, and a road from 1005 to itself, which must leave the
    // diagonal at 0.
    const std::vector<RoadPtr> roads = {road(1001, 1002), road(1002, 1003), road(1004, 1001),
                                        road(1001, 1004), road(1003, 9999), road(1005, 1005)};
    // Nodes are numbered in the map's ascending id order, so 1003 gets index 2. The matrix is
    // addressed by these numbers, not by city ids.
    const auto nodes = cityNodes(DataCacheManager::getInstance()->cityMap);
    ASSERT_EQ(nodes.size(), 5u);
    // fillMatrix takes a whole Matrix while get() gives a pointer to its first row, hence the
    // cast.
    fillMatrix(*reinterpret_cast<Matrix*>(m.get()), nodes, roads, 7);
    struct Case {
        int from, to;
        double weight;
    } cases[] = {
        {1001, 1001, 0},         {1001, 1002, 7 / 2.0},   {1002, 1001, 7 / 2.0},   // traffic halves
        {1002, 1003, 11 / 2.0},  {1003, 1002, -1},        {1003, 1003, 0},         // foreign row empty
        {1001, 1004, 6 / 3.0},   {1004, 1001, 6 / 3.0},   {1001, 1003, -1},        // doubled road
        {1005, 1005, 0},         {1005, 1001, -1},        {1004, 1002, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_DOUBLE_EQ(m[nodeOf(nodes, c.from)][nodeOf(nodes, c.to)], c.weight);
    }
    EXPECT_EQ(nodeOf(nodes, 1003), 2);
    // An id without a node gives -1, which must be ruled out before it is used as an index.
    EXPECT_EQ(nodeOf(nodes, 9999), -1);
}

// Whole-number division would turn 10000 / 20000 into 0 and 30000 / 20000 into 1, giving 7 / 2 =
// 3.5 from 1001 to 1002 instead of 7 / 3.75. The pair 1004 and 1005 stays -1 although three roads
// in a row join them: the matrix holds direct roads and leaves longer ways to CGraph.
TEST_F(MarchRulesTest, MatrixWithTrafficBetweenTheStepsOfTwentyThousand) {
    // Traffic divides as a real number: length / ((t1 / 20000 + 1) * (t2 / 20000 + 1)).
    addCity(1001, 0, 0, 7, 10000);  // factor 1.5
    addCity(1002, 3, 4, 7, 30000);  // factor 2.5
    addCity(1004, 0, 6, 7, 5000);   // factor 1.25
    addCity(1005, 9, 9, 7, 1);      // factor 1.00005
    const std::vector<RoadPtr> roads = {road(1001, 1002), road(1004, 1001), road(1002, 1005)};
    const auto nodes = cityNodes(DataCacheManager::getInstance()->cityMap);
    fillMatrix(*reinterpret_cast<Matrix*>(m.get()), nodes, roads, 7);
    struct Case {
        int from, to;
        double weight;
    } cases[] = {
        {1001, 1002, 28.0 / 15},     {1002, 1001, 28.0 / 15},      // 7 / (1.5 * 2.5)
        {1001, 1004, 16.0 / 5},      {1004, 1001, 16.0 / 5},       // 6 / (1.5 * 1.25)
        {1002, 1005, 11 / 2.500125}, {1005, 1002, 11 / 2.500125},  // 11 / (2.5 * 1.00005)
        {1004, 1005, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_DOUBLE_EQ(m[nodeOf(nodes, c.from)][nodeOf(nodes, c.to)], c.weight);
    }
}

// Compares fillMatrix with Road::getDistance on the real catalogue, so both computations of a
// road's length have to agree.
TEST_F(MarchRulesTest, MatrixOnTheShippedCatalogue) {
    auto* cache = DataCacheManager::getInstance();
    eng::FileUtils::getInstance()->setSearchPaths({testsupport::repoResources() + "/"});
    ASSERT_TRUE(CatalogueLoader::loadCities("new/plist/city.xml", cache->cityMap));
    ASSERT_TRUE(CatalogueLoader::loadRoads("new/plist/road.xml", cache->roadList));
    eng::FileUtils::getInstance()->setSearchPaths({});
    // With one owner for all cities both directions of a road are filled; a foreign end would
    // leave its own row at -1.
    for (auto& entry : cache->cityMap) entry.second->owner_country = 7;
    const auto nodes = cityNodes(cache->cityMap);
    ASSERT_EQ(nodes.size(), static_cast<size_t>(kNodes));
    fillMatrix(*reinterpret_cast<Matrix*>(m.get()), nodes, cache->roadList, 7);
    int roads = 0;
    for (const RoadPtr& r : cache->roadList) {
        const int a = nodeOf(nodes, r->city1), b = nodeOf(nodes, r->city2);
        if (a < 0 || b < 0) continue;
        ++roads;
        EXPECT_DOUBLE_EQ(m[a][b], r->getDistance()) << r->id;
        EXPECT_DOUBLE_EQ(m[b][a], r->getDistance()) << r->id;
    }
    // Guards against a loop that skipped every road and so compared nothing.
    EXPECT_GT(roads, 0);
    // A path through the graph: the first road's ends are one road apart.
    CGraph graph;
    ASSERT_TRUE(graph.SetGraph(m.get(), kNodes));
    const RoadPtr first = cache->roadList.front();
    // The graph must be set before the start point, and the start point before a way is asked for.
    ASSERT_TRUE(graph.SetStartPointNdo(nodeOf(nodes, first->city1)));
    int path[kNodes];
    int count = 0;
    // At most, not equal: traffic shortens roads, so a detour over busy cities can be shorter than
    // the direct road.
    EXPECT_LE(graph.GetBestWay(nodeOf(nodes, first->city2), path, count), first->getDistance());
}

// The ids run past the last node by five. The lowest kNodes ids are kept, so 1000 + kNodes - 1
// takes the last index and the next id has no node.
TEST_F(MarchRulesTest, FewerCitiesAndTooManyCities) {
    std::map<int, CityPtr> many;
    for (int i = 0; i < kNodes + 5; ++i) {
        auto c = std::make_shared<City>();
        c->id = 1000 + i;
        many[c->id] = c;
    }
    const auto nodes = cityNodes(many);
    EXPECT_EQ(nodes.size(), static_cast<size_t>(kNodes));
    EXPECT_EQ(nodeOf(nodes, 1000 + kNodes), -1);
    EXPECT_EQ(nodeOf(nodes, 1000 + kNodes - 1), kNodes - 1);
    EXPECT_TRUE(cityNodes({}).empty());
}

// Seconds are factor * way / speed, here 100 * 1000 / 10 = 10000. A foreign target with an owner
// adds the 60 extra seconds, and from 02:00 up to 06:00 its factor doubles: 200 * 1000 / 10 + 60 =
// 20060. Ownerless targets and the home target at war get neither.
TEST_F(MarchRulesTest, MarchSecondsByHourAndTarget) {
    const Tuning tuning{100, 1, 60};
    const Target own{false, 7, 0}, foreign{true, 3, 0}, ownerless{true, 0, 0}, war{false, 7, 1};
    struct Case {
        int hour;
        Target target;
        int seconds;
    } cases[] = {
        {1, own, 10000},  {2, own, 10000},  {5, own, 10000},  {6, own, 10000},
        {1, foreign, 10060}, {2, foreign, 20060}, {5, foreign, 20060}, {6, foreign, 10060},
        {1, ownerless, 10000}, {2, ownerless, 10000}, {5, ownerless, 10000}, {6, ownerless, 10000},
        {2, war, 10000}, {5, war, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hour " + std::to_string(c.hour) + " owner " + std::to_string(c.target.ownerCountry));
        // The last minute of the hour shows that only the hour decides: 01:59 is still day and
        // 05:59 still night.
        const long long now = kJan31 + c.hour * 3600 + 59 * 60;
        EXPECT_EQ(utc8Hour(now), c.hour);
        EXPECT_EQ(marchSeconds(marchFactor(tuning, c.target, now), 1000, 10, tuning, c.target), c.seconds);
    }
    // The night switch off, no way, no speed.
    EXPECT_EQ(marchFactor({100, 0, 60}, foreign, kJan31 + 3 * 3600), 100);
    // A way of -1 or 0 and a speed of 0 all give 0 seconds, so nothing is divided by zero and no
    // negative time comes out.
    EXPECT_EQ(marchSeconds(100, -1, 10, tuning, own), 0);
    EXPECT_EQ(marchSeconds(100, 0, 10, tuning, own), 0);
    EXPECT_EQ(marchSeconds(100, 1000, 0, tuning, own), 0);
    // More than 100 hours, and no overflow past the int range.
    EXPECT_EQ(marchSeconds(100, 360005, 100, tuning, own), 360005);
    // The product is 1e18, far beyond an int, and is held at INT_MAX.
    EXPECT_EQ(marchSeconds(1e9, 1e9, 1, tuning, own), INT_MAX);
}

// The items are read by position: factor, night switch, extra seconds. Those the text lacks become
// 0, which also leaves the night switch off.
TEST_F(MarchRulesTest, ClientParamsWithFewerItemsReadAsZero) {
    UserInfo::getInstance()->client_params = "250";
    const Tuning t = tuningFromClientParams();
    EXPECT_EQ(t.factor, 250);
    EXPECT_EQ(t.nightSwitch, 0);
    EXPECT_EQ(t.extraSeconds, 0);
    UserInfo::getInstance()->client_params = "";
    EXPECT_EQ(tuningFromClientParams().factor, 0);
}

// A hero is weak when his power is below the day's limit, the target is foreign or at war, and
// either he is mandated or the player's level is below the level limit. Both comparisons are
// strict, so a value equal to its limit is not marked.
TEST_F(MarchRulesTest, WeakHeroMark) {
    const long long open = kJan31;
    const Target own{false, 7, 0}, foreign{true, 3, 0}, war{false, 7, 1};
    struct Case {
        int days;
        double power;
        Target target;
        bool mandated;
        int playerLevel;
        bool weak;
    } cases[] = {
        {4, 0, foreign, false, 1, false},      // under 5 days nobody is marked
        {5, 499.9, foreign, false, 11, true},  // limit 500, level limit 12
        {5, 500, foreign, false, 11, false},
        {5, 100, foreign, false, 12, false},   // the player's level reaches the limit
        {5, 100, own, false, 1, false},
        {5, 100, war, false, 1, true},         // a target at war counts at home too
        {60, 1999, foreign, false, 29, true},  // limits 2000 and 30
        {60, 1999, foreign, false, 30, false},
        {60, 1999, foreign, true, 99, true},   // mandated: the level plays no part
        {60, 2000, foreign, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("days " + std::to_string(c.days) + " power " + std::to_string(c.power));
        // Five seconds past the full day must still count as the same number of whole days.
        const Limits l = limitsFor(open + c.days * 86400LL + 5, open);
        EXPECT_EQ(l.days, c.days);
        EXPECT_EQ(isWeak(c.power, l, c.target, c.mandated, c.playerLevel), c.weak);
    }
    const Limits d4 = limitsFor(open + 4 * 86400LL, open), d5 = limitsFor(open + 5 * 86400LL, open),
                 d60 = limitsFor(open + 60 * 86400LL, open);
    // A limit of 0 marks nobody, since even a power of 0 is not below it.
    EXPECT_EQ(d4.power, 0);
    EXPECT_EQ(d4.level, 11);
    EXPECT_EQ(d5.power, 500);
    // The limit rises by 30 from day 5 to day 6. At that pace day 60 would reach 500 + 55 * 30 =
    // 2150, yet 2000 is expected there.
    EXPECT_EQ(limitsFor(open + 6 * 86400LL, open).power, 530);
    EXPECT_EQ(d60.power, 2000);
    EXPECT_EQ(d60.level, 30);
}

// The number passed counts the cities on the way, both ends included: 3 cities are 2 roads at 50
// each, so 100. A single city means no road, and without a way the count is ignored.
TEST_F(MarchRulesTest, StaminaCountsTheRoadsOfAWayFound) {
    EXPECT_EQ(staminaNeeded(true, 3), 100);
    EXPECT_EQ(staminaNeeded(true, 1), 0);
    EXPECT_EQ(staminaNeeded(false, 5), 0);
}

// Unselected rows count for nothing, so the 9000 seconds of the second row do not become the
// longest march.
TEST_F(MarchRulesTest, SelectionTotalsAndAcceleration) {
    const std::vector<RowState> rows = {{true, 100, 3601}, {false, 50, 9000}, {true, 20, 0}};
    const Totals plain = selectionTotals(rows, false);
    EXPECT_EQ(plain.count, 2);
    EXPECT_EQ(plain.soldiers, 120);
    EXPECT_EQ(plain.longest, 3601);
    EXPECT_EQ(plain.fee, 0);
    EXPECT_FALSE(plain.accelerate);
    const Totals fast = selectionTotals(rows, true);
    // Acceleration halves in whole numbers and adds one second: 3601 / 2 + 1 = 1801. This is also
    // why an empty selection gives 1 below.
    EXPECT_EQ(fast.longest, 1801);
    EXPECT_EQ(fast.fee, 100);
    EXPECT_TRUE(fast.accelerate);
    EXPECT_EQ(selectionTotals({}, true).longest, 1);
    // Soldiers past the end of the range stop there.
    EXPECT_EQ(selectionTotals({{true, INT_MAX, 10}, {true, 1073741824, 20}}, false).soldiers, INT_MAX);

    const long long now = kJan31 + 10 * 3600;  // 10:00:00 UTC+8
    // The clock takes the full 3601 seconds and does the halving itself, so a longest time from
    // accelerated totals must not be passed in. Without acceleration it still adds one second:
    // 3602 seconds after 10:00:00.
    EXPECT_EQ(arrivalClock(now, 3601, true), "10:30:01");
    EXPECT_EQ(arrivalClock(now, 3601, false), "11:00:02");
}

// The default is the arrival's hour and minute plus two minutes, seconds dropped: 23:30 plus 1801
// seconds is 00:00:01, shown as 00:02. Whole days fall away, so 30 hours give 05:32. A longest
// time of 0 or 1 sets no default.
TEST_F(MarchRulesTest, PlannedArrivalDefaults) {
    const long long now = kJan31 + 23 * 3600 + 30 * 60;  // 23:30 UTC+8
    struct Case {
        int longest;
        bool set;
        int hour, minute;
    } cases[] = {{0, false, 0, 0}, {1, false, 0, 0}, {2, true, 23, 32}, {1801, true, 0, 2}, {3600 * 30, true, 5, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longest);
        int hour = -1, minute = -1;
        EXPECT_EQ(plannedDefault(now, c.longest, &hour, &minute), c.set);
        if (c.set) {
            EXPECT_EQ(hour, c.hour);
            EXPECT_EQ(minute, c.minute);
        }
    }
}

// The device's zone changes nothing: run under UTC and under a zone with daylight saving.
TEST_F(MarchRulesTest, ArriveTimeOnTheUtc8CalendarUnderTwoZones) {
    // December 31 of the year before, so that the next day also changes the year.
    const long long dec31 = kJan31 - 31 * 86400LL;
    struct Case {
        long long now;
        const char *h, *m, *s;
        bool nextDay;
        const char* expected;
    } cases[] = {
        {kJan31 + 3600, "25", "00", "00", false, "2027-02-01 01:00:00"},
        {kJan31 + 3600, "10", "05", "09", true, "2027-02-01 10:05:09"},
        {kJan31 + 3600, "", "", "", false, "2027-01-31 00:00:00"},
        {kJan31 + 3600, "x", "75", "61", false, "2027-01-31 01:16:01"},
        {dec31 + 20 * 3600, "23", "59", "59", true, "2027-01-01 23:59:59"},
        {dec31 + 20 * 3600, "47", "", "", false, "2027-01-01 23:00:00"},
        // 07:00 of Dec 31 in UTC+8 is still Dec 30 in UTC.
        {dec31 + 7 * 3600, "08", "00", "00", false, "2026-12-31 08:00:00"},
    };
    const char* saved = std::getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
    const std::string restore = saved ? saved : "";
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ before any time function runs.
        tzset();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.expected);
            EXPECT_EQ(arriveTime(c.now, c.h, c.m, c.s, c.nextDay), c.expected);
        }
        EXPECT_EQ(utc8Hour(kJan31 + 2 * 3600), 2);
    }
    // A zone that was not set is removed rather than set to an empty text, which would mean UTC
    // instead of the system's zone.
    if (saved) setenv("TZ", restore.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Leading digits are read up to the first other character. A number too large for an int gives 0,
// not the largest int.
TEST_F(MarchRulesTest, BoxNumbers) {
    EXPECT_EQ(boxNumber("07"), 7);
    EXPECT_EQ(boxNumber(""), 0);
    EXPECT_EQ(boxNumber("ab"), 0);
    EXPECT_EQ(boxNumber("99999999999999"), 0);
    EXPECT_EQ(boxNumber("3x"), 3);
}

}  // namespace
