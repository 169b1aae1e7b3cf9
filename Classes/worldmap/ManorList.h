#pragma once
// The list of the player's manors, opened from the main menu. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ManorList : public BaseLayer {
public:
    ENG_CREATE_FUNC(ManorList)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ManorList"; }
};
