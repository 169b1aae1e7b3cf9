/*
 * Turns cities, roads and server time into the numbers of the march dialog. cityNodes gives each
 * city its node number, fillMatrix lays out the road weights by those numbers, and the best length
 * over them goes to marchSeconds with the factor from marchFactor. The resulting seconds feed
 * selectionTotals and arrivalClock, and the longest of them plannedDefault. The functions keep no
 * state between calls, but the list given to nodeOf and fillMatrix must have the ascending id
 * order cityNodes takes from its map, because it is searched by halves.
 */
#include "march/MarchRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "core/ClientParams.h"
#include "core/Formulas.h"
#include "platform/base/Log.h"

namespace march {

namespace {
constexpr long long kDay = 86400;

// Rounds towards minus infinity where plain division rounds towards zero: -1 over 86400 gives -1
// here, not 0, so times before the epoch still fall into the right day and hour.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool utc8Tm(long long serverSeconds, std::tm* tm) {
    const std::time_t t = static_cast<std::time_t>(serverSeconds + kUtc8Seconds);
    return gmtime_r(&t, tm) != nullptr;
}
}  // namespace

std::vector<CityPtr> cityNodes(const std::map<int, CityPtr>& cityMap) {
    std::vector<CityPtr> nodes;
    nodes.reserve(std::min<size_t>(cityMap.size(), kNodes));
    for (const auto& entry : cityMap) {
        if (!entry.second) continue;
        // Tested before the add, so the log line needs a further city to exist; exactly kNodes
        // cities pass silently.
        if (static_cast<int>(nodes.size()) == kNodes) {
            eng::log("march: %zu cities, the road graph takes the first %d", cityMap.size(), kNodes);
            break;
        }
        nodes.push_back(entry.second);
    }
    return nodes;
}

int nodeOf(const std::vector<CityPtr>& nodes, int cityId) {
    // The nodes are in ascending id order.
    auto it = std::lower_bound(nodes.begin(), nodes.end(), cityId,
                               [](const CityPtr& city, int id) { return city->id < id; });
    return it != nodes.end() && (*it)->id == cityId ? static_cast<int>(it - nodes.begin()) : -1;
}

void fillMatrix(Matrix& m, const std::vector<CityPtr>& nodes, const std::vector<RoadPtr>& roads, int country) {
    const int n = static_cast<int>(nodes.size());
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) m[a][b] = a == b ? 0.0 : -1.0;
    // Roads in list order, so a later road between the same two cities wins, as it would row by row.
    for (const RoadPtr& road : roads) {
        if (!road) continue;
        const int first = nodeOf(nodes, road->city1);
        const int second = nodeOf(nodes, road->city2);
        if (first < 0 || second < 0) continue;
        // Traffic shortens a road: with 20000 at both ends the distance is divided by 2 * 2, so
        // 400 counts as 100.
        const double weight =
            road->getDistance() / ((nodes[first]->traffic / 20000.0 + 1) * (nodes[second]->traffic / 20000.0 + 1));
        // Only the player's own cities are left along a road.
        if (nodes[first]->owner_country == country) m[first][second] = weight;
        if (nodes[second]->owner_country == country && first != second) m[second][first] = weight;
    }
}

Tuning tuningFromClientParams() {
    Tuning t;
    t.factor = g_clientParamInt(0, 0);
    t.nightSwitch = g_clientParamInt(1, 0);
    t.extraSeconds = g_clientParamInt(2, 0);
    return t;
}

// Whole hours less the hours of the whole days: 64800 shifts to 93600, which is hour 26 less 24,
// so 2.
int utc8Hour(long long serverSeconds) {
    return static_cast<int>(floorDiv(serverSeconds + kUtc8Seconds, 3600) - floorDiv(serverSeconds + kUtc8Seconds, kDay) * 24);
}

std::string utc8Text(long long serverSeconds, const char* format) {
    std::tm tm{};
    char buf[64];
    // strftime returns 0 when the text does not fit into buf, which also ends as an empty string.
    if (!utc8Tm(serverSeconds, &tm) || std::strftime(buf, sizeof buf, format, &tm) == 0) return std::string();
    return buf;
}

