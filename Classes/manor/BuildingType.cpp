#include "manor/BuildingType.h"

#include <cmath>

#include "core/TextTable.h"

int BuildingType::getNeedResource(int level) const {
    int r = 0;
    if (type == 50)
        r = 15 * level * level + 100 * level - 75;
    else if (type == 40 || type == 60)
        r = 15 * level * level;
    else
        r = 12 * level * level;
    return r / 5;
}

int BuildingType::getNeedTime(int level, int reduction) const {
    const double f = static_cast<double>(100 - 3 * reduction);
    const double l = static_cast<double>(level);
    double minutes = 0;
    if (type == 50)
        minutes = (std::pow(l, 3) / 8.0 + std::pow(l - 1, 2)) * f / 100.0;
    else if (type == 60)
        minutes = std::pow(l, 3) / 8.0;
    else
        minutes = std::pow(l, 3) / 5.0 * f / 100.0;
    const float seconds = static_cast<float>(minutes) * 60.0f;
    return static_cast<int>(seconds) + 2;
}

int BuildingType::getOutput(int level) const {
    switch (type) {
    case 50: return static_cast<int>((60 * level + 90) * 0.3);
    case 40: return static_cast<int>((60 * level + 90) * 0.2);
    case 30: return static_cast<int>((6 * level * level + 60) * 0.6);
    case 20: return static_cast<int>((5 * level * level + 60) * 0.6);
    case 10: return static_cast<int>((4 * level * level + 60) * 0.6);
    default: return 3 * level;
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

BuildingType ManorBuilding::getBuildingType(BuildingKinds kinds) const { return kinds[bId]; }
