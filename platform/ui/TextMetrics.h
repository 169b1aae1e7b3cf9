#pragma once
// Text alignment and measuring shared by the text widgets.
//
// Headless, texts are measured by a fixed rule so layouts are deterministic: a code point below 0x80
// is half the font size wide, any other a full font size; a line is 1.25 font sizes high. A renderer
// with real font metrics can install its own measurer.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace eng {
namespace ui {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontName; // "" = the default font
    float fontSize = 20.f;
};

// Splits into lines at '\n' and, when maxWidth > 0, wraps at that width between code points, by the
// line-break rule of the drawn text (eng::mayStartLine, eng::mayEndLine).
std::vector<std::string> layoutTextLines(const std::string& text, const TextStyle& style, float maxWidth);
// Size of the laid-out text.
Size measureText(const std::string& text, const TextStyle& style, float maxWidth = 0.f);
float measureLineWidth(const std::string& line, const TextStyle& style);
float lineHeight(const TextStyle& style);

using TextMeasurer = std::function<float(const std::string& line, const TextStyle& style)>;
// Replaces the width rule (nullptr restores it).
void setTextMeasurer(TextMeasurer measurer);

} // namespace ui
} // namespace eng
