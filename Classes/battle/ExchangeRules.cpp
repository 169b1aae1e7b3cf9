/*
 * Computes how food and soldiers are split between two sides from a percentage, keeping the total
 * and clamping results to the int range.
 */
#include "battle/ExchangeRules.h"

#include <algorithm>
#include <climits>

#include "ui/AmountEntry.h"

namespace exchange_rules {

namespace {
int toInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// a * b / 100 as the integer product over 100.0, truncated.
int shareOf(int pct, int whole) { return toInt(static_cast<long long>(static_cast<double>(1LL * pct * whole) / 100.0)); }
}  // namespace

int capacity(int loadage, int soldiers) {
    // A negative load or count yields 0, not a negative limit.
    if (loadage <= 0 || soldiers <= 0) return 0;
    return toInt(1LL * loadage * soldiers);
}

int fights(int food, int perFight) {
    if (perFight <= 0) return 0;
    return toInt(static_cast<long long>(static_cast<double>(food) / perFight));
}

FoodSplit moveFood(int pct, int totalFood, int ownCapacity, int otherCapacity) {
    FoodSplit s;
    // The percentage is of the own capacity, then bounded so the rest fits the other side. With
    // 100 food and capacities 120 and 60, 50 percent gives 60 and 40; 10 percent gives 12, raised
    // to 40, leaving 60.
    long long f = shareOf(pct, ownCapacity);
    if (f > totalFood)
        f = totalFood;
    else if (f < 1LL * totalFood - otherCapacity)
        f = 1LL * totalFood - otherCapacity;
    s.own = toInt(f);
    s.other = toInt(totalFood - f);
    s.otherPercent = amount_entry::percentOf(s.other, otherCapacity);
    return s;
}

SoldierSplit moveSoldiers(int pct, bool sameType, int ownCount, int otherCount, int ownLimit, int otherLimit) {
    SoldierSplit s;
    const long long total = sameType ? 1LL * ownCount + otherCount : ownCount;
    // Own soldiers may not drop below what the other side cannot hold.
    const long long lower = sameType ? total - otherLimit : ownCount;
    long long n = shareOf(pct, ownLimit);
    if (n > total)
        n = total;
    else if (n < lower)
        n = lower;
    // Different types cannot be mixed, so the default split is returned.
    if (!sameType) return s;
    s.moves = true;
    s.own = toInt(n);
    s.other = toInt(total - n);
    s.otherPercent = amount_entry::percentOf(static_cast<double>(total - n), otherLimit);
    return s;
}

// Moves the excess across: 120 and 50 with capacities of 100 become 100 and 70.
FoodPair fitFood(int firstFood, int secondFood, int firstCapacity, int secondCapacity) {
    FoodPair p{firstFood, secondFood};
    if (firstFood > firstCapacity) {
        p.second = toInt(1LL * secondFood + firstFood - firstCapacity);
        p.first = firstCapacity;
    } else if (secondFood > secondCapacity) {
        p.first = toInt(1LL * firstFood + secondFood - secondCapacity);
        p.second = secondCapacity;
    }
    return p;
}

}  // namespace exchange_rules
