#pragma once
// The battle-team invitation list. Opening it clears the glow of the main menu's invitation
// button. For now only that, its factory, its close button and the hand-over from the hero selection.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"
#include "worldmap/TopMenu.h"

class Notice : public BaseLayer {
public:
    ENG_CREATE_FUNC(Notice)
    bool init() override {
        if (!BaseLayer::init()) return false;
        g_addStandInFrame(this);
        if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kInviteButtonTag);
        return true;
    }
    // The hero selection accepted the formation of the chosen invitation: joining follows.
    void joinTeam() { ++joinCalls; }
    int joinCalls = 0;
    std::string getTypeName() const override { return "Notice"; }
};
