/*
 * Handles the two replies that lead from the team room into the boss battle. A successful
 * challenge goes on through the look button's handler, and the enter reply is passed to the
 * CityBattle in the running scene before the room removes itself.
 */
#include "battle/BossFightTeam.h"

#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "platform/engine/Director.h"
#include "worldmap/MainScene.h"

const TeamRoomKind BossFightTeam::kRoom = {
    WAR_TYPE_WORLD_BOSS,
    kBossFightTeamTag,
    "new/boss_fight_team.json",
    "new/battle/pvp/world_boss.png",
    "bossfight",
    "bossfight.enter_battle",
    reply_selector(BossFightTeam::challengeServerCallBack),
    reply_selector(BossFightTeam::enterBattleCallBack),
    "boss_fight_records",
    false,
    true,
    kBossFightTag,
    []() -> BaseLayer* { return BossFight::create(); },
};

bool BossFightTeam::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "bossfight.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    btnEndTouchEvent(btnLook, eng::ui::TOUCH_EVENT_ENDED);
    return false;
}

bool BossFightTeam::enterBattleCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "bossfight.enter_battle");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // With no battle layer under the tag the unit list is dropped, but the room still closes.
    if (auto* battle = scene ? dynamic_cast<CityBattle*>(scene->getChildByTag(kCityBattleTag)) : nullptr)
        battle->heroListServerCallback(reply);
    // Removal may release the last other reference; self keeps the object alive until the method
    // returns.
    eng::RefPtr<BossFightTeam> self(this);
    removeFromParent();
    return false;
}
