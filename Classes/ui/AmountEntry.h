#pragma once
// The amount entry screens share: a slider paired with a numeric edit box made in code on
// "new/public/inputbox.png" (single line, a fixed maximum length, the screen as its delegate).
// Moving the slider writes the truncated share of what is available into the box; ending an edit
// caps the typed amount and moves the slider to match. Shares are always 0 to 100 percent, so a
// slider never takes a position outside its bar whatever the amounts.
#include <string>

#include "platform/ui/EditBox.h"
#include "platform/ui/Slider.h"

namespace amount_entry {

// The box: size on the nine-slice picture, digits only, maxLength characters, showing "0", added
// to parent at z-order 10.
eng::ui::EditBox* makeBox(eng::Node* parent, const eng::Vec2& position, const eng::Size& size, int maxLength,
                          eng::ui::EditBoxDelegate* delegate);
// Every box that takes an amount takes digits only: the player types no minus sign.
void digitsOnly(eng::ui::EditBox* box);
// The box text read as a decimal integer (leading digits; none gives 0). A text that still reads
// below 0 (pasted, or set by code) is 0: no amount is negative.
int read(const eng::ui::EditBox* box);
void show(eng::ui::EditBox* box, int amount);
// value * 100 / whole in double precision, truncated and kept within 0..100; 0 for a whole of 0 or less.
int percentOf(double value, double whole);
// The truncated share of whole at a percent (kept within 0..100).
int shareOf(int percent, int whole);
// Puts the slider at the share of value in whole.
void moveSlider(eng::ui::Slider* slider, double value, double whole);

}  // namespace amount_entry
