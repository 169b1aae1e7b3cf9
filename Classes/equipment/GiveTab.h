#pragma once
// Gifts of props and equipment to a friend, opened from the market's ring. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class GiveTab : public BaseLayer {
public:
    ENG_CREATE_FUNC(GiveTab)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "GiveTab"; }
};
