// Built-in text metrics: wrapping and widths must match the rule "a line takes code points while the
// longer line still fits", measured glyph by glyph (half the font size for ASCII, the font size else).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widget.h"

namespace {

using eng::ui::TextStyle;

// A code point is judged by its first byte alone: below 0x80 it is ASCII and half the font size
// wide, otherwise it takes the full size. At size 20, "a国b" is 10 + 20 + 10 = 40.
float referenceWidth(const std::string& line, float fontSize) {
    float w = 0.f;
    for (const std::string& cp : eng::ui::utf8Split(line))
        w += static_cast<unsigned char>(cp[0]) < 0x80 ? fontSize * 0.5f : fontSize;
    return w;
}

// Cuts at the line breaks first and wraps each paragraph by itself, so there is at least one line:
// "" gives one empty line, "trailing\n" gives "trailing" and an empty one. A width of 0 or less
// turns wrapping off.
std::vector<std::string> referenceLines(const std::string& text, float fontSize, float maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (maxWidth <= 0.f) {
            lines.push_back(para);
        } else {
            std::string cur;
            for (const std::string& cp : eng::ui::utf8Split(para)) {
                // The check for an empty line lets a glyph wider than the limit stand alone;
                // without it "abc" within 1 would start with an empty line. A line that fills the
                // width exactly is kept: within 20, "ab" stays whole and "c" moves down.
                if (!cur.empty() && referenceWidth(cur + cp, fontSize) > maxWidth) {
                    lines.push_back(cur);
                    cur = cp;
                } else {
                    cur += cp;
                }
            }
            lines.push_back(cur);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

TEST(TextMetricsTest, WrapsAndMeasuresAsTheGlyphByGlyphRule) {
    const std::vector<std::string> texts = {
        "",
        "abc",
        "国民国民国民国民",
        "a国b民c 国民 abc def",
        "line one\nline two\n\nfour",
        "\n",
        "trailing\n",
        std::string("cut \xe4\xbd") + "\nnext",  // a sequence cut by the line break
        std::string("stray \x80\xff bytes"),
        std::string("ends cut \xe4"),
        "很长的一行中文文本没有空格也要换行",
    };
    // 0 does not wrap, 1 is narrower than either glyph width, 11 takes one ASCII glyph but no wide
    // one, and 20 is filled exactly by one wide or two ASCII glyphs.
    const float widths[] = {0.f, 1.f, 11.f, 20.f, 24.f, 35.5f, 100.f};
    for (const std::string& text : texts)
        for (float width : widths) {
            TextStyle style;
            style.fontSize = 20.f;
            SCOPED_TRACE("\"" + text + "\" within " + std::to_string(width));
            EXPECT_EQ(eng::ui::layoutTextLines(text, style, width), referenceLines(text, 20.f, width));
            for (const std::string& line : referenceLines(text, 20.f, width))
                EXPECT_EQ(eng::ui::measureLineWidth(line, style), referenceWidth(line, 20.f));
        }
}

TEST(TextMetricsTest, ALineNeitherStartsWithAClosingMarkNorEndsWithAnOpeningOne) {
    // In the first case nine characters fill 180 and the mark would make 200, so 九 goes down with
    // it. A line of marks alone has no character to send along and breaks by width.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // Chinese characters and marks 20 wide, ASCII 10.
    const Case cases[] = {
        {"一二三四五六七八九。", 180, {"一二三四五六七八", "九。"}},
        {"空地：可以建造矿场、林场、农场、民居或兵营。", 300, {"空地：可以建造矿场、林场、农", "场、民居或兵营。"}},
        {"一二三四五六七」。", 160, {"一二三四五六", "七」。"}},
        {"一二三四五六七（八）", 160, {"一二三四五六七", "（八）"}},
        {"一二三四五六「七」", 160, {"一二三四五六", "「七」"}},
        {"一二三四五六七八(九)", 180, {"一二三四五六七八", "(九)"}},
        {"一二三四五六七八。", 180, {"一二三四五六七八。"}},
        {"。。。。", 40, {"。。", "。。"}},
    };
    // The built-in glyph-by-glyph widths, then a measurer asked for whole lines by the same rule.
    for (bool measured : {false, true}) {
        if (measured)
            eng::ui::setTextMeasurer([](const std::string& line, const TextStyle& s) { return referenceWidth(line, s.fontSize); });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (measured ? " measured" : " built in"));
            TextStyle style;
            style.fontSize = 20.f;
            EXPECT_EQ(eng::ui::layoutTextLines(c.text, style, c.width), c.lines);
        }
    }
    // The measurer is set for the whole process, so it is taken out again before other tests
    // measure text.
    eng::ui::setTextMeasurer(nullptr);
}

} // namespace
