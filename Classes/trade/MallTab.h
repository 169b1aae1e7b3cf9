#pragma once
// The mall window, opened from the main menu (button 7, on the main menu at z-order 2026). Three
// tabs: props (MallProp), equipment (MallEquip) and skills (MallSkill); it always opens on props and
// remembers nothing. At guide step "ZBJD" it points at the equipment tab first.
#include <string>

#include "ui/CommonTab.h"

class MallTab : public CommonTab {
public:
    static constexpr int kGuideTag = 0;

    ENG_CREATE_FUNC(MallTab)
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    // The "ZBJD" overlay: on to the equipment tab.
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The mall window a page lies in, nullptr when none.
    static MallTab* ofPage(const eng::Node* page);

    std::string getTypeName() const override { return "MallTab"; }
};
