/*
 * Keeps the numbers for giving a hero one soldier type, a count and food. Chosen soldiers leave
 * the free counts at once, so free plus count stays constant while the count moves. resetFree
 * comes first, chooseType then takes one soldier, and dropType must return the old troop before
 * another type is chosen.
 */
#include "manor/TroopOrganisation.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/UserInfo.h"
#include "ui/AmountEntry.h"

// Level 5 gives 5 * 5 / 100 + 1 = 1.25.
float TroopOrganisation::loadFactorOf(int transportLevel) {
    return static_cast<float>(transportLevel * 5.0 / 100.0 + 1);
}

// With consume 2, n 100 and a politic total of 4 the divisor is 200 * 0.8 = 160, so an f of 1000
// gives 6. An unknown type or a total of 20 or more leaves no positive divisor and gives 0.
int TroopOrganisation::hitTimes(const Hero& hero, int t, int n, int f) {
    SoilderPtr soldier = DataCacheManager::getInstance()->getSoilder(t);
    const int consume = soldier ? soldier->consume : 0;
    const double divisor = (static_cast<double>(consume) * n) * (1 - hero.getPoliticTrendTotal() * 0.05);
    if (!(divisor > 0)) return 0;
    return g_truncatedInt(f / divisor);
}

HeroPtr TroopOrganisation::hero() const {
    return heroId ? DataCacheManager::getInstance()->getHeroById(heroId) : nullptr;
}

int TroopOrganisation::troopLimit() const {
    HeroPtr h = hero();
    return h ? h->getMaxSolidersNum() : 0;
}

// An out-of-range type gets a spare int, zeroed at every call: it reads as 0 and writes to it are
// lost.
int& TroopOrganisation::freeOf(int t) {
    static int none = 0;
    none = 0;
    return t >= 1 && t <= kTypes ? freeCounts[static_cast<size_t>(t)] : none;
}

void TroopOrganisation::resetFree(const std::map<int, int>& stock) {
    freeCounts.fill(0);
    for (const auto& entry : stock) freeOf(entry.first) = entry.second;
}

bool TroopOrganisation::chooseType(int t) {
    if (freeOf(t) < 1) return false;
    type = t;
    count = 1;
    food = 0;
    freeOf(t) -= 1;
    return true;
}

int TroopOrganisation::guideType(int wanted) const {
    auto freeAt = [this](int t) { return t >= 1 && t <= kTypes ? freeCounts[static_cast<size_t>(t)] : 0; };
    // The type already chosen stays valid even when none of it is left free.
    if (wanted == type && type != 0) return wanted;
    if (freeAt(wanted) > 0) return wanted;
    for (int t = 1; t <= kTypes; ++t)
        if (freeAt(t) > 0) return t;
    return 0;
}

// Leaves type and count set, so call it once per chosen troop.
void TroopOrganisation::dropType() {
    if (type) freeOf(type) = wideSum(freeOf(type), count);
}

// With 40 free and a count of 10, setting 25 leaves 25 free. True means the food was cut to the
// new capacity; n is limited by the callers.
bool TroopOrganisation::setCount(int n) {
    freeOf(type) = g_clampedInt(static_cast<long long>(freeOf(type)) + count - n);
    count = n;
    const int cap = capacity();
    if (food > cap) {
        food = cap;
        return true;
    }
    return false;
}

bool TroopOrganisation::setCountFromPercent(int percent) {
    int n = amount_entry::shareOf(percent, troopLimit());
    const int available = wideSum(count, freeOf(type));
    if (available < n)
        n = available;
    else if (n == 0)
        n = 1;
    return setCount(std::max(n, 1));
}

// With 60 available and a limit of 50, typing 80 gives 50, and 0 gives 1.
bool TroopOrganisation::setCountTyped(int v) {
    const int available = wideSum(count, freeOf(type));
    if (v > available) v = available;
    if (v > troopLimit()) v = troopLimit();
    return setCount(std::max(v, 1));
}

int TroopOrganisation::capacity() const {
    SoilderPtr soldier = DataCacheManager::getInstance()->getSoilder(type);
    const int loadage = soldier ? soldier->loadage : 0;
    return g_truncatedInt(static_cast<float>(static_cast<long long>(loadage) * count) * loadFactor);
}

int TroopOrganisation::foodInHand() const {
    HeroPtr h = hero();
    return wideSum(UserInfo::getInstance()->food, h ? h->food : 0);
}

// Divides by 100 last, so truncation happens once: 40 percent with loadage 20, 50 soldiers and
// factor 1.25 gives 500, before the limit of the food in hand.
void TroopOrganisation::setFoodFromPercent(int percent) {
    SoilderPtr soldier = DataCacheManager::getInstance()->getSoilder(type);
    const int loadage = soldier ? soldier->loadage : 0;
    const float carried = static_cast<float>(static_cast<double>(std::clamp(percent, 0, 100)) * loadage * count) * loadFactor;
    int f = g_truncatedInt(carried / 100.0);
    f = std::min(f, foodInHand());
    food = std::max(f, 0);
}

void TroopOrganisation::setFoodTyped(int v) {
    v = std::min(v, foodInHand());
    v = std::min(v, capacity());
    food = std::max(v, 0);
}

int TroopOrganisation::fights() const {
    HeroPtr h = hero();
    return h ? hitTimes(*h, type, count, food) : 0;
}
