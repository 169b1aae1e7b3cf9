#pragma once
// A page of the army camp window: the heroes in the camp, named in their template's colour, with owner, soldiers, stamina and food, one server page at a time.
#include <string>

#include "march/ArmyHousePage.h"

class AHHeros : public ArmyHousePage {
public:
    static AHHeros* create();
    bool init() override;

    void showHeroList(int page) { request(page); }
    bool showHeroServerCallBack(eng::VariantMap* reply) { return takeReply(reply); }

    std::string getTypeName() const override { return "AHHeros"; }

    AHHeros();  // through create()
};
