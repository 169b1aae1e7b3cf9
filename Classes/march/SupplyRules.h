#pragma once
// The arithmetic of the food supply dialog over plain numbers: the food each hero's row plans to
// receive from the supply balance, never above the hero's room (load space minus current food) and
// never more in all than the balance. A hero without soldiers (load space -1) or already full has
// no room and takes nothing.
#include <vector>

namespace supply_rules {

// What the hero can still take; below 0 when he carries more than he can (or has no soldiers).
int room(int loadSpace, int currentFood);

struct Row {
    int addition = 0;  // food the row plans to give
    int percent = 0;   // where its slider stands
};

// The slider of a row moved to pct: the share of its room, cut to what the balance leaves after
// the other rows' additions (others). A row without room snaps to 0 %.
Row fromSlider(int pct, int room, int others, int balance);
// A typed target total: kept within current food .. load space and to what the balance leaves;
// the slider follows the addition.
Row fromTyped(int typed, int currentFood, int loadSpace, int others, int balance);
// "Fill all": the rows in order take their whole room until the balance runs out; rows without
// room are passed over.
std::vector<Row> fillAll(int balance, const std::vector<int>& rooms);

}  // namespace supply_rules
