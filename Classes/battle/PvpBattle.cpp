/*
 * Turns a fight reply into units on a grid and a queue of tracks, plays the tracks one after
 * another and ends with a console and a result pop-up. loadNstartPlay fills the grid and the
 * queue, walkDoneCallBack advances it, and menuCloseCallback is the common ending, reached also
 * when the reply holds nothing to play. Because init may load a reply before the scene is running,
 * the result can be parked in pendingResult_ until onEnter. warType selects the map pictures, the
 * console and the wording of the result.
 */
#include "battle/PvpBattle.h"

#include <new>

#include "battle/FightModes.h"
#include "battle/FightWorldLayer.h"
#include "battle/PvpLayer.h"
#include "battle/TreasureLayer.h"
#include "battle/YellowLayer.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/engine/Director.h"
#include "ui/PopupFunctions.h"
#include "ui/TopLayer.h"
#include "worldmap/WorldMap2.h"

const eng::Vec2 PvpBattle::kUnitOffset(-59, -95);

namespace {
// Gives the picture path with %d left open for the map quarter, 1 to 4, which init fills in. Types
// 30 and 80 share their pictures, and a type not listed gets the general set.
std::string mapFormat(int warType) {
    switch (warType) {
        case 10: return "new/battle/yellow/map_%d.png";
        case 30: return "new/battle/pvp/map_%d.png";
        case 50: return "new/battle/north_fight/map_%d.png";
        case 60: return "new/battle/fight_world/map_%d.png";
        case 70: return "new/battle/treasure/map_%d.png";
        case 80: return "new/battle/pvp/map_%d.png";
        default: return "new/battle/pvp/pvp_map_%d.png";
    }
}
}  // namespace

eng::Scene* PvpBattle::createScene(int warType, eng::VariantMap* reply) {
    eng::Scene* scene = eng::Scene::create();
    PvpBattle* layer = PvpBattle::create(warType, reply);
    // If the layer can't be made, the scene is still returned, without a battle layer.
    if (layer) {
        scene->addChild(layer, 0);
        layer->isPlaying = false;
    }
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}

PvpBattle* PvpBattle::create(int warType, eng::VariantMap* reply) {
    auto* layer = new (std::nothrow) PvpBattle();
    if (layer && layer->init(warType, reply)) {
        layer->autorelease();
        return layer;
    }
    // A layer whose init failed was never handed to the autorelease pool, so it is deleted here.
    // Deleting null after a failed allocation does nothing.
    delete layer;
    return nullptr;
}

// Fifteen rows of 68.26667 make 1024, so the rows cover less than the map's height of 1200, while
// fifteen columns of 120.53333 fill its width of 1808.
TagBattleField PvpBattle::replayGrid() {
    TagBattleField f;
    f.cols = 15;
    f.rows = 15;
    f.offsetY = 45;
    f.auxOffset = 95;
    f.mapWidth = 1808;
    f.mapHeight = 1200;
    f.auxValue = 39;
    // Not derived from the map's height: 1024 / 15 and 1808 / 15.
    f.tileHeight = 68.26667f;
    f.tileWidth = 120.53333f;
    return f;
}

bool PvpBattle::init(int type, eng::VariantMap* given) {
    if (!BattleBaseLayer::init()) return false;
    warType = type;
    // The caller's handler frees its map after the call: keep a copy.
    if (given) {
        replyCopy_ = *given;
        // The member stays null when no reply was given, and the tests further down rely on that.
        reply = &replyCopy_;
    }
    battleField = replayGrid();
    std::vector<std::pair<std::string, eng::Vec2>> pictures;
    const std::string format = mapFormat(type);
    // The map is four quarters of 904 x 600, placed by their centres: n = 1 lands at (452, 300), n
    // = 2 at (1356, 300) and n = 4 at (1356, 900).
    for (int n = 1; n <= 4; ++n)
        pictures.emplace_back(g_formatString(format, {n}),
                              eng::Vec2(static_cast<float>(904 * ((n - 1) % 2) + 452), static_cast<float>(600 * ((n - 1) / 2) + 300)));
    setUpScene(pictures, "new/battle/fight_info2.png");
    isWin = false;
    // A north fight opened with a reply holds back its status request, so that no lobby or team
    // room covers the replay. menuCloseCallback lifts this at the end.
    showNorthConsole = !(type == 50 && reply);
    // Needs the grid and the scene set up above, since it places units at once.
    if (reply) loadNstartPlay(reply);
    return true;
}

void PvpBattle::onEnter() {
    BattleBaseLayer::onEnter();
    // A result reached during the set-up has already opened the console.
    scheduleOnce([this](float) {
        if (!consoleOpened_) showConsole();
    }, 0, "pvp_show_console");
    if (pendingResult_) {
        // Moved out and cleared before the call, so a later onEnter doesn't show the same result
        // again.
        auto show = std::move(pendingResult_);
        pendingResult_ = nullptr;
        show();
    }
}

void PvpBattle::showConsole() {
    // Set even for types that open nothing below, so the call scheduled in onEnter is skipped once
    // any call has been made.
    consoleOpened_ = true;
    eng::Node* console = nullptr;
    switch (warType) {
        case 10: console = YellowLayer::create(); break;
        case 30: console = PvpLayer::create(); break;
        case 60: console = FightWorldLayer::create(); break;
        case 70: console = TreasureLayer::create(); break;
        case 50:
            if (showNorthConsole) {
                eng::VariantMap params;
                MyListener::getInstance()->sendExtensionMessage(
                    "northfight.status", &params, this, reply_selector(PvpBattle::northFightStatusCallBack), true);
            }
            return;
        default: return;
    }
    if (console) addChild(console, kConsoleZOrder, kConsoleTag);
}

