/*
 * Describes a camp page of text fields and a head picture, with no name colour, clock or hidden
 * tick; ArmyHousePage runs its requests and replies.
 */
#include "march/AHMember.h"

#include "ui/StandInScreen.h"

namespace {
const ArmyHousePage::Kind kKind{
    "new/armyhouse_members.json", "city.army_member", "members_array",
    {{"txtName", "name"}, {"txtTroops3", "sol_num"}, {"txtCommit", "mandated_num"}, {"txtAll", "all_num"}},
    "head", nullptr, nullptr, nullptr};
}  // namespace

AHMember::AHMember() : ArmyHousePage(kKind) {}

AHMember* AHMember::create() { return g_createScreen<AHMember>(); }

bool AHMember::init() { return initPage(reply_selector(AHMember::armyMembCallBack)); }
