#pragma once
// Pieces the country lists share in their rows: the head picture over its frame in place of a
// placeholder, and opening the player window or another screen over the main menu.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/Button.h"
#include "ui/BaseLayer.h"

// Hides placeholder and puts, in the row's made part at its position, the head frame
// "new/public/herobg.png" and over it a button with the picture (a small head picture, see
// g_smallHead), whose touch goes to selector on target. Returns the button. A made part that has
// them already (rows kept by TemplateRows) has them set again instead of doubled.
eng::ui::Button* g_addRowHead(eng::ui::Widget* row, eng::ui::Widget* placeholder, const std::string& picture,
                              eng::Ref* target, eng::ui::SEL_TouchEvent selector);
// The small head picture of a head name under the channel (asked once per page, not per row).
std::string g_smallHead(const std::string& head, const std::string& channelId);
// The text "wenzibeijing3" backing of a row, anchored bottom-left at the placeholder's position
// minus (50, 50), in the made part at z-order 5 (set again when the made part has it).
void g_addRowNameBacking(eng::ui::Widget* row, eng::ui::Widget* placeholder);
// Narrows a name button anchored at its left (its underline picture stretched) so that it ends at
// endX, where the next label of its line begins; a button that ends before is left as it is.
void g_endLineButtonAt(eng::ui::Button* button, float endX);

// Marks the screen stacked and adds it to the main menu (the running scene's child with tag 106) at
// z-order 1000. Without a main menu the screen is dropped with a log line; false then.
bool g_openOverMainMenu(BaseLayer* screen);
// The player window of the name in "txtName" of the row holding node, over the main menu.
void g_openPlayerOfRow(const TemplateRows& rows, eng::Node* node);
