/*
 * Turns experience into levels, the server clock into spans and dates, and counts into short
 * display text. Hero and player levels share one scheme: a need per level, a running total of
 * those needs, and a search that adds them up until the total passes the given experience. The
 * tuning terms are read from the client parameters during the call, so results change when those
 * do. Level sums and clock differences run in long long and are clamped on the way out, because
 * server numbers may lie near the ends of the int range.
 */
#include "core/Formulas.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/ClientParams.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"

int g_serverTime_sec = 0;
int g_hero_highest_lvl = 60;
int g_user_highest_lvl = 60;

int g_clampedInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int g_truncatedInt(double v) {
    // NaN is the one value unequal to itself and would slip past both range checks below; casting
    // it, or a double out of range, to int is undefined.
    if (!(v == v)) return 0;
    if (v >= INT_MAX) return INT_MAX;
    if (v <= INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void g_tickServerClock() {
    if (g_serverTime_sec < INT_MAX) ++g_serverTime_sec;
}

int g_secondsUntil(int end) { return g_clampedInt(static_cast<long long>(end) - g_serverTime_sec); }

int g_secondsSince(int start) { return g_clampedInt(static_cast<long long>(g_serverTime_sec) - start); }

int g_serverTimePlus(long long seconds) {
    // Far past any span a reply can give; keeps the sum itself in range.
    seconds = seconds > INT_MAX ? INT_MAX : seconds < INT_MIN ? INT_MIN : seconds;
    return g_clampedInt(g_serverTime_sec + seconds);
}

namespace {
// Any level the formulas could meet lies far below this; it only bounds the loops when the
// server's tuning terms are negative or absurd.
const int kLevelSearchLimit = 100000;

int clampInt(long long v) { return g_clampedInt(v); }

long long heroNeed(long long n, long long addend) { return (n - 1) * (n - 1) * 100 + addend; }

long long userNeed(long long n, long long slope) {
    double m = static_cast<double>(n - 1);
    // Only this part is truncated, before the integer terms join it. For n = 2 and slope 10: 10 +
    // trunc(0.2 * 31) + 60 = 76.
    double cubic = m * m * m / 10.0 * 2.0 * static_cast<double>(n + 29);
    return (n - 1) * slope + static_cast<long long>(std::trunc(cubic)) + 60;
}
}  // namespace

int g_getHeroUpgrdeNeed(int n) { return clampInt(heroNeed(n, g_clientParamInt(10))); }

int g_getTotalHeroUpgrdeNeed(int n) {
    long long addend = g_clientParamInt(10);
    long long sum = 0;
    for (int k = 1; k <= n && k <= kLevelSearchLimit; ++k) sum += heroNeed(k, addend);
    return clampInt(sum);
}

int g_getHeroLevel(int experience) {
    if (experience == 0) return 1;
    long long addend = g_clientParamInt(10);
    long long sum = 0;
    int n = 1;
    for (; n <= kLevelSearchLimit; ++n) {
        sum += heroNeed(n, addend);
        // With an addend of 0 the totals run 0, 100, 500, so experience 100 to 499 gives level 2.
        if (sum > experience) return n - 1;
    }
    return n - 1;
}

int g_getHeroMaxExp() { return g_getTotalHeroUpgrdeNeed(g_hero_highest_lvl) - 1; }

int g_getUserUpgrdeNeed(int n) { return clampInt(userNeed(n, g_clientParamInt(11))); }

int g_getTotalUserUpgrdeNeed(int n) {
    long long slope = g_clientParamInt(11);
    long long sum = 0;
    for (int k = 1; k <= n && k <= kLevelSearchLimit; ++k) sum += userNeed(k, slope);
    return clampInt(sum);
}

int g_getUserLevel(int experience) {
    if (experience == 0) return 1;
    long long slope = g_clientParamInt(11);
    long long sum = 0;
    int n = 1;
    for (; n <= kLevelSearchLimit; ++n) {
        sum += userNeed(n, slope);
        // Need n leads from level n to n + 1, so the answer is n, not n - 1 as for heroes. With
        // slope 0 the totals run 60, 126, and experience 60 to 125 gives level 2.
        if (sum > experience) return n;
    }
    return n;
}

int g_getUserMaxExp() { return g_getTotalUserUpgrdeNeed(g_user_highest_lvl) - 1; }

std::string g_dateToString(int seconds, const std::string& format) {
    // Shift to UTC+8 and break the result down as UTC: the machine's zone never enters.
    long long adjusted = static_cast<long long>(seconds) + 28800;
    std::time_t t = static_cast<std::time_t>(adjusted);
    std::tm tm{};
    char buf[100];
    buf[0] = '\0';
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so it is
    // emptied again before use.
    if (gmtime_r(&t, &tm) == nullptr || std::strftime(buf, sizeof buf, format.c_str(), &tm) == 0) buf[0] = '\0';
    eng::log("%lld: %s", adjusted, buf);
    return buf;
}

std::string g_getTimeDiffString(int seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    // 3725 gives 01:02:05 and 90000 gives 25:00:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

int g_timeDiffValue() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&now, &tm) == nullptr) return 0;
    // tm_isdst is negative when the state is unknown, which counts as 0 here.
    return tm.tm_isdst > 0 ? 1 : 0;
}

std::string g_simplifyDigital(int value) {
    if (value > 99999999) return g_formatString(g_getText("num_yi"), {static_cast<double>(value) / 100000000.0});
    // Whole units only: 123456 passes 12 to the text, while the branch above passes a fraction.
    // Negative numbers fail both tests and print in full.
    if (value > 9999) return g_formatString(g_getText("num_wan"), {value / 10000});
    return std::to_string(value);
}
