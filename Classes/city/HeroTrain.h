#pragma once
// The hero training hall, opened from the main menu's side bar. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class HeroTrain : public BaseLayer {
public:
    ENG_CREATE_FUNC(HeroTrain)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "HeroTrain"; }
};
