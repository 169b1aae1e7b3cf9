#pragma once
// The pieces the pop-ups (plain box, question box, waiting wheel) are built from, so that they look
// and catch touches alike.
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMetrics.h"

#include <string>
#include <vector>

// A menu at the origin holding item stretched over the whole window: it takes every touch that
// reaches it.
eng::Menu* popupTouchCatcher(eng::MenuItem* item, const eng::Size& win);

// The box picture, centred in the window, added to panel.
eng::Sprite* addPopupBackground(eng::Node* panel, const eng::Size& win);

// The box's centred message area, named "label", added to bg.
eng::ui::Text* addPopupLabel(eng::Node* bg);

// The short grow-and-settle of a box appearing.
void runPopupBounce(eng::Node* panel);

// Lays a dark plate under each non-empty line of a text into plates (emptied first), so the text
// reads over whatever shows through behind it. top is the first line's top; a plate is centred on
// centreX, or, when leftAligned, on its own line starting at centreX.
void layTextPlates(eng::Node* plates, const std::vector<std::string>& lines, const eng::ui::TextStyle& style,
                   float centreX, float top, bool leftAligned);
