/*
 * Pins the results of the free functions that turn experience, server settings and clock values
 * into levels, costs and display text. The level tests first store a comma-separated list in the
 * UserInfo singleton, because the formulas take their tuning from it. The date tests swap the
 * process time zone instead, and the number tests fill globalString with formats. As these inputs
 * are shared, the core state is reset around each test, and the zone and server clock are put back
 * where they are changed.
 */
#include <climits>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "CoreTestSupport.h"
#include "platform/base/Log.h"

namespace {

class Formulas : public ::testing::Test {
protected:
    void SetUp() override { resetCoreState(); }
    void TearDown() override { resetCoreState(); }
    void params(const char* p) { UserInfo::getInstance()->client_params = p; }
};

// Items 0..9 as zeros, then item 10 and item 11 as given.
std::string withItems(const char* item10, const char* item11 = nullptr) {
    // Ten zeros fill indexes 0 to 9, so the first argument lands at index 10. One argument gives
    // eleven items, two give twelve.
    std::string s = "0,0,0,0,0,0,0,0,0,0," + std::string(item10);
    if (item11) s += std::string(",") + item11;
    return s;
}

// Level n starts at the sum of needs 1 to n. With item 10 at 0 the needs are 0, 100, 400, 900 and
// 1600, so levels start at 0, 100, 500, 1400 and 3000. Item 10 is added to each need: at 50, level
// 1 starts at 50 and 30 gives level 0, yet 0 experience still reports level 1.
TEST_F(Formulas, HeroLevels) {
    struct Case {
        const char* item10;
        int experience;
        int level;
    } cases[] = {{"0", 0, 1},   {"0", 99, 1},   {"0", 100, 2},  {"0", 499, 2}, {"0", 500, 3},
                 {"0", 1399, 3}, {"0", 1400, 4}, {"0", 3000, 5}, {"50", 30, 0}, {"50", 50, 1}, {"50", 0, 1}};
    for (const auto& c : cases) {
        params(withItems(c.item10).c_str());
        EXPECT_EQ(g_getHeroLevel(c.experience), c.level) << "item10 " << c.item10 << " exp " << c.experience;
    }
}

TEST_F(Formulas, HeroNeedsAndCap) {
    params("");
    EXPECT_EQ(g_getHeroUpgrdeNeed(1), 0);
    EXPECT_EQ(g_getHeroUpgrdeNeed(3), 400);
    EXPECT_EQ(g_getTotalHeroUpgrdeNeed(0), 0);
    EXPECT_EQ(g_getTotalHeroUpgrdeNeed(-3), 0);
    EXPECT_EQ(g_getTotalHeroUpgrdeNeed(5), 3000);
    EXPECT_EQ(g_getHeroLevel(g_getTotalHeroUpgrdeNeed(61) - 1), 60);
    // The maximum lies one point below the start of level 60, not of level 61.
    EXPECT_EQ(g_getHeroMaxExp(), g_getTotalHeroUpgrdeNeed(60) - 1);
    params(withItems("50").c_str());
    EXPECT_EQ(g_getHeroUpgrdeNeed(3), 450);
}

// Here the sum of needs 1 to n opens level n + 1, not level n as for heroes: 60 + 66 = 126 opens
// level 3. So one point below total 61 is level 61, where a hero would be level 60.
TEST_F(Formulas, PlayerLevels) {
    struct Case {
        int experience;
        int level;
    } cases[] = {{0, 1}, {59, 1}, {60, 2}, {125, 2}, {126, 3}, {236, 3}, {237, 4}, {475, 5}};
    params("");
    for (const auto& c : cases) EXPECT_EQ(g_getUserLevel(c.experience), c.level) << "exp " << c.experience;
    EXPECT_EQ(g_getUserLevel(g_getTotalUserUpgrdeNeed(61) - 1), 61);
}

TEST_F(Formulas, PlayerNeeds) {
    params("");
    const int plain[] = {60, 66, 111, 238, 495};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(g_getUserUpgrdeNeed(n), plain[n - 1]) << n;
    params(withItems("0", "10").c_str());
    // Item 11 is added n - 1 times: 60 + 0, 66 + 10, 111 + 20, 238 + 30.
    const int sloped[] = {60, 76, 131, 268};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(g_getUserUpgrdeNeed(n), sloped[n - 1]) << n;
    EXPECT_EQ(g_getTotalUserUpgrdeNeed(0), 0);
    EXPECT_EQ(g_getTotalUserUpgrdeNeed(3), 60 + 76 + 131);
}

TEST_F(Formulas, ElevenItemsUseItemTenButNotEleven) {
    params(withItems("50").c_str());  // exactly 11 items
    EXPECT_EQ(g_getHeroUpgrdeNeed(1), 50);
    EXPECT_EQ(g_getUserUpgrdeNeed(2), 66);
    params(withItems("50", "10").c_str());
    EXPECT_EQ(g_getUserUpgrdeNeed(2), 76);
}

// Switches the process-wide TZ for one scope and restores it on exit, so the next zone or test
// starts from the original setting.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // Copied, because the setenv below may invalidate the pointer from getenv.
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own zone data; without tzset it could go on using the old zone.
        tzset();
    }
    ~ZoneGuard() {
        // A variable that was unset must be removed again, as an empty TZ is a different state.
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// The output is shifted by 28800 seconds whatever TZ says: 57600 is 16:00 UTC, so it prints as
// midnight of the next day, and -28800 lands exactly on 1970-01-01 00:00:00.
TEST_F(Formulas, DatesAreUtcPlusEightWhateverTheMachineZone) {
    struct Case {
        int seconds;
        const char* format;
        const char* want;
    } cases[] = {
        {0, "%H:%M:%S", "08:00:00"},
        {0, "%Y-%m-%d %H:%M", "1970-01-01 08:00"},
        {57600, "%Y-%m-%d %H:%M:%S", "1970-01-02 00:00:00"},
        {1700000000, "%Y-%m-%d %H:%M:%S", "2023-11-15 06:13:20"},
        {-28800, "%Y-%m-%d %H:%M:%S", "1970-01-01 00:00:00"},
    };
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata", "Pacific/Kiritimati", "XYZ+11"}) {
        ZoneGuard guard(zone);
        for (const auto& c : cases)
            EXPECT_EQ(g_dateToString(c.seconds, c.format), c.want) << zone << " " << c.seconds;
    }
}

