/*
 * Plays a battle from what the server sends: a unit list resets the field, and queued tracks then
 * play in order. init builds the map, onEnter sends the first request, and heroListServerCallback
 * loads the units and starts the timer. playActionPerSec clears isReady before each track and
 * walkDoneCallBack sets it again, so two tracks never overlap. When isEnded is set and the queue
 * is empty, the end message shows and closeSelf either leaves or, for the world boss, asks for the
 * status again.
 */
#include "battle/CityBattle.h"

#include <algorithm>
#include <new>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "battle/FightModes.h"
#include "battle/PvpBattle.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"

const eng::Vec2 CityBattle::kUnitOffset(-49, -85);

namespace {
bool connected() {
    QuaymarkServer* server = MyListener::getInstance()->getServer();
    return server && server->isConnected();
}

// n of a key "list<n>" written as "list%d" writes it (no sign, no leading zero); -1 for any other key.
int listIndex(const std::string& key) {
    constexpr size_t kPrefix = 4;
    if (key.size() <= kPrefix || key.compare(0, kPrefix, "list") != 0) return -1;
    // "list0" passes, but "list07" is refused, so two different keys can't yield the same index.
    if (key.size() > kPrefix + 1 && key[kPrefix] == '0') return -1;
    long long n = 0;
    for (size_t i = kPrefix; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        n = n * 10 + (key[i] - '0');
        // Tested after each digit, so n never grows far past the int range and neither the next
        // multiplication nor the final cast can overflow.
        if (n > 2147483647LL) return -1;
    }
    return static_cast<int>(n);
}
}  // namespace

eng::Scene* CityBattle::createScene(int type) {
    eng::Scene* scene = eng::Scene::create();
    if (CityBattle* layer = CityBattle::create(type)) {
        scene->addChild(layer, 0, kCityBattleTag);
        layer->isPlaying = false;
    }
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}

CityBattle* CityBattle::create(int type) {
    auto* layer = new (std::nothrow) CityBattle();
    if (layer && layer->init(type)) {
        layer->autorelease();
        return layer;
    }
    // Reached with null, which delete ignores, or with a layer whose init failed; that one was not
    // autoreleased yet, so it must be freed here.
    delete layer;
    return nullptr;
}

void CityBattle::fillGrid(int type) {
    TagBattleField& f = battleField;
    if (type == kWorldBoss) {
        // The world boss is fought on the replays' grid.
        f = PvpBattle::replayGrid();
        // Only the piece size differs from the replay grid; init lays these pieces two by two.
        f.pieceWidth = 904;
        f.pieceHeight = 600;
    } else {
        f.auxValue = 39;
        f.cols = f.rows = 25;
        f.offsetY = 46;
        f.auxOffset = 46;
        f.mapWidth = 3000;
        f.mapHeight = 1800;
        f.tileHeight = 68;
        f.tileWidth = 120;
        // Three pieces across and two down fill the map exactly: 3 * 1000 = 3000 and 2 * 900 =
        // 1800.
        f.pieceWidth = 1000;
        f.pieceHeight = 900;
    }
}

bool CityBattle::init(int type) {
    if (!BattleBaseLayer::init()) return false;
    battleType = type;
    // Copied because the selection is global and may change during the battle, while the first
    // request and the quit message must name the same city.
    cityId_ = g_currentSelectedCity.id();
    // Must come before the loop below, which takes the piece size from battleField.
    fillGrid(type);
    const bool boss = type == kWorldBoss;
    const int pieces = boss ? 4 : 6;
    const int across = boss ? 2 : 3;
    const std::string format = boss ? "new/battle/pvp/map_%d.png" : "new/city_out/map/chengwai_%d.png";
    std::vector<std::pair<std::string, eng::Vec2>> pictures;
    for (int n = 1; n <= pieces; ++n) {
        // Positions are piece centres. In a city war, piece 5 has column 4 % 3 = 1 and row 4 / 3 =
        // 1, so it sits at (500 + 1000, 450 + 900) = (1500, 1350).
        const float x = static_cast<float>(battleField.pieceWidth / 2 + battleField.pieceWidth * ((n - 1) % across));
        const float y = static_cast<float>(battleField.pieceHeight / 2 + battleField.pieceHeight * ((n - 1) / across));
        pictures.emplace_back(g_formatString(format, {n}), eng::Vec2(x, y));
    }
    setUpScene(pictures, "new/battle/fight_info.png");
    showCityPanel();
    isLoaded = false;
    isEnded = false;
    winnerCountry = 0;
    return true;
}

