#pragma once
// The tags of the north-fight and world-boss lobbies and team rooms, and their screens.
#include "battle/Formation.h"  // the war types the rooms and the system-info pushes compare

constexpr int kNorthFightTag = 114;
constexpr int kNorthFightTeamTag = 115;
constexpr int kBossFightTag = 116;
constexpr int kBossFightTeamTag = 117;

#include "battle/BossFight.h"
#include "battle/BossFightTeam.h"
#include "battle/FightTeamBase.h"
#include "battle/NorthFight.h"
#include "battle/NorthFightTeam.h"
