#pragma once
// The task window. Opening it clears the glow of the main menu's task button. For now only that,
// its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"
#include "worldmap/TopMenu.h"

class TaskLayer : public CommonTab {
public:
    ENG_CREATE_FUNC(TaskLayer)
    bool init() override {
        if (!CommonTab::init()) return false;
        if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kTaskButtonTag);
        return true;
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string getTypeName() const override { return "TaskLayer"; }
};
