// The map outside a city with many units, against the engine's idle frame.
//
// BM_IdleFrame: an empty scene (the baseline). BM_CityOutIdleFrame: the city outside with 1,000
// units on the map (every cell, the first 375 two deep). Goal: under 5% of a 16.7 ms frame
// (0.835 ms). BM_ApplyUnitList: one "city.sw_list_out" reply of 1,000 units applied to a fresh
// layer. Goal: under 25% of a frame (4.2 ms). BM_MovePush: one "city.action" "move" push (1,000
// units on the map, each push moves the next unit one cell on). Goal: under 0.5% of a frame
// (0.084 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "battle/CityOutLayer.h"
#include "core/SafeFormat.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

namespace {

constexpr int kUnits = 1000;

int cellOf(int i) { return i % 625; }

std::string record(int i) {
    return std::to_string(1000 + i) + ",Hero,3,0,them," + std::to_string(cellOf(i)) + "," + std::to_string(1 + i % 9) +
           ",500," + std::to_string(100 + i);
}

// A "city.sw_list_out" reply of n units, 100 a line.
eng::VariantMap unitList(int n) {
    eng::VariantMap params;
    const int lines = (n + 99) / 100;
    params["lines"] = lines;
    for (int line = 0; line < lines; ++line) {
        std::string text;
        for (int i = line * 100; i < n && i < (line + 1) * 100; ++i) text += (text.empty() ? "" : "!") + record(i);
        params[g_formatString("list%d", {line})] = text;
    }
    return eng::VariantMap{{"cmd", "city.sw_list_out"}, {"params", params}};
}

CityOutLayer* runCityOut(eng::TestDriver& driver) {
    eng::FileUtils::getInstance()->setSearchPaths({"Resources/"});
    eng::Scene* scene = eng::Scene::create();
    CityOutLayer* layer = CityOutLayer::create();
    scene->addChild(layer, 0, 104);
    driver.runScene(scene);
    driver.frame();
    return layer;
}

void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    driver.runScene(eng::Scene::create());
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) director->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_CityOutIdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    CityOutLayer* layer = runCityOut(driver);
    eng::VariantMap list = unitList(kUnits);
    layer->heroListServerCallback(&list);
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) director->mainLoop();
}
BENCHMARK(BM_CityOutIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_ApplyUnitList(benchmark::State& state) {
    eng::TestDriver driver;
    eng::VariantMap list = unitList(kUnits);
    for (auto _ : state) {
        state.PauseTiming();
        CityOutLayer* layer = runCityOut(driver);
        state.ResumeTiming();
        layer->heroListServerCallback(&list);
    }
}
BENCHMARK(BM_ApplyUnitList)->Unit(benchmark::kMicrosecond);

void BM_MovePush(benchmark::State& state) {
    eng::TestDriver driver;
    CityOutLayer* layer = runCityOut(driver);
    eng::VariantMap list = unitList(kUnits);
    layer->heroListServerCallback(&list);
    int i = 0, step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const int id = 1000 + i % kUnits;
        const int cell = (layer->getUnitById(id)->cell + step) % 625;
        eng::VariantMap push{{"cmd", "city.action"},
                             {"params", eng::VariantMap{{"type", "move"},
                                                        {"value", std::to_string(id) + "," + std::to_string(cell)}}}};
        state.ResumeTiming();
        layer->cityActionServerCallback(&push);
        if (++i % kUnits == 0) step = 625 - step;  // and back again
    }
}
BENCHMARK(BM_MovePush)->Unit(benchmark::kMicrosecond);

}  // namespace
