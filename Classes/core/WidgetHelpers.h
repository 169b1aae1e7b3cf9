#pragma once
// Ready-made widgets many screens share: an invisible full-window menu, sharper text, a black
// caption strip and the custom button styles.
#include <string>

#include "platform/engine/Menu.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

// Over-sampling factor of sharp text; the wrapped text widget sizes itself with it too.
extern const float gFontRatio;

// An invisible menu with one window-sized item that calls selector on target when tapped; the menu
// and the item carry tag. While invisible it takes no touches; made visible it catches every tap.
eng::Menu* g_createNullMenu(int tag, eng::Ref* target, eng::SEL_MenuHandler selector);

// Draws the text at gFontRatio times its font size and scales it back down, once per widget.
void gMakeMoreClear(eng::ui::Text* text);

// A black strip (node width - 40 by 20, at (20, 20)) with the text centred in it, added to node
// with stripTag as z-order and tag; the text uses textTag as z-order and tag.
void g_createBlackBackText(eng::Node* node, int stripTag, const std::string& text, int textTag);

// A button with the three pictures of style 1, 2 or 4 (any other style falls back to 2, the one
// every screen asks for) and the title.
eng::ui::Button* g_createCustomButton(const std::string& title, int style);
