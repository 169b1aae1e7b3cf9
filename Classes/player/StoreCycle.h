#pragma once
// The equipment storage, tab 4 of the settings window. For now an empty page.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class StoreCycle : public eng::Layer {
public:
    static StoreCycle* create() { return g_createScreen<StoreCycle>(); }
    bool init() override { return eng::Layer::init(); }
    std::string getTypeName() const override { return "StoreCycle"; }
};
