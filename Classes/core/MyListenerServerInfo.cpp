// "system.info" pushes: events the game server reports on its own (hero news, payments, army
// group and country changes, mail and task glows, boost ends, team lobby changes). They update
// the profile and the cache, refresh the screens that show them and announce themselves as a
// system line of the top overlay.
#include <initializer_list>
#include <string>

#include "battle/FightModes.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ArmyTab.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

// Looks only at direct children of the running scene. The result is null when no scene runs, when
// no child has the tag or when the tagged child is not a T, because dynamic_cast turns both of the
// last two into null. Callers therefore test the pointer before using it.
template <typename T>
T* shownScreen(int tag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<T*>(scene->getChildByTag(tag)) : nullptr;
}

// A kind whose keys are missing is not applied: a default of 0 would, for instance, take all
// the player's gold away on a payment push without totals.
bool hasKeys(const VariantMap& params, std::initializer_list<const char*> keys, const std::string& what) {
    // Stops at the first missing key, so the log names one key even if several are absent. Only
    // presence is checked, not the type or range of the value.
    for (const char* key : keys) {
        if (!eng::vfind(params, key)) {
            eng::log("system.info %s without \"%s\", ignored", what.c_str(), key);
            return false;
        }
    }
    return true;
}

void systemLine(const std::string& key) { addMessage4Show(g_getText(key)); }

void closeArmyTab() {
    auto* tab = shownScreen<ArmyTab>(kArmyTabTag);
    if (!tab) return;
    // Goes through the tab's own close handler with a finished touch, as a tap on its button
    // would, so both ways of closing share one path. A tab without a button is simply taken out of
    // the scene.
    if (tab->closeButton) tab->btnCloseCallBack(tab->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    else tab->removeFromParent();
}

// The main menu's glow when it is showing, otherwise only the profile flag it would set.
void glowOrFlag(int buttonTag, bool UserInfoFields::*flag) {
    // The menu is looked up at the moment of the push. When it is showing, the profile flag is
    // left alone; the two effects are alternatives, not steps.
    if (auto* menu = shownScreen<TopMenu>(kTopMenuTag)) menu->addAnimate2Button(buttonTag);
    else UserInfo::getInstance()->*flag = true;
}

// Works in two stages. Items that bring a whole hero record come first, since that hero need not
// be in the cache yet; the remaining items name a hero by id and change the cached one. An item
// that matches no branch changes nothing.
void heroInfo(const VariantMap& params) {
    const std::string item = eng::vString(params, "item");
    auto* cache = DataCacheManager::getInstance();

    if (item == "visited" || item == "saved" || item == "escape") {
        if (!hasKeys(params, {"hero"}, "hero_info " + item)) return;
        HeroPtr hero = cache->herosStr2Entity(eng::vString(params, "hero"));
        if (!hero) return;  // a short record: logged by the reader
        // The same hero twice would show up twice in every list: a known id is replaced.
        for (auto& held : cache->heroList) {
            // The entry is replaced through the reference, so the hero keeps its place in the list
            // and the list does not grow. Returning here also keeps the push_back below for ids
            // not held yet.
            if (held->id == hero->id) {
                held = hero;
                return;
            }
        }
        cache->heroList.push_back(hero);
        return;
    }

    if (!hasKeys(params, {"hero_id"}, "hero_info " + item)) return;
    // Held for this call only: "captured" takes the hero out of the cache.
    HeroPtr hero = cache->getHeroById(eng::vInt(params, "hero_id"));
    // An id that is not in the cache ends the call quietly, so the branches below can use hero
    // without a test of their own.
    if (!hero) return;

    if (item == "gainExp") {
        if (hasKeys(params, {"experi"}, "hero_info gainExp")) hero->gainExperence(eng::vInt(params, "experi"));
    } else if (item == "die") {
        if (hasKeys(params, {"delay"}, "hero_info die")) hero->heroDie(eng::vInt(params, "delay"));
    } else if (item == "change") {
        // Both keys are checked before either field is written, so an incomplete push cannot leave
        // new troops beside old food.
        if (!hasKeys(params, {"soilderNum", "food"}, "hero_info change")) return;
        hero->soilder_num = eng::vInt(params, "soilderNum");
        hero->food = eng::vInt(params, "food");
    } else if (item == "to_battle") {
        // All four values are needed for a march. They are checked together so that the hero is
        // never marked as marching with a target or arrival time left from before.
        if (!hasKeys(params, {"target", "physical", "arriveTime", "food"}, "hero_info to_battle")) return;
        hero->target_city = eng::vInt(params, "target");
        hero->physical = eng::vInt(params, "physical");
        hero->status_time = eng::vInt(params, "arriveTime");
        hero->food = eng::vInt(params, "food");
        hero->status = HERO_MARCHING;
        // The presence of the key is the signal; its value is not read. The flag and the end time
        // are cleared together.
        if (eng::vfind(params, "remove_mandate")) {
            hero->mandated = false;
            hero->mandate_end = 0;
        }
    } else if (item == "arrive_city") {
        if (!hasKeys(params, {"physical", "cityId", "status"}, "hero_info arrive_city")) return;
        // Undoes what to_battle set: the target and the arrival time go back to 0, and the hero
        // belongs to the city just reached. The new status comes from the server, because arriving
        // does not imply one fixed state.
        hero->target_city = 0;
        hero->physical = eng::vInt(params, "physical");
        hero->status_time = 0;
        hero->city_id = eng::vInt(params, "cityId");
        hero->status = eng::vInt(params, "status");
    } else if (item == "war_end" || item == "war_start") {
        if (hasKeys(params, {"status"}, "hero_info " + item)) hero->status = eng::vInt(params, "status");
    } else if (item == "mandate_end") {
        hero->mandated = false;
    } else if (item == "relive") {
        // No key beyond hero_id is needed, since the resulting status is fixed.
        hero->status = HERO_NOT_ORGANISED;
    } else if (item == "captured_release") {
        hero->recogn = 0;
    } else if (item == "captured") {
        addMessage4Show(g_formatString(g_getText("hero_captured_tip"), {hero->name}));
        cache->heroCaptured(hero->id);
        // Every hero window showing the hero that is gone closes, wherever it was opened.
        HeroInfoTab::closeWindowsShowing(hero->id);
    }
}

// The member pointer selects which boost of the profile is emptied, so the five end kinds share
// this code and its one text. The reset drops the profile's reference; anyone else holding the
// shared object keeps it.
void releaseBoost(std::shared_ptr<PropertyUsed> UserInfoFields::*boost) {
    (UserInfo::getInstance()->*boost).reset();
    systemLine("kmzs_disabled");
}

}  // namespace

