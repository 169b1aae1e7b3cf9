// A battle frame against the engine's idle frame, and reading a long track against a plain split.
//
// BM_BattleFrame: 25 x 25 cells each holding a unit (marker and labels), every 25th cell three deep,
// while a skill attack on 20 targets plays over and over and the camera follows. BM_IdleFrame: the
// same director with an empty scene. Goal: the battle frame costs less than 5% of a 16.7 ms frame
// (0.835 ms) more than the idle frame.
//
// BM_ReadLongTrack: a track with a 40-cell path, 60 target and 60 help records read into the
// playback's records. BM_PlainSplitTrack: the same text split at ",", "$" and "!" into strings.
// Goal: at most twice the plain split.
//
// BM_HeroSelection500: the hero selection built for 500 heroes, every one named in the stored
// formation. BM_CopyRowTemplate500: the same layout loaded and its row template copied 500 times.
// Goal: at most 3 times the copies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/BattleBaseLayer.h"
#include "battle/BattleRecords.h"
#include "battle/CityOutLayer.h"
#include "battle/Formation.h"
#include "battle/SelectHero4Fighting.h"
#include "core/DataCacheManager.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "platform/ui/LayoutReader.h"
#include "platform/ui/ListView.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

namespace {

class BenchBattle : public BattleBaseLayer {
public:
    ENG_CREATE_FUNC(BenchBattle)
    bool init() override {
        if (!BattleBaseLayer::init()) return false;
        battleField = CityOutLayer::outsideGrid();
        setUpScene({}, "new/battle/fight_info2.png");
        return true;
    }
    void loadUnits() override {}
    // The same skill attack again as soon as it ends.
    void walkDoneCallBack() override {
        BattleBaseLayer::walkDoneCallBack();
        ++tracksPlayed;
        startPlay(track);
    }
    std::string track;
    int tracksPlayed = 0;
};

// Unit `id` of country 1 casts on units 2..21 of country 3, walking back and forth.
std::string skillTrack() {
    std::string targets;
    for (int id = 2; id <= 21; ++id) {
        if (!targets.empty()) targets += "$";
        targets += std::to_string(id) + "!3!" + std::to_string(id) + "!1!0!0!0!0!0!0";
    }
    return "cast,1,1,1,1,701,12,a,b,c,d,e,f,,g,313!312,0,1,0," + targets + ",,0";
}

void BM_BattleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    eng::FileUtils::getInstance()->setSearchPaths({"Resources/"});
    eng::Scene* scene = eng::Scene::create();
    BenchBattle* battle = BenchBattle::create();
    scene->addChild(battle);
    int spare = 100;
    for (int cell = 0; cell < 625; ++cell) {
        const int deep = cell % 25 == 0 ? 3 : 1;
        for (int k = 0; k < deep; ++k) {
            // The caster (1, country 1) stands on cell 312, the targets 2..21 (country 3) on cells 2..21.
            int unitId = spare++, country = 3;
            if (k == 0 && cell == 312) unitId = 1, country = 1;
            if (k == 0 && cell >= 2 && cell <= 21) unitId = cell;
            eng::VariantList record;
            for (const std::string& f : g_splitString(std::to_string(unitId) + ",Hero," + std::to_string(country) +
                                                          ",x,them," + std::to_string(cell) + "," +
                                                          std::to_string(1 + cell % 9) + ",1000000,100",
                                                      ','))
                record.emplace_back(f);
            battle->addUnit(record, eng::Vec2(-49, -85));
        }
    }
    battle->track = skillTrack();
    driver.runScene(scene);
    battle->startPlay(battle->track);
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) director->mainLoop();
    state.counters["tracks"] = battle->tracksPlayed;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    driver.runScene(eng::Scene::create());
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) director->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

