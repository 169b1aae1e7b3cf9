#pragma once
// The north-fight lobby (war type 50, tag 114 on the running scene at z-order 107): the open teams
// of the mode with their levels, creating a team of a chosen level or joining one through the hero
// selection, the fight records one numbered line per fight, and buying further attempts
// ("northfight.buy"). Opened by the replay scene's north-fight status, a team room that was left and
// the dispatcher.
#include <string>

#include "battle/TeamLobby.h"

class NorthFight : public TeamLobby {
public:
    ENG_CREATE_FUNC(NorthFight)
    NorthFight();
    // The hero selection accepted the formation: the create or join follows on the next frame.
    void toNorthTeam() { teamOnNextFrame(); }

    std::string getTypeName() const override { return "NorthFight"; }
};
