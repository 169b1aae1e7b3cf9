/*
 * Describes one camp page through its Kind alone; layout, requests, paging and row filling run in
 * ArmyHousePage, which gets this class's reply handler from init.
 */
#include "march/AHHeros.h"

#include "ui/StandInScreen.h"

namespace {
const ArmyHousePage::Kind kKind{
    "new/armyhouse_heros.json", "city.army_all", "sw_array",
    {{"txtName", "name"}, {"txtLord", "user"}, {"txtTroops3", "sNum"}, {"txtSpirit", "physical"}, {"txtFood", "food"}},
    "image", "swordman_id", nullptr, nullptr};
}  // namespace

AHHeros::AHHeros() : ArmyHousePage(kKind) {}

AHHeros* AHHeros::create() { return g_createScreen<AHHeros>(); }

bool AHHeros::init() { return initPage(reply_selector(AHHeros::showHeroServerCallBack)); }