std::string longTrack() {
    std::string path;
    for (int i = 0; i < 40; ++i) path += (i ? "!" : "") + std::to_string(100 + i);
    std::string targets, helps;
    for (int i = 0; i < 60; ++i) {
        targets += (i ? "$" : "") + std::to_string(1000 + i) + "!3!" + std::to_string(200 + i) + "!35!0!1!701!1!12!1";
        helps += (i ? "$" : "") + std::to_string(2000 + i) + "!1!40";
    }
    return "long step,120,7,1,1,701,hero_12,a,b,c,d,e,f,,g," + path + ",1,1,5," + targets + "," + helps + ",30";
}

void BM_ReadLongTrack(benchmark::State& state) {
    const std::string text = longTrack();
    for (auto _ : state) {
        battle_records::TrackRecord record = battle_records::TrackRecord::parse(text);
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLongTrack)->Unit(benchmark::kMicrosecond);

void BM_PlainSplitTrack(benchmark::State& state) {
    const std::string text = longTrack();
    for (auto _ : state) {
        std::vector<std::string> fields = g_splitString(text, ',');
        std::vector<std::string> path = g_splitString(fields[15], '!');
        std::vector<std::vector<std::string>> targets, helps;
        for (const std::string& t : g_splitString(fields[19], '$')) targets.push_back(g_splitString(t, '!'));
        for (const std::string& h : g_splitString(fields[20], '$')) helps.push_back(g_splitString(h, '!'));
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(targets);
        benchmark::DoNotOptimize(helps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainSplitTrack)->Unit(benchmark::kMicrosecond);

// 500 heroes of the three kinds, the soldier catalogue and a formation naming every hero.
void setUpHeroes() {
    g_loadStringTable("new/text/string_cn.plist");
    g_fillCodeMaps();
    DataCacheManager* cache = DataCacheManager::getInstance();
    cache->resetForTests();
    for (int id = 1; id <= 9; ++id) {
        auto s = std::make_shared<Soilder>();
        s->id = id;
        s->name = "soldier" + std::to_string(id);
        s->attack = 10 * id;
        cache->soilderMap[id] = s;
    }
    for (int kind = 1; kind <= 3; ++kind) {
        auto t = std::make_shared<Swordman>();
        t->id = t->skill = 700 + kind;
        t->trend = kind * 10;
        cache->swordmanMap[t->id] = t;
    }
    std::string formation;
    for (int id = 1; id <= 500; ++id) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "hero" + std::to_string(id);
        h->skill = 701 + id % 3;
        h->leadership = 50;
        cache->heroList.push_back(h);
        FormationString::append(formation, id, 1 + id % 9, 10 * (1 + id % 7));
    }
    FormationString::store(WAR_TYPE_FIGHT_WORLD, formation);
}

void BM_HeroSelection500(benchmark::State& state) {
    eng::TestDriver driver;
    eng::FileUtils::getInstance()->setSearchPaths({"Resources/"});
    setUpHeroes();
    for (auto _ : state) {
        eng::AutoreleasePool pool;
        SelectHero4Fighting* screen = SelectHero4Fighting::create(WAR_TYPE_FIGHT_WORLD);
        benchmark::DoNotOptimize(screen);
    }
    DataCacheManager::getInstance()->resetForTests();
}
BENCHMARK(BM_HeroSelection500)->Unit(benchmark::kMillisecond);

void BM_CopyRowTemplate500(benchmark::State& state) {
    eng::TestDriver driver;
    eng::FileUtils::getInstance()->setSearchPaths({"Resources/"});
    for (auto _ : state) {
        eng::AutoreleasePool pool;
        eng::ui::Widget* root = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile("new/select_hero.json", true);
        auto* list = dynamic_cast<eng::ui::ListView*>(eng::ui::seekWidgetByName(root, "listView1"));
        list->setItemModel(list->getItem(0));
        list->beginUpdate();
        list->removeAllItems();
        for (int i = 0; i < 500; ++i) list->pushBackDefaultItem();
        list->endUpdate();
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_CopyRowTemplate500)->Unit(benchmark::kMillisecond);

}  // namespace
