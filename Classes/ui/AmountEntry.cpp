/*
 * Converts between amounts and slider percentages, and reads and writes the boxes that hold the
 * amounts.
 */
#include "ui/AmountEntry.h"

#include <algorithm>

#include "core/TextTable.h"

namespace amount_entry {

eng::ui::EditBox* makeBox(eng::Node* parent, const eng::Vec2& position, const eng::Size& size, int maxLength,
                          eng::ui::EditBoxDelegate* delegate) {
    auto* box = eng::ui::EditBox::create(size, "new/public/inputbox.png");
    box->setPosition(position);
    digitsOnly(box);
    box->setMaxLength(maxLength);
    box->setText("0");
    box->setFontColor(eng::Color3B::BLACK);
    box->setDelegate(delegate);
    if (parent) parent->addChild(box, 10);
    return box;
}

void digitsOnly(eng::ui::EditBox* box) {
    if (box) box->setInputMode(eng::ui::EditBox::InputMode::NUMBER_PAD);
}

int read(const eng::ui::EditBox* box) { return box ? std::max(0, g_strToInt(box->getText())) : 0; }

void show(eng::ui::EditBox* box, int amount) {
    if (box) box->setText(std::to_string(amount));
}

int percentOf(double value, double whole) {
    // Negated so that a NaN whole gives 0 as well, before anything is divided.
    if (!(whole > 0)) return 0;
    const double p = value * 100 / whole;
    // Clamped while still a double, since casting a value beyond int's range is undefined. 1 of 3
    // gives 33, 5 of 4 gives 100.
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

int shareOf(int percent, int whole) {
    // The product is a double because it can exceed int: 100 percent of 30000000 passes through
    // 3000000000. 50 percent of 7 gives 3.
    return static_cast<int>(std::clamp(percent, 0, 100) * static_cast<double>(whole) / 100);
}

void moveSlider(eng::ui::Slider* slider, double value, double whole) {
    if (slider) slider->setPercent(percentOf(value, whole));
}

}  // namespace amount_entry
