#include "country/ArmyTab.h"

bool ArmyTab::init() {
    return CommonTab::init();
}

void ArmyTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) { switchTab(sender, type); }
