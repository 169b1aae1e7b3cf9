/*
 * Plans how much food each row receives, as plain arithmetic without state. Slider and typed input
 * both cut their row to what the other rows leave of the balance, while fillAll hands the balance
 * out from the first row on.
 */
#include "march/SupplyRules.h"

#include <algorithm>
#include <climits>

#include "core/Formulas.h"
#include "ui/AmountEntry.h"

namespace supply_rules {

int room(int loadSpace, int currentFood) {
    return static_cast<int>(std::clamp<long long>(1LL * loadSpace - currentFood, INT_MIN, INT_MAX));
}

namespace {
int leftOf(int balance, int others) { return static_cast<int>(std::max<long long>(0, 1LL * balance - others)); }
}  // namespace

Row fromSlider(int pct, int rm, int others, int balance) {
    Row r;
    if (rm < 0) return r;
    pct = std::clamp(pct, 0, 100);
    r.addition = g_truncatedInt(static_cast<float>(pct) / 100.0f * static_cast<float>(rm));
    // Only the food is cut; the slider stays at pct even when the balance gives less.
    r.addition = std::min(r.addition, leftOf(balance, others));
    r.percent = pct;
    return r;
}

Row fromTyped(int typed, int currentFood, int loadSpace, int others, int balance) {
    Row r;
    const int rm = room(loadSpace, currentFood);
    if (rm <= 0) return r;
    // Room above 0 means currentFood is below loadSpace, which std::clamp needs for its bounds.
    const int value = std::clamp(typed, currentFood, loadSpace);
    r.addition = std::min(value - currentFood, leftOf(balance, others));
    r.percent = amount_entry::percentOf(r.addition, rm);
    return r;
}

std::vector<Row> fillAll(int balance, const std::vector<int>& rooms) {
    std::vector<Row> rows(rooms.size());
    long long given = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i] <= 0) continue;
        const long long rest = balance - given;
        // Balance 130 with rooms 100, 50 and 80 gives 100, 30 and 0: the first row that cannot be
        // filled takes the rest and ends the loop.
        if (rest < rooms[i]) {
            rows[i].addition = static_cast<int>(std::max<long long>(0, rest));
            rows[i].percent = amount_entry::percentOf(rows[i].addition, rooms[i]);
            break;
        }
        rows[i].addition = rooms[i];
        rows[i].percent = 100;
        given += rooms[i];
    }
    return rows;
}

}  // namespace supply_rules
