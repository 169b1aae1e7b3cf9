#pragma once
// Levels from experience, the server clock shown in UTC+8, countdowns and short numbers.
#include <climits>
#include <string>

// The server clock in seconds, set from replies and advanced by the one-second timer.
extern int g_serverTime_sec;
// The clock's one-second step; a clock at the end of its range stays there.
void g_tickServerClock();
// A server number or a sum of them, kept in the int range.
int g_clampedInt(long long v);
// Two server numbers added wide, kept in the int range.
inline int wideSum(int a, int b) { return g_clampedInt(static_cast<long long>(a) + b); }

// Attempts bought: added to those left and taken off those still to buy, each kept in the int range.
inline void g_bookBoughtAttempts(int& times, int& canBuyTimes, int bought) {
    times = wideSum(times, bought);
    canBuyTimes = g_clampedInt(static_cast<long long>(canBuyTimes) - bought);
}
// Whether a number worked wide from server numbers (a tag made of an id) is an int.
inline bool g_fitsInt(long long v) { return v >= INT_MIN && v <= INT_MAX; }
// A real worked from server numbers, truncated toward zero and kept in the int range (0 for NaN).
int g_truncatedInt(double v);
// Seconds from the server clock to `end` (negative once past), kept in the int range.
int g_secondsUntil(int end);
// Seconds from `start` to the server clock, kept in the int range.
int g_secondsSince(int start);
// The clock `seconds` on (back when negative), kept in the int range.
int g_serverTimePlus(long long seconds);
extern int g_hero_highest_lvl;
extern int g_user_highest_lvl;

// Experience from hero level n - 1 to n: (n - 1)^2 * 100 + client-parameter item 10.
int g_getHeroUpgrdeNeed(int n);
int g_getTotalHeroUpgrdeNeed(int n);
int g_getHeroLevel(int experience);
int g_getHeroMaxExp();

// Experience from player level n to n + 1: (n - 1) * item 11 + trunc((n - 1)^3 / 10 * 2 * (n + 29)) + 60.
int g_getUserUpgrdeNeed(int n);
int g_getTotalUserUpgrdeNeed(int n);
int g_getUserLevel(int experience);
int g_getUserMaxExp();

// Server seconds formatted with a strftime format in UTC+8, whatever the machine's zone.
std::string g_dateToString(int seconds, const std::string& format);
// "%02d:%02d:%02d"; hours are not wrapped. A negative count shows as 00:00:00.
std::string g_getTimeDiffString(int seconds);
// 1 while the machine's local time is in daylight-saving time, else 0.
int g_timeDiffValue();
// Short form: "num_yi" above 99,999,999, "num_wan" above 9,999, the plain number otherwise.
std::string g_simplifyDigital(int value);