void CityBattle::sendFirstRequest() {
    if (battleType == kWorldBoss) {
        sendBossStatus();
        return;
    }
    eng::VariantMap params;
    params["city_id"] = eng::Variant(cityId_);
    // The reply comes through the dispatcher, which hands it over in place and leaves any waiting
    // overlay standing over the battle's buttons: none is shown.
    MyListener::getInstance()->sendExtensionMessage("city.sw_list_battle", &params);
}

void CityBattle::showCityPanel() {
    CityPtr city = g_currentSelectedCity.get();
    // Without a city or the button the panel stays unfilled and the battle carries on.
    if (!city || !fightInfoButton) {
        eng::log("live battle: no selected city for the fight panel");
        return;
    }
    eng::Sprite* flag = eng::Sprite::create(g_formatString("new/battle/country%d.png", {city->owner_country}));
    flag->setPosition(eng::Vec2(70, 442));
    fightInfoButton->addChild(flag);
    auto text = [this](const std::string& s, float size, const eng::Vec2& at) {
        eng::ui::Text* t = eng::ui::Text::create(s, "", size);
        t->setPosition(at);
        fightInfoButton->addChild(t);
    };
    text(city->name, 35, {169, 442});
    text(std::to_string(city->safe), 25, {197, 397});
    text(std::to_string(city->defence), 25, {197, 360});
    text(std::to_string(city->traffic), 25, {197, 322});
    text(std::to_string(city->fighting_addition) + "%", 25, {197, 285});
}

void CityBattle::onEnter() {
    BattleBaseLayer::onEnter();
    showAllGate(mapNode, battleField);
    // Asked only once the scene runs: an answer that came sooner would find no battle under tag 105
    // (or open the world-boss screens on the scene being left).
    if (!firstRequestSent_) {
        // Keeps a repeated onEnter from asking again, as a second unit list would reset the field
        // and drop the queued tracks.
        firstRequestSent_ = true;
        sendFirstRequest();
    }
}

CityBattle::~CityBattle() {
    unschedule(schedule_selector(CityBattle::playActionPerSec));
    // Whatever replaced the scene stays: only the server hears that the player has gone.
    if (connected()) {
        eng::VariantMap params;
        if (battleType == kWorldBoss) {
            MyListener::getInstance()->sendExtensionMessage("bossfight.quit_battle", &params);
        } else {
            params["city_id"] = eng::Variant(cityId_);
            MyListener::getInstance()->sendExtensionMessage("city.quit_battle", &params);
        }
    }
    endText.clear();
    trackQueue.clear();
}

bool CityBattle::heroListServerCallback(eng::VariantMap* reply) {
    // Both replies carry the same kind of list, so a city war and the boss fight share the code
    // below.
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "city.sw_list_battle");
    if (!params) params = BaseLayer::replyParams(reply, "bossfight.enter_battle");
    if (!params) return false;
    // A refusal keeps the battle as it is.
    if (BaseLayer::showReplyMessage(*params)) return true;
    // A copy: dropping the old units may run code that frees the caller's reply.
    const eng::VariantMap list = *params;

    removeAllUnits();
    countryStats.clear();
    isLoaded = false;
    unschedule(schedule_selector(CityBattle::playActionPerSec));
    // Tracks still waiting belong to the units just removed and must not play on the new ones.
    trackQueue.clear();

    // Only the keys "list0" .. "list<lines - 1>" the reply holds are read, in that order, so a
    // huge "lines" costs nothing beyond them.
    const int lines = eng::vInt(list, "lines");
    // The pointers refer to values inside list, which must stay unchanged until the rows have been
    // read.
    std::vector<std::pair<int, const eng::Variant*>> rows;
    for (const auto& entry : list) {
        const int index = listIndex(entry.first);
        if (index >= 0 && index < lines) rows.emplace_back(index, &entry.second);
    }
    // Sorted by number because text order would put "list10" before "list2". Indexes are unique,
    // so there are no ties to settle.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& row : rows) {
        const std::string text = row.second->asString();
        if (text.empty()) continue;
        for (const std::string& record : g_splitString(text, '!'))
            if (auto unit = battle_records::UnitRecord::parse(record)) addUnit(*unit, kUnitOffset);
    }
    // The timer and both flags come last, so no track can start before all the units are in place.
    schedule(schedule_selector(CityBattle::playActionPerSec), kPlayerInterval);
    isLoaded = true;
    isReady = true;
    return true;
}

