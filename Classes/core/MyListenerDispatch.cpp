// The reply dispatcher: commands and pushes handled in place, everything else to the pending
// reply handler; and the chat lines.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "SFS/QuaymarkServer.h"
#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CreateRole.h"
#include "login/LoadingScene.h"
#include "login/LoginLayer2.h"
#include "manor/ManorLayer2.h"
#include "messaging/ChatTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "ui/PopupFunctions.h"
#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

using eng::Variant;

namespace {

// One value per case of the switch in handleInPlace. Several command strings may share a value, as
// the three Dropped ones and the two WarDetails ones do. A new in-place command needs a value
// here, a row in the table and a case; with the case left out it would still count as handled and
// never reach the pending handler.
enum class Cmd {
    JoinZone,
    CountryList,
    UserInfo,
    ClientInfo,
    WarWarn,
    Dropped,
    WarStart,
    WarEnd,
    ViceWarEnd,
    WarDetails,
    SwListBattle,
    ResSync,
    PhysicalSync,
    RemainActivity,
    CountryMsg,
    ArmyCreateFeedback,
    SystemInfo,
    AutoBuild,
    TopMessage,
    PersonMessage,
    CityAction,
};

// Exact-match lookup from command text to case, built on the first call and constant afterwards.
// Whatever is not listed is left to the pending reply handler.
const std::unordered_map<std::string, Cmd>& inPlaceCommands() {
    static const std::unordered_map<std::string, Cmd> table = {
        {"join_zone", Cmd::JoinZone},
        {"game_user.country_list", Cmd::CountryList},
        {"game_user.info", Cmd::UserInfo},
        {"game_user.client_info", Cmd::ClientInfo},
        {"war.warn", Cmd::WarWarn},
        {"game_user.output", Cmd::Dropped},
        {"country.country_info", Cmd::Dropped},
        {"game_user.check_exist", Cmd::Dropped},
        {"war.start", Cmd::WarStart},
        {"war.end", Cmd::WarEnd},
        {"vice_war.end", Cmd::ViceWarEnd},
        {"war.details", Cmd::WarDetails},
        {"war_boss.details", Cmd::WarDetails},
        {"city.sw_list_battle", Cmd::SwListBattle},
        {"game_user.res_sync", Cmd::ResSync},
        {"user_swordman.physical_sync", Cmd::PhysicalSync},
        {"activity.if_remain_activity", Cmd::RemainActivity},
        {"country.msg", Cmd::CountryMsg},
        {"army_group.create_feedback", Cmd::ArmyCreateFeedback},
        {"system.info", Cmd::SystemInfo},
        {"system.auto_build", Cmd::AutoBuild},
        {"top_message", Cmd::TopMessage},
        {"person_message", Cmd::PersonMessage},
        {"city.action", Cmd::CityAction},
    };
    return table;
}

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// The running scene's child with that tag when it is of that class.
template <class T>
T* sceneChild(int tag) {
    eng::Scene* scene = runningScene();
    // Null when no scene runs, when nothing carries the tag, or when the child is of another
    // class. Callers therefore use it both to find a screen and to ask whether that screen is
    // showing.
    return scene ? dynamic_cast<T*>(scene->getChildByTag(tag)) : nullptr;
}

// Holds a city value to at most 10000; the lower bound only keeps the cast within int, so negative
// results stay negative. The parameter is 64-bit so that the sum can be made before it is cut:
// 9990 + 50 arrives as 10040 and comes out as 10000, while -30 stays -30.
int capped(long long v) { return static_cast<int>(std::min<long long>(std::max<long long>(v, INT32_MIN), 10000)); }

} // namespace

