#pragma once
// Founding a manor in the city shown, opened from the fief's ring. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ManorCreate : public BaseLayer {
public:
    ENG_CREATE_FUNC(ManorCreate)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ManorCreate"; }
};
