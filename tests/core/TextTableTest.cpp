/*
 * Checks how text from files and records becomes values, and how values become text again. The
 * checks build on each other: g_viewToInt and g_strToInt are held against strtol, and RecordFields
 * is then held against g_splitString with g_strToInt and g_strToBool. The lookup tests share the
 * global string table, so they reset it, write their files and call g_loadStringTable in that
 * order. Throughout, bad input has to give a defined result such as 0, an empty text or a clamped
 * number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "CoreTestSupport.h"
#include "core/RecordFields.h"
#include "core/SafeFormat.h"
#include "platform/base/Log.h"

namespace {

// Turns the Variant list into plain strings, so that g_strToVector and g_splitString can be held
// against the same expected pieces.
std::vector<std::string> pieces(const std::string& text, char sep) {
    VariantList list;
    g_strToVector(list, text, sep);
    std::vector<std::string> out;
    for (const auto& v : list) out.push_back(v.asString());
    return out;
}

// There is always one piece more than there are separators: "a," gives two, "," gives two empty
// ones, and the empty text gives one empty piece, not none. Code that counts pieces relies on
// this.
TEST(Split, PiecesKeepEmptyOnes) {
    struct Case {
        const char* text;
        char sep;
        std::vector<std::string> want;
    } cases[] = {
        {"12,0,abc", ',', {"12", "0", "abc"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a,", ',', {"a", ""}},
        {",", ',', {"", ""}},
        {"", ',', {""}},
        {"1$2$3", '!', {"1$2$3"}},
        {"1$2$3", '$', {"1", "2", "3"}},
        {"x|y", '|', {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces(c.text, c.sep), c.want) << "text \"" << c.text << "\"";
        EXPECT_EQ(g_splitString(c.text, c.sep), c.want) << "text \"" << c.text << "\"";
    }
}

TEST(Split, AppendsToWhatTheListHolds) {
    VariantList list{Variant("kept")};
    g_strToVector(list, "a!b", '!');
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asString(), "kept");
    EXPECT_EQ(list[2].asString(), "b");
}

// Leading blanks are skipped and reading stops at the first character that does not fit, so "12a"
// is 12 and "abc" is 0. Values out of range stop at the nearest int. The smallest int is written
// as a subtraction because 2147483648 does not fit an int literal.
TEST(FieldReading, IntegersFollowTheCRule) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"12", 12}, {"  7", 7}, {"-5", -5}, {"+8", 8}, {"12a", 12}, {"abc", 0}, {"", 0},
                 {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(g_strToInt(c.text), c.want) << "\"" << c.text << "\"";
}

// Record fields are read in place; the C library, on a copy of the field, is the oracle.
TEST(FieldReading, InPlaceIntegersMatchTheCLibrary) {
    // The width of long differs between platforms. Clamping to the int range makes the expected
    // value the same everywhere, since strtol itself stops at the limits of long.
    auto oracle = [](const std::string& t) {
        long v = std::strtol(t.c_str(), nullptr, 10);
        return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
    };
    // Some values catch arithmetic that wraps: 4294967296 is 2^32 and would become 0, and
    // 18446744073709551617 is 2^64 + 1 and would become 1, but both must give 2147483647. The
    // strings with a zero byte carry explicit lengths; c_str() ends there for strtol, so the
    // in-place reader has to stop at it too.
    const std::string cases[] = {
        "0", "7", "999999999", "1000000000", "2147483647", "2147483648", "-2147483648", "-2147483649",
        "4294967296", "18446744073709551617", std::string(40, '9'), "-" + std::string(40, '9'),
        "000000000000000000012", "-0", "+0", " \t\n\v\f\r5", "\x01" "5", std::string("5\0" "7", 3),
        std::string("\0" "7", 2), "-", "+", "+-1", "--1", "1 2", "12a", "a12", " -3x", "\xd9\xa3", "0x1A",
        "1e5", "", " ",
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g_viewToInt(c), oracle(c)) << "\"" << c << "\"";
        EXPECT_EQ(g_strToInt(c), oracle(c)) << "\"" << c << "\"";
    }
}

// The long cases, 70 numbers and 60 bare separators, which make 61 empty fields, go past the
// fields that are read in the first pass.
TEST(FieldReading, InPlaceFieldsAreTheSplitPieces) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += (i ? "," : "") + std::to_string(i * 3);
    const std::string cases[] = {"", ",", "a,,b", "1,2,", many, std::string(60, ','), "x$y,z", std::string("a\0b,c", 5)};
    for (const auto& c : cases) {
        RecordFields f(c, ',');
        auto want = g_splitString(c, ',');
        ASSERT_EQ(f.size(), want.size()) << "\"" << c << "\"";
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(std::string(f.text(i)), want[i]) << "field " << i << " of \"" << c << "\"";
            EXPECT_EQ(f.integer(i), g_strToInt(want[i])) << "field " << i << " of \"" << c << "\"";
            EXPECT_EQ(f.boolean(i), g_strToBool(want[i])) << "field " << i << " of \"" << c << "\"";
        }
        // The index just past the last field must read as empty, not as whatever follows in
        // memory.
        EXPECT_EQ(f.text(want.size()), "");
    }
}

TEST(FieldReading, FieldCountsAroundTheInlineOnesSplitAlike) {
    // The first fields are read in one pass, any further ones one by one: every count around
    // the seam, ending in a field or in a separator.
    for (int n = 44; n <= 52; ++n) {
        // Each text has n separators and so n + 1 fields, the last one empty or "9". The counts
        // tried thus run from 45 to 53.
        for (const char* last : {"", "9"}) {
            std::string text;
            // Every fifth number gets an x, as in "0x,1,2,3,4,5x,", so the fields vary in length
            // and a border off by one place shows up.
            for (int i = 0; i < n; ++i) text += std::to_string(i) + (i % 5 ? "" : "x") + ",";
            text += last;
            RecordFields f(text, ',');
            auto want = g_splitString(text, ',');
            ASSERT_EQ(f.size(), want.size()) << n;
            for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(std::string(f.text(i)), want[i]) << "field " << i << " of " << n;
        }
    }
}

// An empty text is true here although the integer reader gives 0 for it, so an empty field must
// not be taken for a false one.
TEST(FieldReading, BooleansAreFalseOnlyForZeroAndFalse) {
    struct Case {
        const char* text;
        bool want;
    } cases[] = {{"false", false}, {"0", false}, {"1", true}, {"true", true}, {"", true}, {"no", true}};
    for (const auto& c : cases) EXPECT_EQ(g_strToBool(c.text), c.want) << "\"" << c.text << "\"";
}

// A record shorter than expected gives empty texts and zeros instead of an error. The caller
// cannot tell such a 0 from a real one, or from a field like "x", without looking at size().
TEST(FieldReading, FieldsPastTheEndReadAsEmpty) {
    RecordFields f("5,x", ',');
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(f.integer(0), 5);
    EXPECT_EQ(f.text(1), "x");
    EXPECT_EQ(f.integer(1), 0);
    EXPECT_EQ(f.text(7), "");
    EXPECT_EQ(f.integer(7), 0);
}

// A text passes only if it is spelled the way an int would be printed. "007" and "+5" have a value
// but another spelling, and the twenty nines do not fit an int.
TEST(IsStrDigit, PlainDecimalIntegersOnly) {
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"456", true}, {"0", true}, {"-5", true},
        {"007", false}, {"+5", false}, {" 7", false}, {"12a", false}, {"", false},
        // One-byte non-digits used to pass because they read as 0, which prints as one byte.
        {"a", false}, {"-", false}, {" ", false}, {"+", false},
        {"-0", false}, {"99999999999999999999", false}, {"7 ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isStrDigit(c.text), c.want) << "\"" << c.text << "\"";
}

TEST(TextLookup, MainTableThenFallbackThenEmpty) {
    resetCoreState();
    ResourceDir dir;
    dir.write("new/text/string_cn.plist", plistOf({{"both", "main"}, {"only_main", "M"}}));
    dir.write("new/text/string_cn_2.plist", plistOf({{"both", "fallback"}, {"only_fallback", "F"}}));
    g_loadStringTable();
    EXPECT_EQ(g_getStringCN("both").asString(), "main");
    EXPECT_EQ(g_getStringCN("only_main").asString(), "M");
    EXPECT_EQ(g_getStringCN("only_fallback").asString(), "F");
    // The type is checked as well as the text, because a miss must give a string value and not an
    // empty Variant of another kind.
    EXPECT_EQ(g_getStringCN("nowhere").getType(), Variant::Type::STRING);
    EXPECT_EQ(g_getStringCN("nowhere").asString(), "");
}

TEST(TextLookup, MissingFilesGiveEmptyTexts) {
    resetCoreState();
    ResourceDir dir;
    g_loadStringTable();
    EXPECT_TRUE(globalString.empty());
    EXPECT_EQ(g_getText("weapon_str"), "");
}

// The fallback breaks off after a key with no value. The main table must still answer, and "b"
// must not turn up as a half-read entry.
TEST(TextLookup, MalformedFallbackActsAsEmpty) {
    resetCoreState();
    ResourceDir dir;
    dir.write("new/text/string_cn.plist", plistOf({{"a", "A"}}));
    dir.write("new/text/string_cn_2.plist", "<plist><dict><key>b</key>");
    g_loadStringTable();
    eng::LogCapture quiet;
    EXPECT_EQ(g_getText("a"), "A");
    EXPECT_EQ(g_getText("b"), "");
}

// Every piece gets a line break, the short last one too: seven characters cut by three give "abc",
// "def" and "g". The empty text has no piece and so no break.
TEST(TextHelpers, ConvertStringCutsIntoLines) {
    EXPECT_EQ(convertString("abcdefg", 3), "abc\ndef\ng\n");
    EXPECT_EQ(convertString("", 3), "");
    EXPECT_EQ(g_convertStringSkipping("chat line", 5), "chat line");
}

// Ten bytes become four wide characters, one for each code point. The emoji fits in one element
// only where wchar_t has 32 bits.
TEST(TextHelpers, WideTextRoundTrip) {
    std::string utf8 = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // A, e-acute, a CJK ideograph, an emoji
    std::wstring w = str2wstr(utf8);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(static_cast<unsigned>(w[2]), 0x4E2Du);
    EXPECT_EQ(wstr2str(w), utf8);
    EXPECT_EQ(str2wstr("a\xE4\xB8").size(), 3u);  // an incomplete sequence at the end goes byte by byte
    // 0x110000 is one past the last Unicode code point, so it has no UTF-8 form and a question
    // mark stands in for it.
    EXPECT_EQ(wstr2str(std::wstring(1, static_cast<wchar_t>(0x110000))), "?");
    EXPECT_EQ(MBCS2Unicode("ab").size(), 2u);
    // The result counts its closing zero byte, so one letter gives a size of 2.
    std::string bytes = Unicode2MBCS(L"a");
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ(bytes[1], '\0');
}

// The values carry their own kind, and the conversion only says how to print them, so a mismatch
// is converted where plain printf would misread its arguments. "%%" uses up no value.
TEST(SafeFormat, FillsConversionsWithTheirValues) {
    EXPECT_EQ(g_formatString("%d wan", {12}), "12 wan");
    EXPECT_EQ(g_formatString("%.1f yi", {12.0}), "12.0 yi");
    EXPECT_EQ(g_formatString("%.1f yi", {12}), "12.0 yi");  // an integer where a real belongs
    EXPECT_EQ(g_formatString("%d", {12.9}), "12");          // a real where an integer belongs
    EXPECT_EQ(g_formatString("%s/%s", {"x", 12}), "x/12");
    EXPECT_EQ(g_formatString("%s/%d", {12, "x"}), "12/0");  // a text under %d reads as a number
    EXPECT_EQ(g_formatString("100%%", {}), "100%");
    EXPECT_EQ(g_formatString("%5d|", {12}), "   12|");
    EXPECT_EQ(g_formatString("%ld", {12}), "12");
}

TEST(SafeFormat, BadFormatsCannotReadPastTheValues) {
    eng::LogCapture log;
    EXPECT_EQ(g_formatString("%s and %s and %s", {"one"}), "one and  and ");
    // In printf, %n writes through a pointer. Here it prints nothing and uses up no value, so the
    // 3 is still there for %d.
    EXPECT_EQ(g_formatString("%n%d", {3}), "3");
    EXPECT_EQ(g_formatString("end %", {3}), "end ");
    EXPECT_EQ(g_formatString("%s", {2.5}), "2.5");
    EXPECT_TRUE(log.contains("format"));
}

}  // namespace
