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
    static eng::Scene* scene();

    // The "city.action" push.
    bool cityActionServerCallback(eng::VariantMap* reply);
    std::vector<eng::VariantMap> actionPushes;

    std::string getTypeName() const override { return "CityOutLayer"; }
};
