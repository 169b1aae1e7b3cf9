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
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/BattleBaseLayer.h"
#include "battle/BattleRecords.h"
#include "battle/CityOutLayer.h"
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

}  // namespace
