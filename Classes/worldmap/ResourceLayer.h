#pragma once
// The resource overview screen. For now only its factory and its close button: the guide menu
// and the main menu's head bar open it.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ResourceLayer : public BaseLayer {
public:
    ENG_CREATE_FUNC(ResourceLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ResourceLayer"; }
};
