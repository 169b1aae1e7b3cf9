#pragma once
// The bag window, opened from the main menu. For now only its factory and the tab frame.
#include <string>

#include "ui/CommonTab.h"

class PackageTab2 : public CommonTab {
public:
    ENG_CREATE_FUNC(PackageTab2)
    bool init() override { return CommonTab::init(); }
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override { switchTab(sender, type); }
    std::string getTypeName() const override { return "PackageTab2"; }
};
