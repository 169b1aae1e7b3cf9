#pragma once
// The events window. Opening it clears the glow of the main menu's events button. For now only
// that, its factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"
#include "worldmap/TopMenu.h"

class Activity : public BaseLayer {
public:
    ENG_CREATE_FUNC(Activity)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kActivityButtonTag);
        return true;
    }
    std::string getTypeName() const override { return "Activity"; }
};
