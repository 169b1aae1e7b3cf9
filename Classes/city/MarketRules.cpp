/*
 * Pure calculations without shared state; each function guards its own range, so callers may pass
 * empty stocks or extreme values.
 */
#include "city/MarketRules.h"

#include <algorithm>
#include <limits>

namespace market_rules {

int singleShare(int percent, int whole) {
    if (whole <= 0) return 0;
    const float share = static_cast<float>(percent) / 100.0f * static_cast<float>(whole);
    if (!(share > 0)) return 0;
    // Returns whole itself instead of converting a float that may lie above it; 33 % of 10 passes
    // on as 3.3 and gives 3.
    if (share >= static_cast<float>(whole)) return whole;
    return static_cast<int>(share);
}

int singlePercent(int amount, int whole) {
    if (whole <= 0) return 0;
    const float p = static_cast<float>(amount) * 100.0f / static_cast<float>(whole);
    // Clamped before the conversion, so a huge quotient cannot overflow the int; 1 of 3 gives 33.
    return static_cast<int>(std::clamp(p, 0.0f, 100.0f));
}

// Subtracting 1 keeps a full million in its own step: 1,000,000 costs 100 and 1,000,001 costs 200.
std::int64_t exchangeFee(std::int64_t total) { return ((total - 1) / 1000000 + 1) * 100; }

int serverDays(int now, int openingTime) {
    if (openingTime <= 0 || now <= openingTime) return 0;
    return static_cast<int>((static_cast<std::int64_t>(now) - openingTime) / 86400);
}

int foodRate(int days) { return 150 + 30 * days; }
int copperRate(int days) { return 5 + 5 * days; }

int bought(int rate, int gold) {
    const std::int64_t v = static_cast<std::int64_t>(rate) * gold;
    // 240 * 10,000,000 is 2,400,000,000 and is cut to 2,147,483,647.
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace market_rules
