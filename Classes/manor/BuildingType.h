#pragma once
// A building kind with its cost, time and output by level, and one place of a manor as the client
// shows it. The server decides every result; these formulas only show costs and times, deduct the
// known cost from the cache and drive the local countdowns, so they follow the server's integer,
// double and single-precision steps exactly.
#include <map>
#include <utility>
#include <string>

// What stands on a place besides a building kind.
constexpr int kWasteLand = 0;
constexpr int kEmptyLand = 8;
constexpr int kPlaceCount = 20;

class BuildingType {
public:
    BuildingType() = default;
    BuildingType(int kind, std::string nameText, std::string memoText)
        : type(kind), name(std::move(nameText)), memo(std::move(memoText)) {}

    // Food, wood and iron each that building or upgrading to that level costs.
    int getNeedResource(int level) const;
    // Seconds the work to that level takes; reduction is the level of the building on place 6.
    int getNeedTime(int level, int reduction) const;
    // The kind's output figure at that level.
    int getOutput(int level) const;

    int type = 0;
    std::string name;
    std::string memo;
};

using BuildingKinds = std::map<int, BuildingType>;

// The six kinds in their order, names and memos read from the string table.
BuildingKinds g_makeBuildingKinds();

struct ManorBuilding {
    int id = 0;
    int pos = 0;
    int bId = 0;
    bool isBuild = false;
    int lvl = 0;
    int endT = 0;

    // A copy of the kind table's entry for bId; type 0 with empty texts when the table lacks it.
    BuildingType getBuildingType(BuildingKinds kinds) const;
};
