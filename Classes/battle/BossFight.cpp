#include "battle/BossFight.h"

#include "battle/FightModes.h"

namespace {

const TeamLobbyKind kBossLobby{
    "new/boss_fight.json",
    "new/battle/pvp/world_boss.png",
    "bossfight.",
    100,
    false,  // no team level
    false,  // the team list carries no attempts
    "",     // never the north fight's purchase
    "bossfight.enter_battle",
    "boss_fight_records",
    false,  // the records as the server wrote them
    kBossFightTeamTag,
    []() -> BaseLayer* { return BossFightTeam::create(); },
    "btnRecord",
    0,
    // level, create, buy, previous, next, go, search, clear, records, look
    {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8},
};

}  // namespace

BossFight::BossFight() : TeamLobby(kBossLobby) {}
