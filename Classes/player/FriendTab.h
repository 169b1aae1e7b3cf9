#pragma once
// The friends window ("" from the main menu). For now only its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"
#include "ui/StandInScreen.h"

class FriendTab : public CommonTab {
public:
    static FriendTab* create(const std::string& text) { return g_createScreen<FriendTab>(text); }
    using CommonTab::init;
    bool init(const std::string& text) {
        openedWith = text;
        return CommonTab::init();
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string openedWith;
    std::string getTypeName() const override { return "FriendTab"; }
};
