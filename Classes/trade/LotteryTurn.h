#pragma once
// The lucky-wheel window, opened from the main menu's side bar. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class LotteryTurn : public BaseLayer {
public:
    ENG_CREATE_FUNC(LotteryTurn)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "LotteryTurn"; }
};
