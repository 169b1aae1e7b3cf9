#pragma once
// Heroes across the account's servers, tab 5 of the settings window. For now an empty page.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class HeroCycle : public eng::Layer {
public:
    static HeroCycle* create() { return g_createScreen<HeroCycle>(); }
    bool init() override { return eng::Layer::init(); }
    std::string getTypeName() const override { return "HeroCycle"; }
};
