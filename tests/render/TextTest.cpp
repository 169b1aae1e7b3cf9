/*
 * Checks how strings become pictures: font lookup, glyph and layout caching, alignment, line
 * breaking, bitmap fonts and UTF-8 decoding. The tests that look at placement render into a
 * TextPicture and pass it to inkOf, which turns visible pixels back into points, so expectations
 * do not depend on the pixel scale. Line breaking and decoding are checked as plain functions,
 * without drawing. The glyph and picture caches outlive a single test, so tests that depend on
 * what is cached purge first. The bitmap font tests write their own small font files to a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/render/Text.h"
#include "tests/render/RenderTestUtil.h"

using namespace eng::render;
using namespace rtest;

namespace {

IntRect inkOf(const TextPicture& t) {
    // Ink in points relative to the box's top-left corner.
    IntRect px = boundsOf(t.image, [](RGBA p) { return p.a > 100; });
    // An empty result is returned unscaled, so callers can still test it with empty().
    if (px.empty()) return px;
    // Pixels times k gives points: at 2 pixels per point, a width of 60 pixels becomes 30. The
    // casts cut off fractions, so a result can be almost one point short, and comparisons between
    // scales need a tolerance.
    float k = 1.f / t.pixelsPerPoint;
    return IntRect{static_cast<int>(t.left + px.x * k), static_cast<int>(t.top + px.y * k),
                   static_cast<int>(px.w * k), static_cast<int>(px.h * k)};
}

TEST(TextTest, TheDefaultFontIsFoundAndDrawsChinese) {
    int index = -1;
    ASSERT_FALSE(defaultFontFile(&index).empty());
    EXPECT_GE(index, 0);
    TextStyle st;
    st.size = 24;
    TextPicture pic;
    ASSERT_TRUE(renderText("中文", st, 1.f, &pic));
    IntRect ink = inkOf(pic);
    EXPECT_GT(ink.w, 30) << "two full-width characters at 24 points";
    EXPECT_GT(ink.h, 12);
    EXPECT_NEAR(pic.textWidth, 48, 6);
}

TEST(TextTest, AGlyphFromTheCacheDrawsTheSamePixelsAsWhenItWasFirstRasterised) {
    TextStyle st;
    st.size = 22;
    st.color = RGBA(250, 200, 40, 230);
    for (const char* text : {"ab中", "中ba", "a b"}) {
        // Empties the glyph cache for each string, so the first rendering must miss even for
        // letters that an earlier string has already drawn.
        purgeFontCache();
        TextPicture cold, warm;
        ASSERT_TRUE(renderText(text, st, 1.5f, &cold));
        GlyphCacheStats afterMiss = glyphCacheStats();
        EXPECT_GT(afterMiss.misses, 0u) << text;
        purgeTextPictures(); // laid out again, from the kept glyphs
        ASSERT_TRUE(renderText(text, st, 1.5f, &warm));
        GlyphCacheStats afterHit = glyphCacheStats();
        EXPECT_EQ(afterHit.misses, afterMiss.misses) << text << ": every glyph came from the cache";
        EXPECT_GT(afterHit.hits, afterMiss.hits) << text;
        ASSERT_EQ(cold.image.width(), warm.image.width()) << text;
        ASSERT_EQ(cold.image.height(), warm.image.height()) << text;
        // Four bytes per pixel. The sizes are asserted equal first, since memcmp would otherwise
        // read past the end of the smaller picture.
        size_t bytes = static_cast<size_t>(cold.image.width()) * cold.image.height() * 4;
        EXPECT_EQ(std::memcmp(cold.image.data(), warm.image.data(), bytes), 0) << text;
    }
}

TEST(TextTest, ATextIsLaidOutAgainOnlyWhenItsTextOrStyleChanged) {
    TextStyle st;
    st.size = 18;
    auto first = textPicture("Server 1", st, 1.f);
    ASSERT_TRUE(first);
    EXPECT_EQ(textPicture("Server 1", st, 1.f), first) << "unchanged: the same picture";
    TextStyle red = st;
    red.color = RGBA(255, 0, 0);
    TextStyle bigger = st;
    bigger.size = 19;
    // Each case differs from the first request in exactly one respect, so a failure names the part
    // that the lookup ignored.
    struct Case {
        const char* what;
        std::string text;
        TextStyle style;
        float ppp;
    } changes[] = {{"text", "Server 2", st, 1.f}, {"colour", "Server 1", red, 1.f},
                   {"size", "Server 1", bigger, 1.f}, {"scale", "Server 1", st, 2.f}};
    for (const auto& c : changes) {
        auto other = textPicture(c.text, c.style, c.ppp);
        ASSERT_TRUE(other) << c.what;
        EXPECT_NE(other, first) << c.what;
    }
    EXPECT_EQ(textPicture("Server 1", st, 1.f), first) << "still kept after the others";
}

TEST(TextTest, AlignmentPlacesTheTextInsideItsBox) {
    struct Case {
        HAlign h;
        VAlign v;
        bool left, right, top, bottom; // which margins must be small (< 12 points)
    } cases[] = {
        {HAlign::LEFT, VAlign::TOP, true, false, true, false},
        {HAlign::RIGHT, VAlign::BOTTOM, false, true, false, true},
        {HAlign::CENTER, VAlign::CENTER, false, false, false, false},
    };
    for (const auto& c : cases) {
        TextStyle st;
        st.size = 20;
        st.boxWidth = 200;
        st.boxHeight = 100;
        st.hAlign = c.h;
        st.vAlign = c.v;
        TextPicture pic;
        ASSERT_TRUE(renderText("Mm", st, 1.f, &pic));
        IntRect ink = inkOf(pic);
        ASSERT_FALSE(ink.empty());
        // Margins between the ink and the four sides of the 200 x 100 box. Ink at x 5 that is 30
        // wide gives l = 5 and r = 165. A negative margin means ink outside the box.
        int l = ink.x, r = 200 - (ink.x + ink.w), t = ink.y, b = 100 - (ink.y + ink.h);
        EXPECT_GE(l, 0);
        EXPECT_GE(r, 0);
        EXPECT_GE(t, 0);
        EXPECT_GE(b, 0);
        EXPECT_EQ(l < 12, c.left) << describe(ink);
        EXPECT_EQ(r < 12, c.right) << describe(ink);
        EXPECT_EQ(t < 12, c.top) << describe(ink);
        EXPECT_EQ(b < 12, c.bottom) << describe(ink);
        if (c.h == HAlign::CENTER) {
            EXPECT_NEAR(l, r, 3);
        }
        if (c.v == VAlign::CENTER) {
            // The tolerance is wider than the horizontal one because "Mm" has nothing below the
            // baseline, so its ink is not in the middle of its line even when the line is centred.
            EXPECT_NEAR(t, b, 6);
        }
    }
}

TEST(TextTest, LongTextWrapsToTheWidthAndLineFeedsBreak) {
    TextStyle st;
    st.size = 20;
    st.wrapWidth = 100;
    TextPicture one, wrapped, fed;
    ASSERT_TRUE(renderText("短", st, 1.f, &one));
    ASSERT_TRUE(renderText("这是一段很长的中文文字需要换行", st, 1.f, &wrapped));
    EXPECT_LE(wrapped.textWidth, 100.f);
    // Fifteen characters of about 20 points fit five to a line at width 100, which makes three
    // lines; the factor 2.5 rejects two.
    EXPECT_GE(wrapped.textHeight, 2.5f * one.textHeight);
    // A width of 0 turns wrapping off, so only the line feed can break the next text.
    st.wrapWidth = 0;
    ASSERT_TRUE(renderText("ab\ncd", st, 1.f, &fed));
    EXPECT_NEAR(fed.textHeight, 2 * one.textHeight, 1);
    // Latin words are not cut in the middle.
    st.wrapWidth = 60;
    TextPicture words;
    ASSERT_TRUE(renderText("aa bb cc", st, 1.f, &words));
    EXPECT_LE(words.textWidth, 60.f);
}

TEST(TextTest, ALineNeitherStartsWithAClosingMarkNorEndsWithAnOpeningOne) {
    // Chinese characters and full-width marks 10 wide, ASCII 5.
    auto advance = [](char32_t, char32_t cp) { return cp < 0x80 ? 5.f : 10.f; };
    struct Case {
        const char* what;
        const char* text;
        float wrap;
        std::vector<std::string> lines;
    };
    // A line may be exactly as wide as the limit. In "hello world." everything up to the "d" takes
    // 11 x 5 = 55 and fits, but the full stop does not; it may not start a line and the word may
    // not be cut, so "world." moves whole. The rule also repeats: in "七」。" the full stop pulls
    // down 」, which in turn pulls down 七. Spaces at a break belong to neither line.
    const Case cases[] = {
        {"a full stop that would start the line takes the character before it",
         "一二三四五六七八九。", 90, {"一二三四五六七八", "九。"}},
        {"the guide's text", "选择一条您想了解的帮助。", 110, {"选择一条您想了解的帮", "助。"}},
        {"two closing marks go down together", "一二三四五六七」。", 80, {"一二三四五六", "七」。"}},
        {"an ellipsis", "一二三四五六七八九…", 90, {"一二三四五六七八", "九…"}},
        {"a comma in ASCII", "一二三四五六七八九,", 90, {"一二三四五六七八", "九,"}},
        {"an opening mark goes down to what it opens", "一二三四五六七（八）", 80, {"一二三四五六七", "（八）"}},
        {"a closing mark takes its opening one down too", "一二三四五六「七」", 80, {"一二三四五六", "「七」"}},
        {"an opening bracket in ASCII", "一二三四五六七八(九)", 90, {"一二三四五六七八", "(九)"}},
        {"a mark that fits stays", "一二三四五六七八。", 90, {"一二三四五六七八。"}},
        {"plain characters break anywhere", "一二三四五六七八九十", 90, {"一二三四五六七八九", "十"}},
        {"a line of marks alone breaks where it is full", "。。。。", 20, {"。。", "。。"}},
        {"after a line feed the rule does not apply", "一二\n。", 100, {"一二", "。"}},
        {"no wrap width", "一二三。", 0, {"一二三。"}},
        {"Latin words break at spaces", "aa bb cc", 30, {"aa bb", "cc"}},
        {"a Latin word moves with its full stop", "hello world.", 55, {"hello", "world."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u32string> want;
        for (const std::string& l : c.lines) want.push_back(decodeUtf8(l));
        EXPECT_EQ(breakLines(decodeUtf8(c.text), c.wrap, advance), want);
    }
}

TEST(TextTest, TheDrawnTextBreaksBeforeTheCharacterAClosingMarkFollows) {
    // Nine characters of 20 fit the width of 180; the full stop takes the ninth down with it.
    TextStyle st;
    st.size = 20;
    st.wrapWidth = 180;
    TextExtent e;
    ASSERT_TRUE(layoutText("一二三四五六七八九。", st, &e));
    EXPECT_EQ(e.lines, 2);
    // The width is that of the widest line: the first keeps eight characters, 8 x 20 = 160, and
    // the second has two.
    EXPECT_NEAR(e.width, 160.f, 1.f);
}

TEST(TextTest, HigherPixelDensityKeepsThePlaceInPoints) {
    TextStyle st;
    st.size = 20;
    st.boxWidth = 100;
    st.boxHeight = 40;
    st.hAlign = HAlign::CENTER;
    TextPicture x1, x2;
    ASSERT_TRUE(renderText("Hello", st, 1.f, &x1));
    ASSERT_TRUE(renderText("Hello", st, 2.f, &x2));
    EXPECT_EQ(x2.pixelsPerPoint, 2.f);
    IntRect a = inkOf(x1), b = inkOf(x2);
    EXPECT_NEAR(a.x, b.x, 2);
    EXPECT_NEAR(a.w, b.w, 3);
}

// Writes a one-glyph font to a folder named after the process id, so test processes running side
// by side do not share it. Within one process the same paths come back for each test, which is why
// the font cache is purged both before and after.
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vesk_bmfont_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Page: 8 x 8, left half opaque white ('A'), right half nothing.
        Image page(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) page.setPixel(x, y, RGBA(255, 255, 255));
        ASSERT_TRUE(savePng(page, (dir_ / "digits.png").string()));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it.
        std::ofstream(dir_ / "digits.fnt") << "info face=\"d\" size=8\n"
                                              "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\n"
                                              "page id=0 file=\"digits.png\"\n"
                                              "chars count=1\n"
                                              "char id=65 x=0 y=0 width=4 height=8 xoffset=1 yoffset=2 xadvance=6 page=0\n";
        // Parses as a font description but names a page picture that is never written, so loading
        // has to fail at the page.
        std::ofstream(dir_ / "broken.fnt") << "common lineHeight=10 base=8\npage id=0 file=\"nothere.png\"\n";
        purgeFontCache();
    }
    void TearDown() override {
        purgeFontCache();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(BitmapFontTest, GlyphsComeFromThePagePictureAtTheirOffsets) {
    std::string fnt = (dir_ / "digits.fnt").string();
    ASSERT_TRUE(bitmapFontExists(fnt));
    TextStyle st;
    st.color = RGBA(255, 0, 0);
    TextPicture pic;
    ASSERT_TRUE(renderBitmapText("AA", fnt, st, &pic));
    EXPECT_EQ(pic.textWidth, 12.f);
    EXPECT_EQ(pic.textHeight, 10.f);
    IntRect ink = inkOf(pic);
    // The glyphs start at 0 + 1 and 6 + 1, and the second ends at 7 + 4 = 11, so the ink spans x 1
    // to 11 with a gap inside it.
    EXPECT_EQ(describe(ink), describe(IntRect{1, 2, 10, 8})) << "two 4-wide glyphs 6 apart from x 1, y 2";
    // Measured again in raw pixels, because inkOf adds the picture's offset and its result cannot
    // index the image.
    IntRect px = boundsOf(pic.image, [](RGBA p) { return p.a > 100; });
    EXPECT_EQ(pic.image.pixel(px.x, px.y), RGBA(255, 0, 0)) << "tinted by the text colour";
}

TEST_F(BitmapFontTest, MissingOrBrokenFontsAreReported) {
    TextPicture pic;
    TextStyle st;
    EXPECT_FALSE(renderBitmapText("A", (dir_ / "absent.fnt").string(), st, &pic));
    EXPECT_FALSE(renderBitmapText("A", (dir_ / "broken.fnt").string(), st, &pic));
    EXPECT_FALSE(bitmapFontExists(""));
}

TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(decodeUtf8("a\xe4\xb8\xad"), std::u32string(U"a\u4e2d"));
    // One replacement per bad byte: the stray \xff gives one, the cut-off sequence \xe4\xb8 gives
    // two. The literal is split because "b" is a hex digit and would otherwise be read as part of
    // the \xff escape.
    EXPECT_EQ(decodeUtf8("\xff" "b\xe4\xb8"), std::u32string(U"\ufffdb\ufffd\ufffd"));
}

} // namespace
