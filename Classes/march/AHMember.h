#pragma once
// A page of the army camp window: the members who keep troops in the camp, with their soldiers and heroes there, one server page at a time.
#include <string>

#include "march/ArmyHousePage.h"

class AHMember : public ArmyHousePage {
public:
    static AHMember* create();
    bool init() override;

    void getArmyMember(int page) { request(page); }
    bool armyMembCallBack(eng::VariantMap* reply) { return takeReply(reply); }

    std::string getTypeName() const override { return "AHMember"; }

    AHMember();  // through create()
};