// Opens what the player's team state asks for: 0 the lobby, 1 the team room, 2 a pop-up whose
// closing leads to quitOtherTeamClosed. Both screens go on the running scene, not on this layer.
bool PvpBattle::northFightStatusCallBack(eng::VariantMap* answer) {
    const eng::VariantMap* params = BaseLayer::replyParams(answer, "northfight.status");
    // A refusal names no team state: it opens nothing, as the world boss's does.
    if (!params || BaseLayer::showReplyMessage(*params)) return false;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    switch (eng::vInt(*params, "in_team")) {
        case 0:
            if (NorthFight* lobby = NorthFight::create(); lobby && scene) scene->addChild(lobby, 107, kNorthFightTag);
            break;
        case 1:
            if (NorthFightTeam* room = NorthFightTeam::create(); room && scene) scene->addChild(room, 107, kNorthFightTeamTag);
            break;
        case 2:
            g_addPopBox(g_getText("quit_other_fight_team"), this, callfuncN_selector(PvpBattle::quitOtherTeamClosed), 0,
                        false);
            break;
        default:
            break;
    }
    return false;
}

void PvpBattle::quitOtherTeamClosed(eng::Node*) {
    // If the city isn't cached, its id alone is selected, so the inner city scene below is still
    // opened for this city.
    if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(kNorthFightCity)) g_currentSelectedCity.set(city);
    else g_currentSelectedCity.setId(kNorthFightCity);
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(4));
}

void PvpBattle::clearBattle() {
    isPlaying = false;
    removeAllUnits();
    tracks.clear();
}

void PvpBattle::loadNstartPlay(eng::VariantMap* answer) {
    // A new reply replaces whatever was still on the grid.
    clearBattle();
    countryStats.clear();
    static const eng::VariantMap kNone;
    // Without a reply the parameters are empty: the fight counts as lost and ends at the check for
    // "list".
    const eng::VariantMap& params = answer ? eng::vMap(*answer, "params") : kNone;
    isWin = eng::vBool(params, "ifWin", false);
    // A win without "gifts" must not show the last fight's gifts.
    gifts.clear();
    if (isWin && eng::vfind(params, "gifts")) gifts = eng::vString(params, "gifts");
    gotMes = eng::vString(params, "got_mes");
    if (!eng::vfind(params, "list")) {
        menuCloseCallback(nullptr);
        return;
    }
    // Unit records are separated by '!'. A record that doesn't parse is left out and the others
    // are still placed.
    const std::string list = eng::vString(params, "list");
    if (!list.empty())
        for (const std::string& record : g_splitString(list, '!'))
            if (auto unit = battle_records::UnitRecord::parse(record)) addUnit(*unit, kUnitOffset);
    // Flattens rounds and their steps into one queue in playing order: rounds with two tracks and
    // one track give a queue of three. A step without "track" adds nothing.
    for (const eng::Variant& round : eng::vList(params, "sfsa"))
        for (const eng::Variant& step : eng::vList(round.asMap(), "sfsaRound"))
            if (const eng::Variant* track = eng::vfind(step.asMap(), "track")) tracks.push_back(track->asString());
    if (tracks.empty()) {
        menuCloseCallback(nullptr);
        return;
    }
    // The track being played stays at the front of the queue; walkDoneCallBack removes it when it
    // is finished.
    startPlay(tracks.front());
}

// Hides the other units on the cell the current unit has reached, without removing them from the
// grid, then drops the finished track and starts the next one or ends the replay.
void PvpBattle::walkDoneCallBack() {
    BattleBaseLayer::walkDoneCallBack();
    if (currentNode && currentUnit)
        if (UnitStack* stack = stackAt(currentUnit->cell))
            for (auto& unit : *stack)
                if (unit.get() != currentUnit && unit->node) unit->node->setVisible(false);
    if (!tracks.empty()) tracks.pop_front();
    if (tracks.empty()) {
        isPlaying = false;
        menuCloseCallback(nullptr);
    } else {
        startPlay(tracks.front());
    }
}

void PvpBattle::menuCloseCallback(eng::Ref*) {
    clearBattle();
    // Must be set before showConsole, which otherwise sends no status request for a north fight.
    showNorthConsole = true;
    showConsole();
    if (isRunning()) {
        showResult();
    } else {
        // Not running means the ending was reached during init, for example by a reply without
        // "list". onEnter shows the result then.
        pendingResult_ = [this] { showResult(); };
    }
}

// Type 80 leaves for the world map when its pop-up closes. Type 50 is judged by whether gotMes
// holds text, not by isWin. For the others a loss comes first, then a win with gifts, then a plain
// win.
void PvpBattle::showResult() {
    if (warType == 80) {
        gifts = g_getText(isWin ? "challenge_succ" : "challenge_fail");
        g_addPopBox(gifts, this, callfuncN_selector(PvpBattle::closeSelf), 0, false);
    } else if (warType == 50) {
        if (!gotMes.empty()) g_addPopBox(g_getText("challenge_succ") + gotMes, false);
        else g_addPopBox(g_getText("challenge_fail"), false);
    } else if (!isWin) {
        g_addPopBox(g_getText("challenge_fail"), true);
    } else if (!gifts.empty()) {
        g_addPopBox(gifts, false);
    } else {
        g_addPopBox(g_getText("challenge_succ"), true);
    }
}

void PvpBattle::closeSelf(eng::Node* node) {
    if (node) node->setVisible(false);
    clearBattle();
    eng::Director::getInstance()->replaceScene(WorldMap2::createScene(0));
}