double marchFactor(const Tuning& tuning, const Target& target, long long serverSeconds) {
    double factor = tuning.factor;
    const int hour = utc8Hour(serverSeconds);
    if (tuning.nightSwitch != 0 && target.foreign && target.ownerCountry != 0 && hour > 1 && hour <= 5) factor *= 2;
    return factor;
}

int marchSeconds(double factor, double best, int speed, const Tuning& tuning, const Target& target) {
    if (best <= 0 || speed <= 0) return 0;
    const double extra = target.foreign && target.ownerCountry != 0 ? tuning.extraSeconds : 0;
    // Factor 10, best 300, speed 60 and 30 extra seconds give 80.
    const double seconds = factor * best / speed + extra;
    // The negated comparison also catches NaN; converting that or a too large value to int would
    // be undefined.
    if (!(seconds < INT_MAX)) return INT_MAX;
    return seconds > 0 ? static_cast<int>(seconds) : 0;
}

Limits limitsFor(long long serverSeconds, long long openDate) {
    Limits l;
    const long long days = (serverSeconds - openDate) / kDay;
    // Held within INT_MAX / 64 so that 30 * days below cannot overflow.
    l.days = static_cast<int>(std::max<long long>(std::min<long long>(days, INT_MAX / 64), INT_MIN / 64));
    l.level = std::min(l.days + 7, 30);
    // Day 5 gives 500 and day 55 reaches the cap of 2000. Through day 4 the limit is 0, so isWeak
    // marks no hero whose power is 0 or more.
    l.power = l.days < 5 ? 0 : std::min(30 * l.days + 350, 2000);
    return l;
}

bool isWeak(double power, const Limits& limits, const Target& target, bool mandated, int playerLevel) {
    if (!(power < limits.power)) return false;
    if (!target.foreign && target.warFlag != 1) return false;
    // A mandated hero is marked whatever the player's level; any other only while the player is
    // below the limit.
    return mandated || playerLevel < limits.level;
}

int staminaNeeded(bool wayFound, int cityCount) { return wayFound && cityCount > 1 ? (cityCount - 1) * 50 : 0; }

Totals selectionTotals(const std::vector<RowState>& rows, bool accelerate) {
    Totals t;
    for (const RowState& r : rows) {
        if (!r.ticked) continue;
        ++t.count;
        t.soldiers = wideSum(t.soldiers, r.soldiers);
        t.longest = std::max(t.longest, r.planSeconds);
    }
    t.accelerate = accelerate;
    if (accelerate) {
        // 601 becomes 301, the same offset arrivalClock adds for an accelerated row. With nothing
        // ticked it becomes 1, which plannedDefault still refuses.
        t.longest = t.longest / 2 + 1;
        t.fee = t.count * 50;
    }
    return t;
}

std::string arrivalClock(long long serverSeconds, int planSeconds, bool accelerate) {
    return utc8Text(serverSeconds + (accelerate ? planSeconds / 2 : planSeconds) + 1, "%H:%M:%S");
}

bool plannedDefault(long long serverSeconds, int longest, int* hour, int* minute) {
    if (longest < 2) return false;
    std::tm tm{};
    if (!utc8Tm(serverSeconds + longest + 120, &tm)) return false;
    *hour = tm.tm_hour;
    *minute = tm.tm_min;
    return true;
}

int boxNumber(const std::string& text) {
    // strtol sets errno on overflow but does not clear it, so a stale ERANGE would turn a good
    // number into 0.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return static_cast<int>(v);
}

std::string arriveTime(long long serverSeconds, const std::string& hour, const std::string& minute,
                       const std::string& second, bool nextDay) {
    // Midnight of the UTC+8 day in server seconds: shift, round down to a day, shift back. 64800
    // gives 93600, then 86400, then 57600.
    const long long dayStart = floorDiv(serverSeconds + kUtc8Seconds, kDay) * kDay - kUtc8Seconds;
    const long long h = static_cast<long long>(boxNumber(hour)) + (nextDay ? 24 : 0);
    // Summed as long long, so large typed numbers cannot overflow; hour 23 with minute 75 carries
    // to 00:15 of the following day.
    const long long t = dayStart + h * 3600 + static_cast<long long>(boxNumber(minute)) * 60 + boxNumber(second);
    return utc8Text(t, "%Y-%m-%d %H:%M:%S");
}

}  // namespace march
