#pragma once
// The world map layer (tag 101). For now only what the core services call: the scene factory and
// the war pushes that light and clear a city.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Scene.h"

class WorldMap2 : public eng::Layer {
public:
    ENG_CREATE_FUNC(WorldMap2)
    bool init() override;

    // 0 normal view, 404 city 20020 with its ring menu, 405 first city at war, 501 the minimap.
    static eng::Scene* createScene(int mode);
    int getMode() const { return mode_; }

    // A war starts in the city: it burns on the map.
    void wanStartServerCallback(int cityId);
    // A war ends: the fire goes; changed (the city changed hands) redraws the city.
    void warEndServerCallback(int cityId, bool changed);

    bool isBurning(int cityId) const { return burning_.count(cityId) != 0; }
    // (city id, changed) of every war end seen, in order.
    const std::vector<std::pair<int, bool>>& warEnds() const { return warEnds_; }

    std::string getTypeName() const override { return "WorldMap2"; }

private:
    int mode_ = 0;
    std::set<int> burning_;
    std::vector<std::pair<int, bool>> warEnds_;
};
