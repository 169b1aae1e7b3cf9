#include "battle/CityOutLayer.h"

#include "worldmap/MainScene.h"

bool CityOutLayer::init() { return eng::Layer::init(); }

eng::Scene* CityOutLayer::createScene() { return g_makeMainScene(CityOutLayer::create(), kCityOutTag); }

bool CityOutLayer::cityActionServerCallback(eng::VariantMap* reply) {
    if (reply) actionPushes.push_back(*reply);
    return true;
}
