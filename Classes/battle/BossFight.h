#pragma once
// The world-boss lobby (war type 100, tag 116 on the running scene at z-order 107): the open teams
// of the mode, creating or joining one through the hero selection, the fight records as the server
// wrote them, and "btnLook", which asks to enter the boss battle that is running and hands the
// answer to the live battle layer below. It sells no attempts: its buy button always refuses.
// Opened by the live battle scene, a team room that was left and the dispatcher.
#include <string>

#include "battle/TeamLobby.h"

class BossFight : public TeamLobby {
public:
    ENG_CREATE_FUNC(BossFight)
    BossFight();
    // The hero selection accepted the formation: the create or join follows on the next frame.
    void toBossTeam() { teamOnNextFrame(); }

    std::string getTypeName() const override { return "BossFight"; }
};
