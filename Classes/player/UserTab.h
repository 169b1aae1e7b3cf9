#pragma once
// The player window. For now only its factory and the player it was opened for: the chat opens it
// from a line's player menu.
#include <new>
#include <string>

#include "ui/CommonTab.h"

class UserTab : public CommonTab {
public:
    // playerName: whose window; "" for the player's own.
    static UserTab* create(const std::string& playerName) {
        auto* tab = new (std::nothrow) UserTab();
        if (tab && tab->CommonTab::init()) {
            tab->playerName = playerName;
            tab->autorelease();
            return tab;
        }
        delete tab;
        return nullptr;
    }
    void tabEndTouchEvent(eng::Ref*, eng::ui::TouchEventType) override {}
    std::string playerName;
    std::string getTypeName() const override { return "UserTab"; }
};
