#pragma once
// The hero exchange, opened from the recruit hall's ring. For now only its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ExchangeHero : public BaseLayer {
public:
    ENG_CREATE_FUNC(ExchangeHero)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        return true;
    }
    std::string getTypeName() const override { return "ExchangeHero"; }
};