// Picks one branch by the text in "info". A null map or a push without that key is dropped without
// a log line. Branches that store a value from the push check its key first, so a refused push
// leaves the profile and cache as they were.
void MyListener::handleServerInfo(VariantMap* params) {
    if (!params) return;
    const VariantMap& p = *params;
    if (!eng::vfind(p, "info")) return;
    const std::string info = eng::vString(p, "info");
    UserInfo* user = UserInfo::getInstance();
    DataCacheManager* cache = DataCacheManager::getInstance();
    auto* store = eng::UserDefault::getInstance();

    if (info == "hero_info") {
        heroInfo(p);
    } else if (info == "hero_addi") {
        if (!eng::vfind(p, "pro_id")) return;
        if (!hasKeys(p, {"hero_id"}, info)) return;
        HeroPtr hero = cache->getHeroById(eng::vInt(p, "hero_id"));
        PropertyPtr prop = cache->getProperty(eng::vInt(p, "pro_id"));
        // Both objects are needed: the prop id selects the hero's slot, and both names go into the
        // message. If either is unknown, the slot stays as it is.
        if (!hero || !prop) return;
        hero->propSlot(Hero::slotForProp(prop->id)).reset();
        addMessage4Show(g_formatString(g_getText("hero_addi_disabled"), {hero->name, prop->name}));
    } else if (info == "USER_GAIN_EXPERI") {
        if (hasKeys(p, {"experi"}, info)) user->gainExperience(eng::vInt(p, "experi"));
    } else if (info == "USER_UPGRADE") {
        if (hasKeys(p, {"experi"}, info)) user->upgrade(eng::vInt(p, "experi"));
    } else if (info == "ANDROID_PAY_SUCCE") {
        if (!hasKeys(p, {"gold_coin", "silver_coin"}, info)) return;
        // The push carries new totals, while resGetOrConsume takes a change, so the held amount is
        // subtracted. With 300 gold held and a total of 800 the change is +500; with a total of
        // 250 it is -50. Widening before the subtraction keeps a large difference from overflowing
        // an int.
        user->resGetOrConsume(RES_GOLD, static_cast<long long>(eng::vInt(p, "gold_coin")) - user->gold);
        user->resGetOrConsume(RES_SILVER, static_cast<long long>(eng::vInt(p, "silver_coin")) - user->silver);
        // Both payment outcomes empty the stored entry and flush it at once, so no record of a
        // settled payment is left behind. Only success is announced.
        store->setStringForKey("pay_info", "");
        store->flush();
        systemLine("pay_succ");
    } else if (info == "ANDROID_PAY_FAIL") {
        store->setStringForKey("pay_info", "");
        store->flush();
    } else if (info == "SETTING_RANK") {
        if (!hasKeys(p, {"rank"}, info)) return;
        user->rank = eng::vInt(p, "rank");
        systemLine("sys_rank_change");
    } else if (info == "CHANGE_COMMANDER_AG") {
        // The values of army_job as these branches set them: 0 with the leader text, 1 with the
        // vice leader text, 2 when the vice post is cancelled, and -1 when the group is dissolved
        // or the player is removed from it.
        user->army_job = 0;
        systemLine("sys_army_lead");
    } else if (info == "FIRE_VIEC_COMMANDER_AG") {
        user->army_job = 2;
        systemLine("sys_vice_army_cancel");
    } else if (info == "SET_VICE_COMMANDER_AG") {
        user->army_job = 1;
        systemLine("sys_vice_army_lead");
    } else if (info == "DISMISS_AG") {
        // Job, group id and group name describe one membership and are cleared together here and
        // in KICK_AWAY_AG. The open army tab is closed too, because it belongs to a group the
        // player is no longer in.
        user->army_job = -1;
        user->army_group_id = 0;
        user->army_group_name.clear();
        systemLine("sys_army_dismiss");
        closeArmyTab();
    } else if (info == "KICK_AWAY_AG") {
        user->army_group_name.clear();
        user->army_group_id = 0;
        user->army_job = -1;
        closeArmyTab();
        systemLine("sys_kick_army");
    } else if (info == "NEW_MAIL") {
        glowOrFlag(2001, &UserInfoFields::hasNewMail);
    } else if (info == "DISPATCH_FOOD") {
        if (!hasKeys(p, {"food_quality"}, info)) return;
        const int food = eng::vInt(p, "food_quality");
        // The push gives an amount to add, not a total as the payment push does: a supply of 500
        // and a push of 200 make 700. The message shows the added amount.
        user->supply = wideSum(user->supply, food);
        addMessage4Show(g_formatString(g_getText("dispatch_food_hint"), {food}));
    } else if (info == "RECRUIT_REFRESH") {
        // The count is set, not raised, so attempts left over from before are not carried along.
        user->recru_times = 15;
        systemLine("recruit_times_refresh");
    } else if (info == "HIGHER_POSITION") {
        if (!hasKeys(p, {"new_position"}, info)) return;
        user->offical_position = wideSum(user->offical_position, eng::vInt(p, "new_position"));
        systemLine("offical_position_refresh");
    } else if (info == "wmfc_end") {
        // The kind names do not match the profile fields, so the pairs matter: wmfc_end empties
        // kmzs, wgfd_end xzfn, nnyy_end cygj, dscj_end tjtz and bdjg_end zbmm.
        releaseBoost(&UserInfoFields::kmzs);
    } else if (info == "wgfd_end") {
        releaseBoost(&UserInfoFields::xzfn);
    } else if (info == "nnyy_end") {
        releaseBoost(&UserInfoFields::cygj);
    } else if (info == "dscj_end") {
        releaseBoost(&UserInfoFields::tjtz);
    } else if (info == "bdjg_end") {
        releaseBoost(&UserInfoFields::zbmm);
    } else if (info == "TASK_COMPLETED") {
        glowOrFlag(2003, &UserInfoFields::hasTaskDone);
    } else if (info == "NEW_KING") {
        user->rank = 20;
    } else if (info == "lb_disable") {
        if (!hasKeys(p, {"manor_id"}, info)) return;
        ManorPtr manor = cache->getManorById(eng::vInt(p, "manor_id"));
        if (!manor) return;
        // Without a prop, Manor::getMaxBulidNum falls back to its first limit, so this also lowers
        // the building queue limit of the manor.
        manor->prop.reset();
        addMessage4Show(g_formatString(g_getText("manor_lb_disabled"), {manor->name}));
    } else if (info == "building_finish") {
        if (!hasKeys(p, {"manor_id"}, info)) return;
        ManorPtr manor = cache->getManorById(eng::vInt(p, "manor_id"));
        // The test for a positive queue keeps the counter from going below 0 when a finish is
        // reported for a queue already counted as empty. An unknown manor is ignored.
        if (manor && manor->queue > 0) --manor->queue;
    } else if (info == "ORGAN_TEAM_CHANGED") {
        // Only the lobby of the named war type is refreshed, and only while it is on screen.
        const int type = eng::vInt(p, "war_type");
        if (type == WAR_TYPE_NORTH_FIGHT) {
            if (auto* lobby = shownScreen<NorthFightTeam>(kNorthFightTeamTag)) lobby->getTeamDetials();
        } else if (type == WAR_TYPE_WORLD_BOSS) {
            if (auto* lobby = shownScreen<BossFightTeam>(kBossFightTeamTag)) lobby->getTeamDetials();
        }
    } else if (info == "ORGAN_CLEAR_TIME") {
        if (eng::vInt(p, "war_type") == WAR_TYPE_NORTH_FIGHT)
            if (auto* lobby = shownScreen<NorthFightTeam>(kNorthFightTeamTag)) lobby->clearTimeNotice();
    } else if (info == "ORGAN_TEAM_KICKED") {
        // The scene needs no null test of its own below: shownScreen returns a lobby only when a
        // scene is running.
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        const int type = eng::vInt(p, "war_type");
        if (type == WAR_TYPE_NORTH_FIGHT) {
            if (auto* lobby = shownScreen<NorthFightTeam>(kNorthFightTeamTag)) {
                // The lobby pointer must not be used after this call, since leaving its parent may
                // destroy it. The war type's own screen then takes its place in the same scene.
                lobby->removeFromParent();
                if (auto* screen = NorthFight::create()) scene->addChild(screen, 107, kNorthFightTag);
            }
        } else if (type == WAR_TYPE_WORLD_BOSS) {
            if (auto* lobby = shownScreen<BossFightTeam>(kBossFightTeamTag)) {
                lobby->removeFromParent();
                if (auto* screen = BossFight::create()) scene->addChild(screen, 107, kBossFightTag);
            }
        }
    } else if (info == "ORGAN_INVITING") {
        glowOrFlag(2007, &UserInfoFields::hasTeamInvite);
        // The whole push is stored, so whoever reads the list has every key that came with the
        // invitation.
        pushLimited(inviteList, p, kInviteListLimit);
    } else if (info == "ORGAN_TEAM_WAR_BEGIN") {
        // Replays a finished tap on the lobby's btnLook, so the push and the player's own tap run
        // the same handler. A player who is not in the lobby is not affected.
        const int type = eng::vInt(p, "war_type");
        if (type == WAR_TYPE_NORTH_FIGHT) {
            if (auto* lobby = shownScreen<NorthFightTeam>(kNorthFightTeamTag))
                lobby->btnEndTouchEvent(lobby->btnLook, eng::ui::TOUCH_EVENT_ENDED);
        } else if (type == WAR_TYPE_WORLD_BOSS) {
            if (auto* lobby = shownScreen<BossFightTeam>(kBossFightTeamTag))
                lobby->btnEndTouchEvent(lobby->btnLook, eng::ui::TOUCH_EVENT_ENDED);
        }
    } else {
        // A kind this client does not know leaves a log line and no other trace.
        eng::log("system.info %s: unknown kind, ignored", info.c_str());
    }
}
