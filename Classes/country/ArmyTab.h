#pragma once
// The army-group window (tag 108 on the running scene). For now the frame only: the army-group
// pushes close it through its close handler.
#include <string>

#include "ui/CommonTab.h"

constexpr int kArmyTabTag = 108;

class ArmyTab : public CommonTab {
public:
    ENG_CREATE_FUNC(ArmyTab)
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    std::string getTypeName() const override { return "ArmyTab"; }
};
