#include "platform/ui/TextMetrics.h"

#include <cmath>

#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

namespace {
TextMeasurer& measurer() {
    static TextMeasurer m;
    return m;
}

float glyphWidth(const std::string& cp, float fontSize) {
    return static_cast<unsigned char>(cp[0]) < 0x80 ? fontSize * 0.5f : fontSize;
}
} // namespace

void setTextMeasurer(TextMeasurer m) { measurer() = std::move(m); }

float measureLineWidth(const std::string& line, const TextStyle& style) {
    if (measurer()) return measurer()(line, style);
    float w = 0.f;
    for (const std::string& cp : utf8Split(line)) w += glyphWidth(cp, style.fontSize);
    return w;
}

float lineHeight(const TextStyle& style) { return std::ceil(style.fontSize * 1.25f); }

std::vector<std::string> layoutTextLines(const std::string& text, const TextStyle& style, float maxWidth) {
    std::vector<std::string> lines;
    std::string cur;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (maxWidth <= 0.f) {
            lines.push_back(para);
        } else {
            cur.clear();
            for (const std::string& cp : utf8Split(para)) {
                std::string next = cur + cp;
                if (!cur.empty() && measureLineWidth(next, style) > maxWidth) {
                    lines.push_back(cur);
                    cur = cp;
                } else {
                    cur = next;
                }
            }
            lines.push_back(cur);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

Size measureText(const std::string& text, const TextStyle& style, float maxWidth) {
    if (text.empty()) return Size(0, 0);
    auto lines = layoutTextLines(text, style, maxWidth);
    float w = 0.f;
    for (const auto& l : lines) w = std::max(w, measureLineWidth(l, style));
    return Size(std::ceil(w), lineHeight(style) * float(lines.size()));
}

} // namespace ui
} // namespace eng
