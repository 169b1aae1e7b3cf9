#pragma once
// The rankings window, opened from the main menu. For now only its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"

class RankTab : public CommonTab {
public:
    ENG_CREATE_FUNC(RankTab)
    bool init() override { return CommonTab::init(); }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string getTypeName() const override { return "RankTab"; }
};