void CityBattle::addActionToQueue(const std::string& track) { trackQueue.push_back(track); }

void CityBattle::playActionPerSec(float) {
    // While a track is still playing a tick does nothing; this also holds back the end message
    // until the last track is done.
    if (!isLoaded || !isReady) return;
    if (trackQueue.empty()) {
        if (isEnded) {
            // Stopped before the message is shown, or every later tick would show it again.
            unschedule(schedule_selector(CityBattle::playActionPerSec));
            showEndMessage();
        }
        return;
    }
    // Cleared before startPlay, so that a walkDoneCallBack arriving afterwards is what counts and
    // its true is not overwritten.
    isReady = false;
    // Copied, since pop_front destroys the queue's own string.
    const std::string track = trackQueue.front();
    trackQueue.pop_front();
    // A track that plays nothing still ends, on the next frame.
    startPlay(track);
}

void CityBattle::walkDoneCallBack() {
    BattleBaseLayer::walkDoneCallBack();
    // Lets the next tick of the player start another track; nothing starts from here directly.
    isReady = true;
}

void CityBattle::showEndMessage() {
    std::string text = endText;
    // endText is used as it stands only for the world boss; a city war builds its text from
    // winnerCountry.
    if (battleType != kWorldBoss)
        text = g_formatString(g_getText("war_end_info"), {g_codeText(g_countryStrMap, winnerCountry)});
    g_addPopBox(text, this, callfuncN_selector(CityBattle::closeSelf), 0, false);
}

void CityBattle::closeSelf(eng::Node* node) {
    if (battleType != kWorldBoss) {
        BattleBaseLayer::menuCloseCallback(node);
        return;
    }
    // The layer stays in place for the next boss fight. If isEnded stayed set, the next unit list
    // would restart the timer and the end message would show as soon as the queue was empty.
    isEnded = false;
    endText.clear();
    sendBossStatus();
}

void CityBattle::sendBossStatus() {
    eng::VariantMap params;
    MyListener::getInstance()->sendExtensionMessage("bossfight.status", &params, this,
                                                    reply_selector(CityBattle::bossFightStatusCallBack), true);
}

bool CityBattle::bossFightStatusCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "bossfight.status");
    // A missing reply or one that showed a message opens nothing, leaving the battle as it is.
    if (!params || BaseLayer::showReplyMessage(*params)) return false;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    const int inTeam = eng::vInt(*params, "in_team");
    // in_team picks what follows: 0 opens the lobby, 1 the team room, and 2 a message whose
    // callback goes to the boss's city. Other values do nothing.
    if (inTeam == 0) {
        if (BossFight* lobby = BossFight::create(); lobby && scene) scene->addChild(lobby, 107, kBossFightTag);
    } else if (inTeam == 1) {
        if (BossFightTeam* room = BossFightTeam::create(); room && scene) scene->addChild(room, 107, kBossFightTeamTag);
        if (eng::vInt(*params, "is_fighting") == 0) g_addPopBox(g_getText("boss_in_fighting"), false);
    } else if (inTeam == 2) {
        g_addPopBox(g_getText("quit_other_fight_team"), this, callfuncN_selector(CityBattle::toWorldBossCity), 0,
                    false);
    }
    return false;
}

void CityBattle::menuCloseCallback(eng::Ref* sender) {
    if (battleType != kWorldBoss) {
        BattleBaseLayer::menuCloseCallback(sender);
        return;
    }
    // The cast may give null, which does no harm because toWorldBossCity doesn't use its argument.
    toWorldBossCity(dynamic_cast<eng::Node*>(sender));
}

void CityBattle::toWorldBossCity(eng::Node*) {
    // If the cache lacks the city, it is still selected by id alone. No quit message is sent here,
    // since the destructor sends it when the replaced scene lets this layer go.
    if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(kWorldBossCity)) g_currentSelectedCity.set(city);
    else g_currentSelectedCity.setId(kWorldBossCity);
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(kMilitaryOffice));
}
