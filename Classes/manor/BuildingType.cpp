/*
 * Works out what a building kind costs, how long its work takes and what it yields, each from a
 * formula over the level, and builds the table from kind numbers to texts. The kind picks the
 * coefficients; the sums run in a wider type than the result, so an absurd level ends at the edge
 * of the int range instead of wrapping round.
 */
#include "manor/BuildingType.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/TextTable.h"

namespace {
int clamped(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// NaN is the one value unequal to itself and becomes 0. The range is tested before the cast,
// because converting an out-of-range double to int is undefined.
int clamped(double v) { return !(v == v) ? 0 : v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v); }
// Past this every formula is beyond the int range anyway; below it the squares fit 64 bits.
long long wideLevel(int lvl) { return std::clamp<long long>(lvl, -(1LL << 20), 1LL << 20); }
} // namespace

// Levels come from the server: the sums are taken wide and kept in the int range.
int BuildingType::getNeedResource(int lvl) const {
    const long long level = wideLevel(lvl);
    long long r = 0;
    if (type == 50)
        r = 15 * level * level + 100 * level - 75;
    else if (type == 40 || type == 60)
        r = 15 * level * level;
    else
        r = 12 * level * level;
    // The division drops the remainder: kind 50 at level 2 sums to 60 + 200 - 75 = 185 and costs
    // 37, kind 10 at level 2 sums to 48 and costs 9.
    return clamped(r / 5);
}

int BuildingType::getNeedTime(int level, int reduction) const {
    // A percentage: each level of reduction takes three points off, so 5 leaves 85. Kind 60
    // ignores it.
    const double f = static_cast<double>(100 - 3LL * reduction);
    const double l = static_cast<double>(level);
    double minutes = 0;
    if (type == 50)
        minutes = (std::pow(l, 3) / 8.0 + std::pow(l - 1, 2)) * f / 100.0;
    else if (type == 60)
        minutes = std::pow(l, 3) / 8.0;
    else
        minutes = std::pow(l, 3) / 5.0 * f / 100.0;
    const float seconds = static_cast<float>(minutes) * 60.0f;
    // The fraction of a second is cut before the 2 is added, and the addition is wide so that
    // INT_MAX cannot overflow. Kind 60 at level 2 takes 8 / 8 = 1 minute, hence 62.
    return clamped(static_cast<long long>(clamped(static_cast<double>(seconds))) + 2);
}

int BuildingType::getOutput(int lvl) const {
    // Integer parts exact up to 2^53, so a sane level gives the same double as in int.
    const long long level = wideLevel(lvl);
    // The products are truncated, not rounded: kind 30 at level 1 gives 66 * 0.6 = 39.6, so 39.
    switch (type) {
    case 50: return clamped(static_cast<double>(60 * level + 90) * 0.3);
    case 40: return clamped(static_cast<double>(60 * level + 90) * 0.2);
    case 30: return clamped(static_cast<double>(6 * level * level + 60) * 0.6);
    case 20: return clamped(static_cast<double>(5 * level * level + 60) * 0.6);
    case 10: return clamped(static_cast<double>(4 * level * level + 60) * 0.6);
    default: return clamped(3 * level);
    }
}

BuildingKinds g_makeBuildingKinds() {
    static const struct {
        int kind;
        const char* name;
        const char* memo;
    } kKinds[] = {
        {10, "kuang_chang", "kuang_chang_memo"}, {20, "lin_chang", "lin_chang_memo"},
        {30, "nong_chang", "nong_chang_memo"},   {40, "min_ju", "min_ju_memo"},
        {50, "bing_ying", "bing_ying_memo"},     {60, "jiang_zao_si", "jiang_zao_si"},
    };
    BuildingKinds kinds;
    for (const auto& k : kKinds) kinds[k.kind] = BuildingType(k.kind, g_getText(k.name), g_getText(k.memo));
    return kinds;
}

// The table comes in by value, so operator[] on an unknown bId adds its blank entry to the local
// copy and leaves the caller's table as it was.
BuildingType ManorBuilding::getBuildingType(BuildingKinds kinds) const { return kinds[bId]; }
