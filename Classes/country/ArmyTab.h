#pragma once
// The army-group window, opened by the main menu's army-group button (running scene, z-order and tag
// 108) or after founding a group (z-order 200, tag 108): the information page, the members (tag 499
// in the page container), the army food log and, for the commander and the deputies only, the
// applicants. It always opens on the information page and keeps the group's depot for the food
// hand-out. The army-group pushes close it through its close handler.
#include <string>

#include "ui/CommonTab.h"

constexpr int kArmyTabTag = 108;

class ArmyTab : public CommonTab {
public:
    static constexpr int kTabInfo = 1, kTabMembers = 2, kTabFoodLog = 3, kTabApplicants = 4;
    static constexpr int kMemberPageTag = 499;

    ENG_CREATE_FUNC(ArmyTab)
    bool init() override;
    // The applicants tab shows while the player commands or deputises, judged at every call.
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    // The window that holds node (a page, a dialog or anything in them), up the parent chain.
    static ArmyTab* windowOf(eng::Node* node);

    // The food in the group's depot by the last information reply.
    int depot = 0;

    std::string getTypeName() const override { return "ArmyTab"; }

private:
    ArmyTab() = default;
};
