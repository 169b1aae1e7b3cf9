#pragma once
// The player window for a player's name ("" the player's own). For now only its factory and the
// tab frame.
#include <string>

#include "ui/CommonTab.h"
#include "ui/StandInScreen.h"

class UserTab : public CommonTab {
public:
    static UserTab* create(const std::string& name) { return g_createScreen<UserTab>(name); }
    using CommonTab::init;
    bool init(const std::string& name) {
        playerName = name;
        return CommonTab::init();
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string playerName;
    std::string getTypeName() const override { return "UserTab"; }
};