void MyListener::onExtensionResponse(VariantMap* reply) {
    if (!reply) return;
    const Variant* cmdValue = eng::vfind(*reply, "cmd");
    // The type is tested before asString, and an empty command is refused as well, so the code
    // below can rely on a non-empty name.
    if (!cmdValue || cmdValue->getType() != Variant::Type::STRING || cmdValue->asString().empty()) {
        eng::log("reply without a command, dropped");
        return;
    }
    const std::string cmd = cmdValue->asString();
    const Variant* paramsValue = eng::vfind(*reply, "params");
    // Only logged: a reply with no "params" still runs, with an empty map in handleInPlace, or
    // goes to the pending handler as it came.
    if (!paramsValue || paramsValue->getType() != Variant::Type::MAP)
        eng::log("reply %s without a parameter map", cmd.c_str());

    // In-place commands come first, so a push from the table arriving while a screen waits for its
    // answer leaves the pending handler alone.
    if (handleInPlace(cmd, paramsValue, reply)) return;
    // The overlay is taken down only when callReplyHandler returns true; otherwise the request it
    // belongs to may still be open.
    if (callReplyHandler(reply)) removeWaitingLayer();
}

bool MyListener::handleInPlace(const std::string& cmd, const Variant* paramsValue, VariantMap* reply) {
    const auto& table = inPlaceCommands();
    auto it = table.find(cmd);
    // Leaves before anything is changed, so the pending handler sees the reply untouched.
    if (it == table.end()) return false;
    // A copy: the handlers below may replace the scene or the reply's owner meanwhile.
    VariantMap params = paramsValue ? paramsValue->asMap() : VariantMap();
    UserInfo* user = UserInfo::getInstance();
    DataCacheManager* cache = DataCacheManager::getInstance();

    switch (it->second) {
    case Cmd::JoinZone:
        // A join without this key keeps the text stored earlier.
        if (const Variant* w = eng::vfind(params, "server_warning")) gServerKickReason = w->asString();
        break;
    case Cmd::CountryList: eng::Director::getInstance()->replaceScene(CreateRole::scene(reply)); break;
    case Cmd::UserInfo: onUserInfo(params); break;
    case Cmd::ClientInfo: {
        auto* store = eng::UserDefault::getInstance();
        // The version is saved only on the server's answer, not when onUserInfo sends it. If the
        // answer is lost, the next game_user.info sends the report again.
        store->setStringForKey("client_info_ver", g_getText("version"));
        store->flush();
        break;
    }
    case Cmd::WarWarn:
        if (CityPtr city = cache->getCityByPoint(eng::vInt(params, "city_id")))
            addMessage4Show(g_formatString(g_getText("war_warn"), {city->name, eng::vString(params, "time")}));
        break;
    // Listed only to be swallowed: these replies must not be taken by whichever handler is
    // pending.
    case Cmd::Dropped: break;
    case Cmd::WarStart: onWarStart(params); break;
    case Cmd::WarEnd: onWarEnd(params); break;
    case Cmd::ViceWarEnd:
        // Ends only a battle of type 20; type 10 gets its end in onWarEnd.
        if (auto* battle = sceneChild<CityBattle>(kCityBattleTag); battle && battle->battleType == 20) {
            battle->isEnded = true;
            battle->endText = eng::vString(params, "rst_str");
        }
        break;
    case Cmd::WarDetails:
        if (auto* battle = sceneChild<CityBattle>(kCityBattleTag))
            battle->addActionToQueue(eng::vString(params, "track"));
        break;
    case Cmd::SwListBattle:
        if (auto* battle = sceneChild<CityBattle>(kCityBattleTag)) battle->heroListServerCallback(reply);
        break;
    // The pointer leads to the local copy, which is gone once this method returns.
    case Cmd::ResSync: user->refreshResource(&params); break;
    case Cmd::PhysicalSync: user->refreshHeroPhysical(&params); break;
    case Cmd::RemainActivity:
        // Without the menu in the running scene, the news is kept as a flag on the user.
        if (auto* menu = sceneChild<TopMenu>(kTopMenuTag)) menu->addAnimate2Button(2002);
        else user->hasNewActivity = true;
        break;
    case Cmd::CountryMsg: onCountryMsg(params); break;
    case Cmd::ArmyCreateFeedback:
        user->army_group_id = eng::vInt(params, "id");
        user->army_group_name = eng::vString(params, "army_group_name");
        // The job is fixed here and not read from the message.
        user->army_job = 2;
        addMessage4Show(g_formatString(g_getText("sys_army_accept"), {user->army_group_name}));
        break;
    case Cmd::SystemInfo: handleServerInfo(&params); break;
    case Cmd::AutoBuild: onAutoBuild(params, reply); break;
    case Cmd::TopMessage:
        // Only the presence of "pop_mes" counts, not its value. It selects a pop-up; without it
        // the whole map goes on as a broadcast.
        if (eng::vfind(params, "pop_mes")) g_addPopBox(eng::vString(params, "message"), false);
        else addLampMessage4Show(params);
        break;
    case Cmd::PersonMessage:
        // A "type" key marks a chat line, which then takes the same path as public chat; without
        // it the text is just shown once.
        if (eng::vfind(params, "type")) OnPublicMessage(&params);
        else addMessage4Show(eng::vString(params, "message"));
        break;
    case Cmd::CityAction:
        if (auto* out = sceneChild<CityOutLayer>(kCityOutTag)) out->cityActionServerCallback(reply);
        break;
    }
    // Every case ends here, also when no city or screen was found to act on: true means the
    // command is known, not that it had an effect.
    return true;
}

