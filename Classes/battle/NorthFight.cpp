#include "battle/NorthFight.h"

#include "battle/FightModes.h"

namespace {

const TeamLobbyKind kNorthLobby{
    "new/north_fight.json",
    "new/battle/north_fight/north_fight.png",
    "northfight.",
    50,
    true,  // team level
    true,  // attempts, price and purchasable count with every team list
    "northfight.buy",
    "",    // no running battle to enter
    "north_fight_records",
    true,  // one numbered line per fight
    kNorthFightTeamTag,
    []() -> BaseLayer* { return NorthFightTeam::create(); },
    "btnLevel",
    20,
    // level, create, buy, previous, next, go, search, clear, records, look
    {0, 1, 2, 3, 4, 5, 6, 7, 8, -1},
};

}  // namespace

NorthFight::NorthFight() : TeamLobby(kNorthLobby) {}
