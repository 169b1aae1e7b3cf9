#pragma once
// The hero window, opened from the main menu with the guide code it continues ("" outside the
// guide). For now only its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"
#include "ui/StandInScreen.h"

class HeroTab : public CommonTab {
public:
    static HeroTab* create(const std::string& guideCode) { return g_createScreen<HeroTab>(guideCode); }
    using CommonTab::init;
    bool init(const std::string& code) {
        guideCode = code;
        return CommonTab::init();
    }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string guideCode;
    std::string getTypeName() const override { return "HeroTab"; }
};
