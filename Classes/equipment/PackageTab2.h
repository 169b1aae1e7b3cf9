#pragma once
// The bag window: a tab window with the prop page (tab 1) and the equipment page (tab 2). The main
// menu's bag button opens it as the menu's child at z-order 2026; it always opens on the prop page,
// remembers nothing when it closes, and sends nothing itself.
#include "ui/CommonTab.h"

class PackageTab2 : public CommonTab {
public:
    static constexpr int kMainMenuZOrder = 2026;

    ENG_CREATE_FUNC(PackageTab2)
    ~PackageTab2() override;
    void onEnter() override;
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    std::string getTypeName() const override { return "PackageTab2"; }

protected:
    PackageTab2();
};
