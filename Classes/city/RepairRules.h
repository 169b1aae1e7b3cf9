#pragma once
// The figures of the city repair screen, as free functions so that the table of cases can pin them
// down: the effect of a repair, the experience it gives and the times a hero's stamina allows.
// Double-precision steps are kept in the order the game server computes them.

namespace repair_rules {

struct HeroFigures {
    int leadership = 0;  // totals, equipment included
    int intelligence = 0;
    int politicTrend = 0;  // 0 to 7
    int soldiers = 0;
    int skill = 0;
    int kind = 0;
};

constexpr int kCityValueCap = 10000;
constexpr int kStaminaPerTime = 100;
constexpr int kMaxTimes = 10;

// The effect E of t times (0 for t < 1), before and with the doubling of the effect.
int effect(const HeroFigures& hero, int times, bool doubled);
// The experience of an effect before the hero's addition.
int experienceOf(int effect);
// The experience with the hero's addition (percent).
int experience(int effect, int additionPercent);
// The times shown when a hero is chosen: stamina div 100 less one, 0 when that is 1 or less.
int timesOnChoice(int stamina);
// The copper shown: troops * times / 40.
int copper(int troops, int times);
// A city value raised by a repair, never above 10000 (nor below 0 for a garbage reply).
int raisedCityValue(int value, int gained);

}  // namespace repair_rules
