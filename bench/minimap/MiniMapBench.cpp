// One frame with the minimap and its dot per city open over the world map, next to the world
// map's frame without it and the idle frame of the same director with an empty scene. The land is
// the shipped one: every city owned, some at war, a few with the player's manors.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/worldmap/ShippedLand.h"
#include "platform/engine/Director.h"
#include "platform/testing/TestDriver.h"
#include "worldmap/SmallMapLayer.h"
#include "worldmap/WorldMap2.h"

namespace {

// Every city owned (some by nobody), some at war, a few with the player's manors.
void shippedLand() {
    const int owners[] = {0, 1, 3, 5, 6, 7, 8};
    auto* cache = DataCacheManager::getInstance();
    prepareShippedLand([&](int i, int id, City& city) {
        city.owner_country = owners[i % 7];
        city.war_flag = i % 31 == 0 ? 1 : 0;
        if (i % 40 == 5) cache->createManor(100 + i, id);
    });
    eng::TextureCache::getInstance()->addImage("new/map/bg_map/smallmap.png");
}

// The world map running, its entry timer done; with the minimap grown to full size when asked.
WorldMap2* openWorldMap(eng::TestDriver& driver, bool withMiniMap) {
    shippedLand();
    g_mapLastOffset = eng::Vec2::ZERO;
    driver.runScene(WorldMap2::createScene(0));
    driver.advance(0.2);
    auto* map = dynamic_cast<WorldMap2*>(driver.scene()->getChildByTag(101));
    if (withMiniMap && map) {
        map->callMapIcon(nullptr, eng::ui::TOUCH_EVENT_ENDED);
        driver.advance(0.6);
    }
    return map;
}

void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    shippedLand();
    driver.runScene(eng::Scene::create());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldMapFrame(benchmark::State& state) {
    eng::TestDriver driver;
    openWorldMap(driver, false);
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
    state.counters["cities"] = static_cast<double>(DataCacheManager::getInstance()->cityMap.size());
}
BENCHMARK(BM_WorldMapFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldMapWithMiniMapFrame(benchmark::State& state) {
    eng::TestDriver driver;
    openWorldMap(driver, true);
    SmallMapLayer* mini = nullptr;
    for (eng::Node* n : driver.scene()->getChildren())
        if (auto* m = dynamic_cast<SmallMapLayer*>(n)) mini = m;
    if (!mini) {
        state.SkipWithError("the minimap did not open");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
    int dots = 0;
    for (eng::Node* n : mini->frame->getChildren()) dots += DataCacheManager::getInstance()->cityMap.count(n->getTag());
    state.counters["dots"] = dots;
}
BENCHMARK(BM_WorldMapWithMiniMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
