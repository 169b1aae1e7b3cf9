#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Utf8.h"
#include "platform/engine/Label.h"

namespace eng {
namespace ui {

namespace {
TextMeasurer& measurer() {
    static TextMeasurer m;
    return m;
}

// Byte length of the code point at s[i], within [i, end): a stray byte counts alone, a sequence cut
// by end is what is left of it.
size_t codePointLength(const std::string& s, size_t i, size_t end) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if ((c >> 5) == 0x6) n = 2;
    else if ((c >> 4) == 0xe) n = 3;
    else if ((c >> 3) == 0x1e) n = 4;
    return std::min(n, end - i);
}

// The code point at s[i] (a stray or cut sequence gives U+FFFD), and the start of the one before i.
char32_t codePointAt(const std::string& s, size_t i, size_t end) {
    size_t len = 0;
    return decodeUtf8At(s, i, end, &len);
}
size_t previousCodePoint(const std::string& s, size_t i, size_t low) {
    size_t p = i - 1;
    while (p > low && (static_cast<unsigned char>(s[p]) >> 6) == 2) --p;
    return p;
}

// Width of [begin, end) of line with the built-in metrics, glyph by glyph from the left.
float builtInWidth(const std::string& line, size_t begin, size_t end, float fontSize) {
    float w = 0.f;
    for (size_t i = begin; i < end; i += codePointLength(line, i, end))
        w += static_cast<unsigned char>(line[i]) < 0x80 ? fontSize * 0.5f : fontSize;
    return w;
}
} // namespace

void setTextMeasurer(TextMeasurer m) { measurer() = std::move(m); }

float measureLineWidth(const std::string& line, const TextStyle& style) {
    if (measurer()) return measurer()(line, style);
    return builtInWidth(line, 0, line.size(), style.fontSize);
}

float lineHeight(const TextStyle& style) { return std::ceil(style.fontSize * 1.25f); }

std::vector<std::string> layoutTextLines(const std::string& text, const TextStyle& style, float maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        if (maxWidth <= 0.f) {
            lines.emplace_back(text, start, end - start);
        } else {
            // A line takes code points while the longer line still fits. Built-in metrics add up
            // glyph by glyph, so its width grows by each glyph; a measurer is asked for the line.
            size_t lineStart = start;
            float width = 0.f;
            for (size_t i = start; i < end;) {
                const size_t n = codePointLength(text, i, end);
                const float glyph = builtInWidth(text, i, i + n, style.fontSize);
                const float next =
                    measurer() ? measurer()(text.substr(lineStart, i + n - lineStart), style) : width + glyph;
                if (i > lineStart && next > maxWidth) {
                    // As the drawn text: the break moves back over a closing mark that would start the
                    // next line and an opening one that would end this one.
                    size_t b = i;
                    while (b > lineStart) {
                        const size_t before = previousCodePoint(text, b, lineStart);
                        if (mayStartLine(codePointAt(text, b, end)) && mayEndLine(codePointAt(text, before, end))) break;
                        b = before;
                    }
                    if (b == lineStart) b = i;
                    lines.emplace_back(text, lineStart, b - lineStart);
                    lineStart = b;
                    width = builtInWidth(text, b, i + n, style.fontSize);
                } else {
                    width = next;
                }
                i += n;
            }
            lines.emplace_back(text, lineStart, end - lineStart);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

Size measureText(const std::string& text, const TextStyle& style, float maxWidth) {
    if (text.empty()) return Size(0, 0);
    // One line, as most labels are: measured as it stands.
    if (maxWidth <= 0.f && text.find('\n') == std::string::npos)
        return Size(std::ceil(std::max(0.f, measureLineWidth(text, style))), lineHeight(style));
    auto lines = layoutTextLines(text, style, maxWidth);
    float w = 0.f;
    for (const auto& l : lines) w = std::max(w, measureLineWidth(l, style));
    return Size(std::ceil(w), lineHeight(style) * float(lines.size()));
}

} // namespace ui
} // namespace eng
