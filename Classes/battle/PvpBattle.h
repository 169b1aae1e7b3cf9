#pragma once
// The replay scene of a battle the game server has fought. For now only its scene factory and what
// it was given: the chat's duel hands it the whole challenge reply.
#include <memory>
#include <new>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "ui/TopLayer.h"
#include "worldmap/MainScene.h"

class PvpBattle : public eng::Layer {
public:
    ENG_CREATE_FUNC(PvpBattle)

    // warType: the battle mode (80 a duel); reply: the server's reply of the fight, or none.
    static eng::Scene* createScene(int warType, eng::VariantMap* reply) {
        eng::Scene* scene = eng::Scene::create();
        PvpBattle* layer = PvpBattle::create();
        layer->warType = warType;
        if (reply) layer->reply = std::make_shared<eng::VariantMap>(*reply);
        scene->addChild(layer, 0);
        scene->addChild(TopLayer::create(), kTopLayerTag, kTopLayerTag);
        return scene;
    }
    int warType = 0;
    std::shared_ptr<eng::VariantMap> reply;  // a copy; the caller's map goes with its call
    std::string getTypeName() const override { return "PvpBattle"; }
};
