#pragma once
// The rules of the march dialog, kept apart from its widgets: the road graph's nodes and weights,
// march seconds and the night factor, the weak-hero mark, the selection totals and the planned
// arrival. Clock values are server seconds shown on the UTC+8 calendar; the machine's own zone
// never enters.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CGraph.h"
#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"

namespace march {

constexpr int kNodes = CGraph::MAX_NODES;
constexpr int kUtc8Seconds = 28800;
using Matrix = double[kNodes][kNodes];

// The graph's nodes: the cities in ascending id order, at most kNodes (further cities stay out of
// the graph with a log line). A city's place is its node number.
std::vector<CityPtr> cityNodes(const std::map<int, CityPtr>& cityMap);
// The node of a city id, -1 when it is none.
int nodeOf(const std::vector<CityPtr>& nodes, int cityId);

// Road weights: 0 on the diagonal, -1 without a road; only cities of the player's country are
// left along a road (a foreign city's row stays empty). A road with an end that is no node is
// skipped. Cells from nodes.size() on are left as they are.
void fillMatrix(Matrix& m, const std::vector<CityPtr>& nodes, const std::vector<RoadPtr>& roads, int country);

// The "client_params" items the march uses; a missing item reads as 0.
struct Tuning {
    int factor = 0;
    int nightSwitch = 0;
    int extraSeconds = 0;
};
Tuning tuningFromClientParams();

int utc8Hour(long long serverSeconds);
// Server seconds on the UTC+8 calendar in a strftime format ("" when it cannot be shown).
std::string utc8Text(long long serverSeconds, const char* format);

// What the target is, for the factor, the extra seconds and the mark.
struct Target {
    bool foreign = false;  // owner country differs from the player's
    int ownerCountry = 0;
    int warFlag = 0;
};

// The march factor: doubled at night (UTC+8 hours 2 to 5) towards an owned foreign target when the
// night switch is on.
double marchFactor(const Tuning& tuning, const Target& target, long long serverSeconds);
// Seconds of a march of length best at speed; 0 (no time) without a way or a speed.
int marchSeconds(double factor, double best, int speed, const Tuning& tuning, const Target& target);

// The marking limits from the days the server has been open.
struct Limits {
    int days = 0;
    int level = 0;
    int power = 0;
};
Limits limitsFor(long long serverSeconds, long long openDate);
// A hero too weak for the target: the request leaves it out.
bool isWeak(double power, const Limits& limits, const Target& target, bool mandated, int playerLevel);

// The stamina a way needs: 50 a road; no way needs none.
int staminaNeeded(bool wayFound, int cityCount);

// One listed row, as the totals see it.
struct RowState {
    bool ticked = false;
    int soldiers = 0;
    int planSeconds = 0;  // 0: no time
};
struct Totals {
    int count = 0;
    int soldiers = 0;
    int longest = 0;  // halved plus one when accelerated
    int fee = 0;      // silver for the acceleration
    bool accelerate = false;
};
Totals selectionTotals(const std::vector<RowState>& rows, bool accelerate);

// The arrival clock of a ticked row: now + its seconds (halved when accelerated) + 1, UTC+8.
std::string arrivalClock(long long serverSeconds, int planSeconds, bool accelerate);

// The planned-arrival default for the longest ticked march: two minutes after its arrival. False
// (boxes left alone) for a longest time below 2.
bool plannedDefault(long long serverSeconds, int longest, int* hour, int* minute);

// An edit box's text read as an integer: what does not begin with a number reads as 0.
int boxNumber(const std::string& text);
// "arrive_time" of a planned arrival: the UTC+8 day of now with the boxes' hour (plus 24 for the
// next day), minute and second, carried over as the calendar does, "%Y-%m-%d %H:%M:%S".
std::string arriveTime(long long serverSeconds, const std::string& hour, const std::string& minute,
                       const std::string& second, bool nextDay);

}  // namespace march
