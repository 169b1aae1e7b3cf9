#pragma once
// The minimap, opened from the world map's map icon. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class SmallMapLayer : public BaseLayer {
public:
    ENG_CREATE_FUNC(SmallMapLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "SmallMapLayer"; }
};
