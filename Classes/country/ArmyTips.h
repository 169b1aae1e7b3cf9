#pragma once
// The pop-up shown to a player in no army group. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ArmyTips : public BaseLayer {
public:
    ENG_CREATE_FUNC(ArmyTips)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ArmyTips"; }
};