void MyListener::onUserInfo(VariantMap& params) {
    // Without a player id this is no player state: applying it would open the game on nothing.
    if (!eng::vfind(params, "id")) {
        eng::log("game_user.info without a player id, ignored");
        // The connect's overlay still covers the login screen (or role creation), and before any
        // applied state no timer sweeps it: answer as a refused login does.
        const bool sweeping = eng::Scheduler::getInstance()->isScheduled(schedule_selector(UserInfo::globalSchedule),
                                                                          UserInfo::getInstance());
        // Answers as a refused login while the timer is not yet running or the login screen is up.
        // Once the game is under way, a reply without an id changes nothing on screen.
        if (!sweeping || sceneChild<LoginLayer2>(kLoginLayerTag)) onSFSLoginLost();
        return;
    }
    // The state goes in before either scene below is created, so they are built on the new
    // profile.
    UserInfo::getInstance()->updateUserInfo(&params);

    auto* director = eng::Director::getInstance();
    if (isLoaded_global_bool) director->replaceScene(eng::TransitionFade::create(0.5f, WorldMap2::createScene(0)));
    else director->replaceScene(LoadingScene::createScene());

    const std::string version = g_getText("version");
    // With nothing stored the version counts as "1.0". This code does not store the new one; the
    // game_user.client_info reply does.
    if (eng::UserDefault::getInstance()->getStringForKey("client_info_ver", "1.0") != version) {
        VariantMap p;
        p["zfchannel"] = gGetZfchannel();
        p["plat"] = version + " 2";
        sendExtensionMessage("game_user.client_info", &p, this, nullptr, true);
    }
}

// For a known city the message and the flag come on every screen. After that the world map, if
// showing, takes over and no pop-up is made.
void MyListener::onWarStart(const VariantMap& params) {
    const int cityId = eng::vInt(params, "city_id");
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(cityId);
    if (!city) return;
    addMessage4Show(g_formatString(g_getText("war_start"), {city->name}));
    city->war_flag = 1;
    if (auto* map = sceneChild<WorldMap2>(kWorldMapTag)) {
        map->wanStartServerCallback(cityId);
        return;
    }
    // enterCityBattle is given no city id, so the battle is offered only for the currently
    // selected city.
    if (!g_currentSelectedCity.is(cityId)) return;
    if (sceneChild<InnerCity2>(kInnerCityTag) || sceneChild<ManorLayer2>(kManorTag) ||
        sceneChild<CityOutLayer>(kCityOutTag)) {
        g_addPopBox(g_getText("war_start_tip"), this, callfuncN_selector(MyListener::enterCityBattle), 0, false);
    }
}

