#pragma once
// The food transfer, opened from the market's ring and the food supply dialog. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class TransferFood : public BaseLayer {
public:
    ENG_CREATE_FUNC(TransferFood)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "TransferFood"; }
};
