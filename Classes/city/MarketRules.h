#pragma once
// The market's figures as free functions: the share a slider gives in single precision, the
// exchange fee, and the buying rates by the age of the game server. Totals, fees and products are
// taken in 64 bits so that large stocks cannot wrap.
#include <cstdint>

namespace market_rules {

// truncate(percent / 100 * whole) in single precision, never more than whole nor below 0 (a float
// cannot hold every large stock exactly: 100 % of 123,456,789 rounds up on the way).
int singleShare(int percent, int whole);
// truncate(amount * 100 / whole) in single precision, 0 for a whole of 0 or less, at most 100.
int singlePercent(int amount, int whole);
// 100 silver for every started million of the total: ((total - 1) / 1,000,000 + 1) * 100.
std::int64_t exchangeFee(std::int64_t total);

// Whole days since the server opened (0 before the opening or without an opening time).
int serverDays(int now, int openingTime);
int foodRate(int days);    // food, iron and wood: 150 + 30 a day
int copperRate(int days);  // 5 + 5 a day
// rate * gold, kept within an int for the cache's resources.
int bought(int rate, int gold);

}  // namespace market_rules
