// One frame of the world map with the whole shipped land (278 cities with labels and flags, every
// road, ten fires) and the main menu in the tree, next to the idle frame of the same director
// with an empty running scene; and the cost of building the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/worldmap/ShippedLand.h"
#include "platform/engine/Director.h"
#include "platform/testing/TestDriver.h"
#include "worldmap/WorldMap2.h"

namespace {

// Every city owned, ten at war.
void prepareLand() {
    const int countries[] = {1, 3, 5, 6, 7, 8};
    prepareShippedLand([&](int i, int, City& city) {
        city.owner_country = countries[i % 6];
        city.war_flag = i % 27 == 0 && i < 270 ? 1 : 0;
    });
}

int burning() {
    int n = 0;
    for (auto& entry : DataCacheManager::getInstance()->cityMap) n += entry.second->war_flag;
    return n;
}

void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    prepareLand();
    driver.runScene(eng::Scene::create());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldMapFrame(benchmark::State& state) {
    eng::TestDriver driver;
    prepareLand();
    g_mapLastOffset = eng::Vec2::ZERO;
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.2);  // the entry timer has run
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
    state.counters["cities"] = static_cast<double>(DataCacheManager::getInstance()->cityMap.size());
    state.counters["roads"] = static_cast<double>(DataCacheManager::getInstance()->roadList.size());
    state.counters["fires"] = burning();
}
BENCHMARK(BM_WorldMapFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildWorldMapScene(benchmark::State& state) {
    eng::TestDriver driver;
    prepareLand();
    driver.runScene(eng::Scene::create());
    for (auto _ : state) {
        eng::Scene* scene = WorldMap2::createScene(0);
        benchmark::DoNotOptimize(scene);
        eng::AutoreleasePool::current()->clear();
    }
}
BENCHMARK(BM_BuildWorldMapScene)->Unit(benchmark::kMicrosecond);

}  // namespace
