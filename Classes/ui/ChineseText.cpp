#include "ui/ChineseText.h"

#include <algorithm>
#include <new>

#include "core/WidgetHelpers.h"

namespace {
// Texts longer than this are not over-sampled.
constexpr size_t kLongTextBytes = 2000;
} // namespace

ChineseText::~ChineseText() = default;

ChineseText* ChineseText::create(const std::string& text, int width, int charsPerLine, int fontSize) {
    auto* widget = new (std::nothrow) ChineseText();
    if (widget && widget->initWithText(text, width, charsPerLine, fontSize)) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

eng::Size ChineseText::sizeFor(const std::string& text, int width, int charsPerLine, int fontSize) {
    const size_t n = text.size();
    const float ratio = n > kLongTextBytes ? 1.0f : gFontRatio;
    const long lineFeeds = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    const long halfBytes = static_cast<long>((n + 6) / 2);
    // Two bytes of a line are counted as one character; a line width of under two characters
    // would leave no divisor, so it counts as one.
    const long perLine = std::max<long>(1, (static_cast<long>(charsPerLine) * 2) / 3);
    const double h = (static_cast<double>(halfBytes) / static_cast<double>(perLine) + 1 + lineFeeds) * (fontSize + 1) +
                     fontSize;
    return eng::Size(static_cast<float>(width * ratio), static_cast<float>(h * ratio));
}

bool ChineseText::initWithText(const std::string& text, int width, int charsPerLine, int fontSize) {
    if (!eng::ui::Text::init()) return false;
    setFontName("");
    setFontSize(static_cast<float>(fontSize));
    setString(text);
    ignoreContentAdaptWithSize(false);
    setContentSize(sizeFor(text, width, charsPerLine, fontSize));
    setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
    setAnchorPoint(eng::Vec2(0, 1));
    return true;
}
