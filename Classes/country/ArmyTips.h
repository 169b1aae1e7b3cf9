#pragma once
// The box the main menu's army-group button shows to a player in no army group (on the main menu,
// z-order 20): a short text and two buttons, found a group (ArmyCreate) or join one (ArmyAdd), both
// opened on the running scene at z-order 200 as the box closes. At the guide step "JRJT" it points
// at the join button.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/BaseLayer.h"

class ArmyTips : public BaseLayer {
public:
    enum ButtonTag { kFound = 1, kJoin = 2 };
    static constexpr int kGuideTag = 3;
    static constexpr int kGuideStep = 2;
    static constexpr int kWindowZOrder = 200;

    ENG_CREATE_FUNC(ArmyTips)
    bool init() override;
    void onEnter() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::Layer* contentLayer = nullptr;
    eng::ui::Button* btnFound = nullptr;
    eng::ui::Button* btnJoin = nullptr;

    std::string getTypeName() const override { return "ArmyTips"; }

private:
    ArmyTips() = default;
    void open(int tag);
};
