/*
 * Describes a camp page whose rows show the seconds under "remain" as a clock and hide checkBox1;
 * ArmyHousePage does the loading, paging and filling with this Kind.
 */
#include "march/AHMandatedHeros.h"

#include "ui/StandInScreen.h"

namespace {
const ArmyHousePage::Kind kKind{
    "new/armyhouse_mandated.json", "city.army_mandated", "sw_array",
    {{"txtName", "name"}, {"txtLord", "user"}, {"txtTroops3", "sNum"}, {"txtSpirit", "physical"}, {"txtFood", "food"}},
    "image", nullptr, "remain", "checkBox1"};
}  // namespace

AHMandatedHeros::AHMandatedHeros() : ArmyHousePage(kKind) {}

AHMandatedHeros* AHMandatedHeros::create() { return g_createScreen<AHMandatedHeros>(); }

bool AHMandatedHeros::init() { return initPage(reply_selector(AHMandatedHeros::heroListCallBack)); }
