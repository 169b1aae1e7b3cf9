#pragma once
// Rebuilding one of the player's destroyed manors in the selected city, opened from the manor
// creation pop-up. For now only its factory, its scene node and its close button.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ReBuildManor : public BaseLayer {
public:
    ENG_CREATE_FUNC(ReBuildManor)
    // A scene node holding a new screen, for the caller to add where it opens.
    static eng::Scene* scene() { return g_sceneHolding(create()); }
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ReBuildManor"; }
};
