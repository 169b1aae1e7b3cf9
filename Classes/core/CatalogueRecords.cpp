/*
 * Turns catalogue fields into what screens show: an equipment type into its text, and a road's two
 * city ids into city records and a length, resolved through the cache's city map on each call.
 */
#include "core/CatalogueRecords.h"

#include <cstdlib>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"

std::string Equipment::getTypeName() const {
    switch (type) {
    case 10: return g_getText("weapon_str");
    case 15: return g_getText("amrour_str");
    case 20: return g_getText("book_str");
    default: return g_getText("horse_str");
    }
}

std::shared_ptr<City> Road::getCity1() const { return DataCacheManager::getInstance()->getCityByPoint(city1); }
std::shared_ptr<City> Road::getCity2() const { return DataCacheManager::getInstance()->getCityByPoint(city2); }

int Road::getDistance() const {
    auto a = getCity1();
    auto b = getCity2();
    if (!a || !b) return 0;
    // Widening before subtracting avoids int overflow; ends (3,10) and (7,4) give 4 + 6 = 10.
    return g_clampedInt(std::llabs(static_cast<long long>(a->x) - b->x) + std::llabs(static_cast<long long>(a->y) - b->y));
}
