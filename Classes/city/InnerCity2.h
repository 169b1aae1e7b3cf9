#pragma once
// The inner city layer (tag 102) of the selected city. For now only its scene factory and the
// gate button (1004) out to the city outside.
#include <string>

#include "platform/engine/Scene.h"

class InnerCity2 : public eng::Layer {
public:
    static constexpr int kGateButtonTag = 1004;
    ENG_CREATE_FUNC(InnerCity2)
    bool init() override;
    // building: the ring menu that opens at once (0 none, 1 recruit hall, 4 military office,
    // 5 blacksmith, 6 market).
    static eng::Scene* scene(int building);
    int getOpenBuilding() const { return building_; }
    std::string getTypeName() const override { return "InnerCity2"; }

private:
    int building_ = 0;
};
