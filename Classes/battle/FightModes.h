#pragma once
// The north-fight and world-boss mode screens and their team lobbies. For now only what the
// system-info pushes call: the lobbies fetch their team again, clear the cooldown notice and
// act on their "btnLook" button; the mode screens are opened when a lobby is left.
#include <string>

#include "battle/Formation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

constexpr int kNorthFightTag = 114;
constexpr int kNorthFightTeamTag = 115;
constexpr int kBossFightTag = 116;
constexpr int kBossFightTeamTag = 117;

class NorthFight : public BaseLayer {
public:
    ENG_CREATE_FUNC(NorthFight)
    bool init() override { return BaseLayer::init(); }
    // The hero selection accepted the formation: the team follows on the next frame.
    void toNorthTeam() { ++teamCalls; }
    int teamCalls = 0;
    std::string getTypeName() const override { return "NorthFight"; }
};

class BossFight : public BaseLayer {
public:
    ENG_CREATE_FUNC(BossFight)
    bool init() override { return BaseLayer::init(); }
    // The hero selection accepted the formation: the team follows on the next frame.
    void toBossTeam() { ++teamCalls; }
    int teamCalls = 0;
    std::string getTypeName() const override { return "BossFight"; }
};

#include "battle/BossFightTeam.h"
#include "battle/FightTeamBase.h"
#include "battle/NorthFightTeam.h"
