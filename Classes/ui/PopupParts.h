#pragma once
// The pieces the pop-ups (plain box, question box, waiting wheel) are built from, so that they look
// and catch touches alike.
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"

// A menu at the origin holding item stretched over the whole window: it takes every touch that
// reaches it.
eng::Menu* popupTouchCatcher(eng::MenuItem* item, const eng::Size& win);

// The box picture, centred in the window, added to panel.
eng::Sprite* addPopupBackground(eng::Node* panel, const eng::Size& win);

// The box's centred message area, named "label", added to bg.
eng::ui::Text* addPopupLabel(eng::Node* bg);

// The short grow-and-settle of a box appearing.
void runPopupBounce(eng::Node* panel);
