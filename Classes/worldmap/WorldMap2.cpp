#include "worldmap/WorldMap2.h"

#include "worldmap/MainScene.h"

bool WorldMap2::init() { return eng::Layer::init(); }

eng::Scene* WorldMap2::createScene(int mode) {
    WorldMap2* layer = WorldMap2::create();
    layer->mode_ = mode;
    return g_makeMainScene(layer, kWorldMapTag);
}

void WorldMap2::wanStartServerCallback(int cityId) { burning_.insert(cityId); }

void WorldMap2::warEndServerCallback(int cityId, bool changed) {
    burning_.erase(cityId);
    warEnds_.emplace_back(cityId, changed);
}
