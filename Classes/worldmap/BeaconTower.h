#pragma once
// The beacon tower (cities under attack), opened from the main menu's side bar. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class BeaconTower : public BaseLayer {
public:
    ENG_CREATE_FUNC(BeaconTower)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "BeaconTower"; }
};
