/*
 * Works out training experience, hours, prices and display texts from plain values, keeping no
 * state between calls. Products are formed in 64 bits or double precision before they are
 * narrowed, and odd input is clamped or skipped instead of reported.
 */
#include "city/TrainRules.h"

#include <algorithm>
#include <cstdio>

#include "core/Formulas.h"
#include "core/TextTable.h"

namespace train_rules {

int base(int level) { return g_clampedInt(static_cast<long long>(level) * level / 2 + 20LL * level + 1000); }

int maxHours(bool high) { return high ? 24 : 12; }

// Normal training ignores the order. At level 13 the base is 84 + 260 + 1000 = 1344, so one high
// hour gives 1612.8, cut to 1612.
int experience(int level, int hours, bool high, Order order) {
    const int b = base(level);
    if (!high) return g_clampedInt(static_cast<long long>(hours) * b);
    const double v = order == Order::SLIDER ? (static_cast<double>(b) * hours) * 1.2
                                            : (static_cast<double>(b) * 1.2) * hours;
    return g_truncatedInt(v);
}

int hoursFromSlider(int percent, bool high) {
    const int h = std::clamp(percent, 0, 100) * maxHours(high) / 100;
    // Small percentages would truncate to 0 hours: 4 percent of 24 is 96 / 100 = 0, raised to 1.
    return h == 0 ? 1 : h;
}

int cappedHours(int typed, bool high) { return std::clamp(typed, 0, maxHours(high)); }

int sliderFromHours(int hours, bool high) {
    // Not an exact inverse of hoursFromSlider: 7 of 12 hours gives 58, while 58 percent gives 6
    // hours.
    return static_cast<int>(static_cast<double>(hours) / maxHours(high) * 100);
}

std::int64_t totalPrice(int hours, int unitPrice, int heroes) {
    return static_cast<std::int64_t>(hours) * unitPrice * heroes;
}

Prices pricesOf(const std::string& clientParams) {
    const std::vector<std::string> items = g_splitString(clientParams, ',');
    Prices p;
    if (items.size() > 3) p.normal = g_strToInt(items[3]);
    if (items.size() > 4) p.high = g_strToInt(items[4]);
    return p;
}

std::vector<int> parseIds(const std::string& text) {
    std::vector<int> ids;
    long long current = 0;
    bool any = false;
    // One step past the end acts as a comma, closing the last id: "12,,3x4" gives 12 and 34.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c >= '0' && c <= '9') {
            current = std::min<long long>(current * 10 + (c - '0'), 2147483647LL);
            any = true;
        } else if (c == ',') {
            if (any) ids.push_back(static_cast<int>(current));
            current = 0;
            any = false;
        }
    }
    return ids;
}

std::string joinIds(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

std::int64_t elapsedSeconds(int now, int beginTime, int status) {
    if (status == kDone) return 0;
    // The lead applies before the floor at 0: with now 1000, a begin of 1003 still gives 2.
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(now) + kElapsedLead - beginTime);
}

std::string durationText(std::int64_t seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string elapsedText(std::int64_t seconds) {
    constexpr std::int64_t kDay = 24 * 3600;
    // 90061 seconds show as 01:01:01 here, but as 25:01:01 in durationText.
    return durationText(seconds < 0 ? 0 : seconds % kDay);
}

bool statusColour(int status, Colour& out) {
    switch (status) {
    case 20: out = {0, 255, 0}; return true;
    case 30: out = {255, 127, 0}; return true;
    case 40: out = {255, 255, 0}; return true;
    default: return false;
    }
}

}  // namespace train_rules