// A result too long for the buffer gives an empty string, not a shortened one; 99 characters still
// fit.
TEST_F(Formulas, DateOutputIsBoundedByItsBuffer) {
    std::string longFormat(150, 'x');
    EXPECT_EQ(g_dateToString(0, longFormat), "");
    EXPECT_EQ(g_dateToString(0, std::string(99, 'y')), std::string(99, 'y'));
}

// Hours do not roll over into days and may grow to three digits: 90000 / 3600 = 25. Negative spans
// show as zero.
TEST_F(Formulas, Countdowns) {
    struct Case {
        int seconds;
        const char* want;
    } cases[] = {{3725, "01:02:05"}, {0, "00:00:00"}, {59, "00:00:59"}, {90000, "25:00:00"}, {-5, "00:00:00"},
                 {360000, "100:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(g_getTimeDiffString(c.seconds), c.want) << c.seconds;
}

// The clock stays a 32-bit second: its tick stops at the end of the range, and differences against
// it, and spans added to it, stay in range whatever a reply sets it or the other end to.
TEST_F(Formulas, TheServerClockAndItsDifferencesAtTheEdges) {
    const int saved = g_serverTime_sec;
    g_serverTime_sec = INT_MAX - 1;
    g_tickServerClock();
    g_tickServerClock();
    EXPECT_EQ(g_serverTime_sec, INT_MAX);
    EXPECT_EQ(g_secondsUntil(INT_MIN), INT_MIN);
    EXPECT_EQ(g_secondsSince(INT_MIN), INT_MAX);
    EXPECT_EQ(g_serverTimePlus(600), INT_MAX);
    g_serverTime_sec = INT_MIN;
    EXPECT_EQ(g_secondsUntil(INT_MAX), INT_MAX);
    EXPECT_EQ(g_serverTimePlus(-10), INT_MIN);
    // The span is first cut to INT_MAX, and INT_MIN + INT_MAX = -1. Adding the full span would
    // have ended at INT_MAX.
    EXPECT_EQ(g_serverTimePlus(static_cast<long long>(INT_MAX) * 4), -1) << "the span stops at its own end first";
    g_serverTime_sec = 1000;
    g_tickServerClock();
    EXPECT_EQ(g_serverTime_sec, 1001);
    EXPECT_EQ(g_secondsUntil(1061), 60);
    EXPECT_EQ(g_secondsSince(991), 10);
    EXPECT_EQ(g_serverTimePlus(-10), 991);
    g_serverTime_sec = saved;
}

// From 10000 the value is divided by 10000 as an integer, so 19999 gives 1; from 100000000 it is
// divided as a fraction, so 250000000 gives 2.5. Negative values are printed unshortened.
TEST_F(Formulas, ShortNumbers) {
    globalString = {{"num_wan", Variant("%dW")}, {"num_yi", Variant("%.1fY")}};
    struct Case {
        int value;
        const char* want;
    } cases[] = {{9999, "9999"}, {10000, "1W"}, {19999, "1W"}, {99999999, "9999W"}, {100000000, "1.0Y"},
                 {250000000, "2.5Y"}, {0, "0"}, {-20000, "-20000"}};
    for (const auto& c : cases) EXPECT_EQ(g_simplifyDigital(c.value), c.want) << c.value;
}

// An integer passed to %s or %n would be used as a pointer. The format is not applied, and the
// bare quotient 20000 / 10000 = 2 is returned without a unit.
TEST_F(Formulas, ShortNumbersSurviveAWrongFormat) {
    globalString = {{"num_wan", Variant("%s%s%n")}};
    eng::LogCapture log;
    EXPECT_EQ(g_simplifyDigital(20000), "2");
}

TEST_F(Formulas, DaylightSavingFollowsTheMachineZone) {
    ZoneGuard guard("UTC");
    EXPECT_EQ(g_timeDiffValue(), 0);
}

}  // namespace
