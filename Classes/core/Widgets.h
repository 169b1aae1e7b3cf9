#pragma once
// Ready-made widgets shared by many screens: the invisible full-window menu, sharper text, the
// caption strip and the custom button (the hero-name colour is DataCacheManager::setHeroColor).
#include <functional>
#include <string>

#include "platform/engine/Menu.h"
#include "platform/ui/UI.h"

// Over-sampling factor of sharp text.
extern float gFontRatio;

// An invisible menu with one window-sized item at the window's centre; made visible it catches
// every tap and hands it to callback.
eng::Menu* g_createNullMenu(int tag, const eng::MenuItem::Callback& callback);
// Draws a text widget at gFontRatio times its font size, scaled back down; once per widget.
void gMakeMoreClear(eng::ui::Text* text);
// A black strip (width of node - 40, height 20, opacity 165) at (20, 20) with the text centred.
void g_createBlackBackText(eng::Node* node, int stripTag, const std::string& text, int textTag);
// Styles 1, 2 and 4 have their pictures; any other style gives style 2's.
eng::ui::Button* g_createCustomButton(const std::string& title, int style);
