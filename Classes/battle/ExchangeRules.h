#pragma once
// The arithmetic of the soldier and food exchange between two heroes of one city, over plain
// numbers so that every slider case can be checked by itself. "Own" is the hero whose slider moved,
// "other" the hero whose slider follows. Percentages are whole numbers 0 to 100; a divisor of 0
// (no troop limit, no carrying capacity, no food use) gives 0 % and 0 fights.

namespace exchange_rules {

// Food soldiers of that loadage carry; 0 for a type that carries nothing (type 0, unknown type).
int capacity(int loadage, int soldiers);
// Fights that food lasts at perFight food a fight: food / perFight truncated; 0 without a food use.
int fights(int food, int perFight);

struct FoodSplit {
    int own = 0;
    int other = 0;
    int otherPercent = 0;  // where the other hero's food slider goes
};
// The own food slider at pct of ownCapacity, the total food kept and neither hero over capacity.
FoodSplit moveFood(int pct, int totalFood, int ownCapacity, int otherCapacity);

struct SoldierSplit {
    bool moves = false;  // false with different soldier types: nothing changes
    int own = 0;
    int other = 0;
    int otherPercent = 0;
};
// The own soldier slider at pct of ownLimit; soldiers move only between heroes of one type, and
// the other hero is never left above his limit.
SoldierSplit moveSoldiers(int pct, bool sameType, int ownCount, int otherCount, int ownLimit, int otherLimit);

struct FoodPair {
    int first = 0;
    int second = 0;
};
// The planned food after soldiers moved: a surplus over the first hero's capacity goes to the
// second, otherwise one over the second's goes to the first.
FoodPair fitFood(int firstFood, int secondFood, int firstCapacity, int secondCapacity);

}  // namespace exchange_rules
