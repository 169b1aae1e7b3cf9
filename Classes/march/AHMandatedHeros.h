#pragma once
// A page of the army camp window: the mandated heroes in the camp, with their owners and the time left of each mandate, one server page at a time.
#include <string>

#include "march/ArmyHousePage.h"

class AHMandatedHeros : public ArmyHousePage {
public:
    static AHMandatedHeros* create();
    bool init() override;

    void getListInfo(int page) { request(page); }
    bool heroListCallBack(eng::VariantMap* reply) { return takeReply(reply); }

    std::string getTypeName() const override { return "AHMandatedHeros"; }

    AHMandatedHeros();  // through create()
};
