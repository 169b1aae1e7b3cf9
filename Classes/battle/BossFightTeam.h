#pragma once
// The world boss's team room (tag 117): the shared team room whose fight is the live boss battle.
// A successful challenge enters the battle at once; entering hands the unit list to the live
// battle layer and closes the room.
#include "battle/FightTeamBase.h"

class BossFightTeam : public FightTeamBase {
public:
    ENG_CREATE_FUNC(BossFightTeam)
    BossFightTeam() : FightTeamBase(kRoom) {}

    // Success enters the battle, whose request then holds the reply slot: false.
    bool challengeServerCallBack(eng::VariantMap* reply);
    // Success reloads the live battle's units from the reply and removes the room: false.
    bool enterBattleCallBack(eng::VariantMap* reply);

    std::string getTypeName() const override { return "BossFightTeam"; }

private:
    static const TeamRoomKind kRoom;
};
