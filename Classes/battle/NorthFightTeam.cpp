/*
 * Adds to the shared team room what the north fight needs: buying attempts, a ticking cool-down
 * that can be cleared for silver, and the hand-over to the battle scene. The base room calls
 * setUpExtras() before its first request, and takeDetails() then refreshes the figures that
 * extraButton() checks before it opens a pop-up. A confirmed pop-up sends the request, and its
 * handler books the outcome.
 */
#include "battle/NorthFightTeam.h"

#include "battle/FightConsole.h"
#include "battle/FightModes.h"
#include "battle/PvpBattle.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
const eng::Color3B kCountdownColour(255, 255, 0);
}  // namespace

// Filled by position, so the entries must stay in the order of TeamRoomKind's fields. The two
// flags ask for numbered records and leave a member's player window unmoved.
const TeamRoomKind NorthFightTeam::kRoom = {
    WAR_TYPE_NORTH_FIGHT,
    kNorthFightTeamTag,
    "new/north_fight_team.json",
    "new/battle/north_fight/north_fight.png",
    "northfight",
    "northfight.review_war",
    reply_selector(NorthFightTeam::challengeServerCallBack),
    reply_selector(NorthFightTeam::reviewWarCallBack),
    "north_fight_records",
    true,
    false,
    kNorthFightTag,
    []() -> BaseLayer* { return NorthFight::create(); },
};

NorthFightTeam::~NorthFightTeam() { unschedule(schedule_selector(NorthFightTeam::showColdTimeTimer)); }

void NorthFightTeam::setUpExtras() {
    // Zero makes the timer's first ticks show an empty text until the details bring a cool-down.
    cooldown = 0;
    btnAdd = roomButton("btnAdd", kAdd);
    btnAdd->setPressedActionEnabled(true);
    btnDel = roomButton("btnDel", kDel);
    btnDel->setLocalZOrder(50);
    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    cooldownText = g_layoutChild<eng::ui::Text>(imageBg, "txtTime");
    txtDegree = g_layoutChild<eng::ui::Text>(imageBg, "txtDegree");
    schedule(schedule_selector(NorthFightTeam::showColdTimeTimer), 1.f);
}

void NorthFightTeam::takeDetails(const eng::VariantMap& params) {
    clearCost = eng::vInt(params, "clear_cost");
    // The level selects the text key: level 2 looks up "yellow_lvl_2".
    txtDegree->setString(g_getText(g_formatString("yellow_lvl_%d", {eng::vInt(params, "level")})));
    canBuyTimes = eng::vInt(params, "can_buy_times");
    times = eng::vInt(params, "times");
    txtTimes->setString(std::to_string(times));
    price = eng::vInt(params, "price");
    // Details are asked for again on team changes; a reply without "cold_time" leaves the local
    // countdown running.
    if (eng::vfind(params, "cold_time")) cooldown = eng::vInt(params, "cold_time");
}

void NorthFightTeam::extraButton(int tag) {
    if (tag == kAdd) {
        if (canBuyTimes <= 0) {
            g_addPopBox(g_getText("fw_buy_err"), true);
            return;
        }
        InputNumber* picker = InputNumber::create();
        if (!picker) return;
        addChild(picker, kPickerZOrder);
        picker->setParams(this, callfuncN_selector(NorthFightTeam::getNumCallBack),
                          g_formatString(g_getText("fw_buy_ask"), {price}), canBuyTimes, 1);
    } else if (tag == kDel) {
        // Short remainders are refused before the player is asked. The price quoted below is the
        // server's clearCost, not one computed from the seconds left.
        if (cooldown <= kRefuseClearAtOrBelow) {
            g_addPopBox(g_getText("clear_time_err"), true);
            return;
        }
        g_addWarnBox(g_formatString(g_getText("clear_yellow_time_ask"), {clearCost}), this,
                     callfuncN_selector(NorthFightTeam::clearTime), 1);
    }
}

bool NorthFightTeam::replayFight(eng::VariantMap* reply, const std::string& cmd) {
    const eng::VariantMap* params = replyParams(reply, cmd);
    if (!params) return false;
    if (showReplyMessage(*params) || !eng::vfind(*params, "list")) return true;
    // Removing the room from its parent may drop the last other reference while this method still
    // runs, so self holds the room until the return. A reply without "list" has already returned
    // above and leaves the room open.
    eng::RefPtr<NorthFightTeam> self(this);
    removeFromParent();
    eng::Director::getInstance()->replaceScene(PvpBattle::createScene(WAR_TYPE_NORTH_FIGHT, reply));
    return true;
}

bool NorthFightTeam::challengeServerCallBack(eng::VariantMap* reply) { return replayFight(reply, command("challenge")); }

bool NorthFightTeam::reviewWarCallBack(eng::VariantMap* reply) { return replayFight(reply, "northfight.review_war"); }

void NorthFightTeam::getNumCallBack(eng::Node* confirm) {
    // A null node counts as 0 and ends here. The number is kept because the reply handler
    // announces and books it from this field.
    boughtTimes = confirm ? confirm->getTag() : 0;
    if (boughtTimes <= 0) return;
    sendRequest("northfight.buy", {{"times", boughtTimes}}, reply_selector(NorthFightTeam::buyTimesServerCallBack));
}

bool NorthFightTeam::buyTimesServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "northfight.buy");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("buy_fw_times_succ"), {boughtTimes}), true);
    g_bookBoughtAttempts(times, canBuyTimes, boughtTimes);
    txtTimes->setString(std::to_string(times));
    return true;
}

// Shows the value first and lowers it afterwards: a cooldown of 3 is displayed as 3, 2 and 1 on
// successive ticks, and the fourth blanks the text.
void NorthFightTeam::showColdTimeTimer(float) {
    if (cooldown <= 0) {
        cooldownText->setString("");
        return;
    }
    cooldownText->setColor(kCountdownColour);
    cooldownText->setString(g_coolDownText(cooldown));
    --cooldown;
}

void NorthFightTeam::clearTime(eng::Node*) {
    sendRequest("northfight.clear_time", {}, reply_selector(NorthFightTeam::clearTimeCallBack));
}

// Charges the cost named in the reply, not the clearCost quoted in the question; without that
// field nothing is paid.
bool NorthFightTeam::clearTimeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "northfight.clear_time");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The countdown runs on until the server's notice ends it.
    if (eng::vfind(*params, "clear_cost"))
        UserInfo::getInstance()->pay(RES_SILVER, eng::vInt(*params, "clear_cost"));
    return true;
}

// Blanks the text itself, because once the timer is unscheduled no further tick would do it.
void NorthFightTeam::clearTimeNotice() {
    unschedule(schedule_selector(NorthFightTeam::showColdTimeTimer));
    cooldown = 0;
    cooldownText->setString("");
}
