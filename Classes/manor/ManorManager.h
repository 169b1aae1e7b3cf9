#pragma once
// Renaming and deleting the player's manor in the city shown, opened from the palace's ring. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ManorManager : public BaseLayer {
public:
    ENG_CREATE_FUNC(ManorManager)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ManorManager"; }
};
