#pragma once
// The batch decomposition window, opened by the blacksmith ring's button 1024.
// For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ResoveTab : public BaseLayer {
public:
    ENG_CREATE_FUNC(ResoveTab)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ResoveTab"; }
};
