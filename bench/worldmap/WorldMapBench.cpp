// One frame of the world map with the whole shipped land (278 cities with labels and flags, every
// road, ten fires) and the main menu in the tree, next to the idle frame of the same director
// with an empty running scene; and the cost of building the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Texture.h"
#include "platform/testing/TestDriver.h"
#include "worldmap/MapGeometry.h"
#include "worldmap/WorldMap2.h"

namespace {

// The shipped catalogues and pictures, every city owned, ten at war, the tiles in the texture
// cache and the animations as the loading scene leaves them.
void prepareLand() {
    eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
    auto* cache = DataCacheManager::getInstance();
    cache->resetForTests();
    CatalogueLoader::loadCities("new/plist/city.xml", cache->cityMap);
    CatalogueLoader::loadRoads("new/plist/road.xml", cache->roadList);
    const int countries[] = {1, 3, 5, 6, 7, 8};
    int i = 0;
    for (auto& entry : cache->cityMap) {
        entry.second->owner_country = countries[i % 6];
        entry.second->war_flag = i % 27 == 0 && i < 270 ? 1 : 0;
        ++i;
    }
    UserInfo::getInstance()->country_id = 6;
    for (int t = 0; t < kMapTiles; ++t) eng::TextureCache::getInstance()->addImage(g_mapTilePicture(t));
    auto* fire = eng::Animation::create();
    for (int f = 1; f <= 6; ++f) fire->addSpriteFrameWithFile("new/map/fire" + std::to_string(f) + ".png");
    fire->setDelayPerUnit(1.f / 6);
    eng::AnimationCache::getInstance()->addAnimation(fire, "cityfire");
    if (g_circleButtonPositon.empty())
        g_circleButtonPositon = {eng::Vec2(105, 5), eng::Vec2(15, 60), eng::Vec2(190, 60), eng::Vec2(190, 170),
                                 eng::Vec2(15, 170), eng::Vec2(105, 220)};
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
