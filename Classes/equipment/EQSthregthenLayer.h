#pragma once
// The blacksmith's strengthen and advance screen, opened by the blacksmith ring's button 1016.
// For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class EQSthregthenLayer : public BaseLayer {
public:
    ENG_CREATE_FUNC(EQSthregthenLayer)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "EQSthregthenLayer"; }
};
