#pragma once
// The rows of the six ranking lists: each list's row is a table of pieces (row number, label,
// value, name button, flag, head block, power button) at row coordinates, filled from one element
// of the reply's row array. Widgets are named after what they show, so a row can be read back.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widget.h"

namespace rankrows {

constexpr int kNameTextTag = 4;
constexpr float kMiddle = -1;  // y of a piece centred on the row's height

enum class Piece { NUMBER, LABEL, VALUE, NAME_BUTTON, FLAG, HEAD, POWER_BUTTON };

// What a value shows: the field as received, its short number, a code's text, the level of an
// experience, or a string-table key filled with the field.
enum class Shows { RECEIVED, SHORT, COUNTRY, RANK, POST, LEVEL, COUNTRY_SIZE, COUNTRY_PEOPLE };

struct Cell {
    Piece piece;
    float x, y;
    const char* key;  // label: string-table key; others: the element's field
    Shows shows = Shows::RECEIVED;
};

// The cells of a list kind (1 to 6); empty for another.
const std::vector<Cell>& cellsOf(int kind);

// What the rows' taps go to.
struct Taps {
    eng::Ref* target = nullptr;
    eng::ui::SEL_TouchEvent name = nullptr;   // a name button: its title
    eng::ui::SEL_TouchEvent head = nullptr;   // a player's head: the name text (tag 4) under it
    eng::ui::SEL_TouchEvent hero = nullptr;   // a hero's head: its tag is the hero id
    eng::ui::SEL_TouchEvent power = nullptr;  // a power button: its tag is the arena entry id
};

// Fills the row's made part from the element; number is the row's number in the list.
void fill(eng::ui::Widget* row, int kind, const eng::VariantMap& entry, int number, const Taps& taps);

// The text one value cell shows for an element.
std::string valueText(const Cell& cell, const eng::VariantMap& entry);

} // namespace rankrows
