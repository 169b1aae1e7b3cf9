#include "battle/PvpBattle.h"

#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"

eng::Scene* PvpBattle::createScene(int warType, eng::VariantMap* reply) {
    eng::Scene* scene = eng::Scene::create();
    if (PvpBattle* layer = PvpBattle::create()) {
        layer->warType = warType;
        layer->hasReply = reply != nullptr;
        if (reply) layer->reply = *reply;
        scene->addChild(layer, 0);
    }
    if (TopLayer* top = TopLayer::create()) scene->addChild(top, kTopLayerTag, kTopLayerTag);
    return scene;
}
