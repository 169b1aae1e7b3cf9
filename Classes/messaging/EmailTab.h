#pragma once
// The mail window. Leaving the stage clears the glow of the main menu's mail button. For now only
// that, its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"
#include "worldmap/TopMenu.h"

class EmailTab : public CommonTab {
public:
    ENG_CREATE_FUNC(EmailTab)
    bool init() override { return CommonTab::init(); }
    // On leaving rather than in the destructor: by then the scene that held the main menu may be
    // going down with it.
    void onExit() override {
        CommonTab::onExit();
        if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kMailButtonTag);
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string getTypeName() const override { return "EmailTab"; }
};
