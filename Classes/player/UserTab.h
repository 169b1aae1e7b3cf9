#pragma once
// The player window: one player's card. An empty name is the player of this client, with the
// profile and sciences tabs, reopened on the tab shown last ("gameuser_tab_idx"); any other name
// shows only that player's profile, which the page fetches. The main menu adds it at z-order 20;
// every list of players adds it over itself and sets the stacked flag. During the guide steps
// "ZMWJ" and "JZJZ" the own window points at the sciences tab.
#include <string>

#include "ui/CommonTab.h"

class UserTab : public CommonTab {
public:
    static constexpr int kGuideTag = 0;
    static constexpr int kGuideZOrder = 500;
    static constexpr int kGuideStep = 2;

    static UserTab* create(const std::string& name);
    ~UserTab() override;
    void onEnter() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    virtual bool init(const std::string& name);
    using CommonTab::init;

    // The guide overlay's touch: removes it, and its hole (tag 2) opens the sciences tab.
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The nearest player window up a node's parent chain; nullptr outside one.
    static UserTab* windowOf(eng::Node* node);
    // The stored tab to open for the own player: 1 or 2, anything else 1.
    static int storedTab();

    std::string playerName;

    std::string getTypeName() const override { return "UserTab"; }

protected:
    UserTab() = default;
};
