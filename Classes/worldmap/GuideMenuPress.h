#pragma once
// The main scenes' guides press the main menu's buttons as a player would, with a stand-alone
// node whose tag selects the action.
#include "platform/engine/Menu.h"
#include "platform/ui/Button.h"
#include "worldmap/TopMenu.h"

// A bar button (TopMenu::callTopMenuDate); nothing without a menu.
inline void g_guidePressMenuButton(TopMenu* menu, int tag) {
    if (!menu) return;
    eng::RefPtr<eng::MenuItem> item(eng::MenuItem::create());
    item->setTag(tag);
    menu->callTopMenuDate(item.get());
}

// A head-bar button (TopMenu::uiBtnCallBack) with the touch event given; nothing without a menu.
inline void g_guidePressHeadButton(TopMenu* menu, int tag, eng::ui::TouchEventType type) {
    if (!menu) return;
    eng::RefPtr<eng::ui::Button> button(eng::ui::Button::create());
    button->setTag(tag);
    menu->uiBtnCallBack(button.get(), type);
}
