#include "battle/CityBattle.h"

#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"

bool CityBattle::init() { return eng::Layer::init(); }

eng::Scene* CityBattle::createScene(int type) {
    eng::Scene* scene = eng::Scene::create();
    CityBattle* layer = CityBattle::create();
    layer->battleType = type;
    scene->addChild(layer, 0, kCityBattleTag);
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}

void CityBattle::addActionToQueue(const std::string& track) { trackQueue.push_back(track); }

bool CityBattle::heroListServerCallback(eng::VariantMap* reply) {
    trackQueue.clear();
    unitList = reply ? *reply : eng::VariantMap();
    return true;
}
