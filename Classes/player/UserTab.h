#pragma once
// The player window. For now only its factory and the name it was opened for: the country lists
// open it from a player's head picture.
#include <new>
#include <string>

#include "ui/CommonTab.h"

class UserTab : public CommonTab {
public:
    static UserTab* create(const std::string& name) {
        auto* tab = new (std::nothrow) UserTab();
        if (tab && tab->CommonTab::init()) {
            tab->playerName = name;
            tab->autorelease();
            return tab;
        }
        delete tab;
        return nullptr;
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string playerName;
    std::string getTypeName() const override { return "UserTab"; }
};
