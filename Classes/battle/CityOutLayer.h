#pragma once
// The map outside a city (tag 104). For now only its scene factory and the hero-action push.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class CityOutLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(CityOutLayer)
    bool init() override;
    // The scene of the city outside g_currentSelectedCity: this layer (tag 104), the top overlay
    // (120) and the main menu (106).
    static eng::Scene* createScene();
    static eng::Scene* scene() { return createScene(); }

    // The "city.action" push.
    bool cityActionServerCallback(eng::VariantMap* reply);
    std::vector<eng::VariantMap> actionPushes;

    std::string getTypeName() const override { return "CityOutLayer"; }
};