void MyListener::onWarEnd(const VariantMap& params) {
    const int cityId = eng::vInt(params, "city_id");
    const int country = eng::vInt(params, "country_id");
    DataCacheManager* cache = DataCacheManager::getInstance();
    CityPtr city = cache->getCityByPoint(cityId);
    if (!city) return;
    // Copied before warEndMaintain updates the cache, so the message below does not depend on what
    // that call does to the city.
    const std::string name = city->name;
    const bool changed = cache->warEndMaintain(cityId, country);
    addMessage4Show(g_formatString(g_getText("war_end"), {name}));
    if (auto* map = sceneChild<WorldMap2>(kWorldMapTag)) map->warEndServerCallback(cityId, changed);
    if (g_currentSelectedCity.is(cityId)) {
        // Type 10 is the counterpart of the type 20 handled under vice_war.end; the battle on
        // screen is marked as ended and told the winner.
        if (auto* battle = sceneChild<CityBattle>(kCityBattleTag); battle && battle->battleType == 10) {
            battle->isEnded = true;
            battle->winnerCountry = country;
        }
    }
    // Runs whatever screen is showing. Only heroes in this city with status 40 go to 20; other
    // statuses are kept.
    for (const auto& hero : cache->heroList)
        if (hero && hero->city_id == cityId && hero->status == 40) hero->status = 20;
}

void MyListener::onCountryMsg(const VariantMap& params) {
    // A change made by this player is not applied here, but the text at the end is shown either
    // way.
    if (eng::vfind(params, "fix_type") && eng::vInt(params, "fix_user") != UserInfo::getInstance()->id) {
        if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(eng::vInt(params, "fix_city"))) {
            // Kept in 64 bits so that the sums below cannot overflow int before capped cuts them.
            const long long value = eng::vInt(params, "fix_value");
            switch (eng::vInt(params, "fix_type")) {
            case 1: city->defence = capped(city->defence + value); break;
            case 2: city->traffic = capped(city->traffic + value); break;
            // Takes every type other than 1 and 2, including 0.
            default: city->safe = capped(city->safe + value); break;
            }
        }
    }
    addMessage4Show(eng::vString(params, "values"));
}

void MyListener::onAutoBuild(const VariantMap& params, VariantMap* reply) {
    const int manorId = eng::vInt(params, "manor_id");
    // The open manor gets the whole reply and deals with it alone; the return keeps the count from
    // also being applied to the cache below.
    if (auto* manor = sceneChild<ManorLayer2>(kManorTag); manor && manor->manorId == manorId) {
        manor->manorBuildServerCallback(reply);
        return;
    }
    if (const Variant* count = eng::vfind(params, "count")) {
        // The count is a change to the cached queue, not a new total. An unknown manor is skipped.
        if (ManorPtr m = DataCacheManager::getInstance()->getManorById(manorId)) m->queue = wideSum(m->queue, count->asInt());
    }
}

// Passes the same 10 that onWarEnd compares battleType with.
void MyListener::enterCityBattle(eng::Node*) { eng::Director::getInstance()->replaceScene(CityBattle::createScene(10)); }

void MyListener::OnPublicMessage(VariantMap* line) { storeChatLine(line, false); }

void MyListener::OnPrivateMessage(VariantMap* line) { storeChatLine(line, true); }

// Files a line by kind, then adds it to the recent lines, and only then tells the screens, so they
// find the queues already up to date.
void MyListener::storeChatLine(VariantMap* line, bool isPrivate) {
    if (!line) return;
    if (isPrivate) {
        // Private lines go here whatever their "type" says.
        pushLimited(privateChatQueue, *line, kChatQueueLimit);
    } else if (const Variant* type = eng::vfind(*line, "type")) {
        switch (type->asInt()) {
        case 1: pushLimited(worldChatQueue, *line, kChatQueueLimit); break;
        case 2: pushLimited(countryChatQueue, *line, kChatQueueLimit); break;
        case 3: pushLimited(armyChatQueue, *line, kChatQueueLimit); break;
        // Other types get no queue of their own and appear only among the recent lines.
        default: break;
        }
    }
    // With four lines held, a fifth pushes out the oldest, whatever its type.
    pushLimited(recentChatQueue, *line, kRecentChatLimit);
    if (auto* chat = sceneChild<ChatTab>(kChatTabTag)) chat->onMessageSeverCallBack(line);
    if (auto* top = sceneChild<TopLayer>(kTopLayerTag)) top->refreshChatLayer();
}
