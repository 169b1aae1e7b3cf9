#pragma once
// The batch decomposition window, opened by the blacksmith ring's button 1024: a tab window with
// one tab, the decomposable pieces of the bag (ResoveEquip).
#include "ui/CommonTab.h"

class ResoveTab : public CommonTab {
public:
    ENG_CREATE_FUNC(ResoveTab)
    static eng::Scene* scene();
    ~ResoveTab() override;
    void onEnter() override;
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    std::string getTypeName() const override { return "ResoveTab"; }

protected:
    ResoveTab();
};
