#pragma once
// The army camp window of the selected city, opened from the ground menu outside a city for a
// member of an army group: asks for the camp's four totals ("city.to_army_camp"), then shows the
// mandated heroes, the members and all heroes there, one page a tab, each made anew on every touch.
#include <string>

#include "ui/CommonTab.h"

class ArmyHouseTab : public CommonTab {
public:
    static ArmyHouseTab* create();
    ~ArmyHouseTab() override;
    bool init() override;
    void onEnter() override;

    bool toArmyCampCallBack(eng::VariantMap* reply);
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    int totalSwordmanNum = 0;
    int totalSwordmanMandatedNum = 0;
    int totalTroopsNum = 0;
    int totalTroopsMandatedNum = 0;

    std::string getTypeName() const override { return "ArmyHouseTab"; }

    ArmyHouseTab() = default;  // through create()
};
