/*
 * Plain arithmetic without state, where sums and products that could exceed int are widened first
 * and fractions are cut off.
 */
#include "city/RepairRules.h"
#include "core/Formulas.h"

#include <algorithm>
#include <cstdint>

namespace repair_rules {

int effect(const HeroFigures& h, int t, bool doubled) {
    if (t < 1) return 0;
    const double l = h.leadership, i = h.intelligence, p = h.politicTrend, s = h.soldiers;
    // With leadership 400, intelligence 200, trend 0, 400 soldiers and one time: 2 * (2 * 1 * 1 +
    // 1) = 6. It is truncated before the skill factor applies.
    double e = g_truncatedInt(2.0 * t * (((l + 2.0 * i) / 800.0 + 1.0) * (20.0 * p / 100.0 + 1.0) * s / 400.0 + 1.0));
    if (h.skill == 708) e = g_truncatedInt(e * ((25.0 * p / 100.0 + 1.0) * ((h.kind - 10.0) / 200.0 + 1.0)));
    const int out = g_truncatedInt(e);
    return doubled ? g_clampedInt(out * 2LL) : out;
}

// Later bands earn less: 300 gives 20 * 200 + 15 * 100 = 5500, divided by 4 is 1375.
int experienceOf(int a) {
    std::int64_t sum = 20LL * std::min(a, 200);
    if (a > 200) sum += 15LL * std::min(a - 200, 200);
    if (a > 500) sum += 10LL * std::min(a - 500, 500);
    if (a > 1000) sum += 3LL * (static_cast<std::int64_t>(a) - 1000);
    return static_cast<int>(sum / 4);
}

int experience(int e, int additionPercent) {
    return g_truncatedInt(experienceOf(e) * (additionPercent / 100.0 + 1.0));
}

int timesOnChoice(int stamina) {
    const int s = stamina / kStaminaPerTime;
    return s <= 1 ? 0 : s - 1;
}

int copper(int troops, int times) { return g_clampedInt(static_cast<std::int64_t>(troops) * times / 40); }

int raisedCityValue(int value, int gained) {
    const std::int64_t v = static_cast<std::int64_t>(value) + gained;
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kCityValueCap));
}

}  // namespace repair_rules
