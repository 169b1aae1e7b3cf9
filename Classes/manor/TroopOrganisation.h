#pragma once
// The troop being edited on the troop organisation screen: the hero, the chosen soldier type, the
// soldiers, the food and the strategy, and the manor's free soldiers of each type not under that
// hero. The screen's widgets show it; the rules for moving soldiers and capping food live here.
// The hero is held by id and looked up again, so a hero freed by a push is simply gone.
#include <array>
#include <map>

#include "core/Hero.h"

struct TroopOrganisation {
    static constexpr int kTypes = 9;

    int heroId = 0;
    int type = 0;  // 0: none chosen
    int count = 0;
    int food = 0;
    int strategy = 10;
    float loadFactor = 1.f;
    std::array<int, kTypes + 1> freeCounts{};  // index 1..9

    // 1 + transport science level * 5 / 100, kept as a float.
    static float loadFactorOf(int transportLevel);
    // Fights the food lasts; 0 when the divisor is 0 or less.
    static int hitTimes(const Hero& hero, int type, int count, int food);

    HeroPtr hero() const;
    int troopLimit() const;
    int& freeOf(int t);
    // Sets every free count from the manor's stock (0 for types it lacks).
    void resetFree(const std::map<int, int>& stock);
    // Takes one soldier of t as the new troop (count 1, food 0); false, changing nothing, when t
    // has no free soldier.
    bool chooseType(int t);
    // The type the guide forces: wanted when it has free soldiers or is already chosen, else the
    // first type with free soldiers; 0 when there are none.
    int guideType(int wanted) const;
    // Returns the chosen type's soldiers to their free count.
    void dropType();
    // Moves soldiers between the free count and the troop so the troop holds n (at least 1,
    // at most what is available); returns whether the food had to be cut to the new capacity.
    bool setCount(int n);
    // Soldier slider / box: n from the percent of the troop limit, or a typed n capped at the limit.
    bool setCountFromPercent(int percent);
    bool setCountTyped(int typed);
    // What the soldiers can carry.
    int capacity() const;
    // Food in hand for this hero: the player's food plus what it already carries.
    int foodInHand() const;
    void setFoodFromPercent(int percent);
    void setFoodTyped(int typed);
    int fights() const;
};
