#pragma once
// The recharge window, opened from the main menu's head bar. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class PayLayer : public BaseLayer {
public:
    ENG_CREATE_FUNC(PayLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "PayLayer"; }
};
