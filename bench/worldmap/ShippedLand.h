#pragma once
// The shipped land as the loading scene leaves it, for the world-map benchmarks: the city and road
// catalogues, the map tiles in the texture cache, the fire animation and the ring's button places.
// Each benchmark gives every city its owner, war and manors through shape(index, city id, city).
#include <functional>
#include <string>

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Texture.h"
#include "worldmap/MapGeometry.h"

inline void prepareShippedLand(const std::function<void(int, int, City&)>& shape) {
    eng::FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources/"});
    auto* cache = DataCacheManager::getInstance();
    cache->resetForTests();
    CatalogueLoader::loadCities("new/plist/city.xml", cache->cityMap);
    CatalogueLoader::loadRoads("new/plist/road.xml", cache->roadList);
    int i = 0;
    for (auto& entry : cache->cityMap) shape(i++, entry.first, *entry.second);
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
