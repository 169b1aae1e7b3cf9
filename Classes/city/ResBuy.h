#pragma once
// Resource buying, opened from the market's ring. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ResBuy : public BaseLayer {
public:
    ENG_CREATE_FUNC(ResBuy)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ResBuy"; }
};
