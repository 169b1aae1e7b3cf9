// Web reply conversion (JSON text to variants) and the form body of web POST requests.
#include <gtest/gtest.h>

#include "SFS/jsonconverter/JsonConverter.h"
#include "libhttp/RequestParam.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using Kind = JsonConverter::Kind;

namespace {

// Pins down how web replies are read and how request bodies are written, mostly as tables of input
// and expected output. On the reading side, parse reports the kind of the top-level value and
// fills a Variant, while dictionaryFrom and arrayFrom return the container directly, or an empty
// one when the kind does not fit. On the writing side, RequestParam gathers key and value pairs
// and toString joins them with the given separator, with values encoded as URLEncode does.
TEST(JsonConverter, TopLevelKinds) {
    struct Case {
        const char* text;
        Kind kind;
    } cases[] = {
        {"{}", Kind::OBJECT},
        {"  {\"a\":1}\n", Kind::OBJECT},
        {"[1,2]", Kind::ARRAY},
        {"[]", Kind::ARRAY},
        {"12", Kind::OTHER},
        {"\"text\"", Kind::OTHER},
        {"true", Kind::OTHER},
        {"null", Kind::OTHER},
        {"ok", Kind::INVALID},
        {"", Kind::INVALID},
        {"{\"a\":1", Kind::INVALID},
        {"{\"a\":1} trailing", Kind::INVALID},
        {"<html>502</html>", Kind::INVALID},
        {"{\"a\":1,}", Kind::INVALID},
    };
    for (const Case& c : cases) {
        Variant out;
        EXPECT_EQ(c.kind, JsonConverter::getInstance()->parse(c.text, out)) << c.text;
        // Numbers, texts, true and null are valid JSON, yet as a top-level value they are reported
        // only by kind: the output stays null, just as for invalid text.
        if (c.kind != Kind::OBJECT && c.kind != Kind::ARRAY) {
            EXPECT_TRUE(out.isNull()) << c.text;
        }
    }
}

TEST(JsonConverter, ValueTable) {
    VariantMap m = JsonConverter::getInstance()->dictionaryFrom(
        R"({"res":0,"big":10,"neg":-2.5,"t":true,"f":false,"n":null,"s":"\u4e2d","list":[1,"x",null,{"k":[]}],"o":{"in":{"deep":7}}})");
    // JSON numbers arrive as doubles even when whole, so code that needs an id or a result code
    // has to read it with asInt.
    ASSERT_EQ(Variant::Type::DOUBLE, m["res"].getType());
    EXPECT_EQ(0, m["res"].asInt());
    EXPECT_DOUBLE_EQ(10.0, m["big"].asDouble());
    EXPECT_EQ(Variant::Type::DOUBLE, m["big"].getType());
    EXPECT_DOUBLE_EQ(-2.5, m["neg"].asDouble());
    EXPECT_EQ(Variant(true), m["t"]);
    EXPECT_EQ(Variant(false), m["f"]);
    ASSERT_NE(nullptr, eng::vfind(m, "n"));  // null is kept as an empty value, not dropped
    EXPECT_TRUE(m["n"].isNull());
    EXPECT_EQ("\xE4\xB8\xAD", m["s"].asString());
    const VariantList& list = m["list"].asList();
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(Variant::Type::DOUBLE, list[0].getType());
    EXPECT_EQ("x", list[1].asString());
    EXPECT_TRUE(list[2].isNull());
    EXPECT_EQ(Variant::Type::VECTOR, list[3].asMap().at("k").getType());
    EXPECT_EQ(7, m["o"].asMap().at("in").asMap().at("deep").asInt());
}

// The rule holds inside nested objects too. The first value also keeps its type: a stays the
// number 1 and does not become a text.
TEST(JsonConverter, FirstOfDuplicateMembersWins) {
    VariantMap m = JsonConverter::getInstance()->dictionaryFrom(R"({"a":1,"b":{"x":1,"x":2},"a":"second"})");
    EXPECT_DOUBLE_EQ(1.0, m["a"].asDouble());
    EXPECT_EQ(1, m["b"].asMap().at("x").asInt());
}

// An empty result can mean the wrong kind, invalid text or a truly empty container; parse is the
// call that tells them apart.
TEST(JsonConverter, WrongKindGivesEmpty) {
    EXPECT_TRUE(JsonConverter::getInstance()->dictionaryFrom("[1,2]").empty());
    EXPECT_TRUE(JsonConverter::getInstance()->dictionaryFrom("ok").empty());
    EXPECT_TRUE(JsonConverter::getInstance()->arrayFrom("{\"a\":1}").empty());
    VariantList a = JsonConverter::getInstance()->arrayFrom("[1,2]");
    ASSERT_EQ(2u, a.size());
    EXPECT_DOUBLE_EQ(2.0, a[1].asDouble());
}

// The brackets balance, so the text is well formed and the refusal comes from its depth alone.
TEST(JsonConverter, DeepNestingIsRefusedNotACrash) {
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    Variant out;
    EXPECT_EQ(Kind::INVALID, JsonConverter::getInstance()->parse(deep, out));
}

// Letters and digits pass unchanged, each whitespace character becomes a plus, and other bytes
// become a percent sign with two capital hex digits, even the marks - _ . ~ that many encoders
// leave alone. A real plus turns into %2B, so it cannot be read back as a space.
TEST(RequestParam, BodyTable) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> pairs;
        const char* body;
    } cases[] = {
        {{}, ""},
        {{{"a", "1"}}, "a=1"},
        // Keys in ascending byte order, whatever the order they were added in.
        {{{"postId", "9"}, {"content", "hi"}, {"countryId", "2"}}, "content=hi&countryId=2&postId=9"},
        // A value cannot split the body or add a pair.
        {{{"content", "a&b=c d"}}, "content=a%26b%3Dc+d"},
        {{{"v", "1.5"}}, "v=1%2E5"},
        {{{"v", "-_.~"}}, "v=%2D%5F%2E%7E"},
        {{{"v", "\t\n\v\f\r "}}, "v=++++++"},
        {{{"v", "%+"}}, "v=%25%2B"},
        {{{"v", "\xE4\xB8\xAD"}}, "v=%E4%B8%AD"},
        {{{"v", ""}}, "v="},
        // A later value for the same key replaces the earlier one.
        {{{"k", "old"}, {"k", "new"}}, "k=new"},
    };
    for (const Case& c : cases) {
        RequestParam p;
        for (const auto& kv : c.pairs) p.addParam(kv.first, kv.second);
        EXPECT_EQ(c.body, p.toString("&")) << c.body;
    }
}

TEST(RequestParam, HexDigits) {
    const char* digits = "0123456789ABCDEF";
    for (unsigned char i = 0; i < 16; ++i) EXPECT_EQ(digits[i], toHex(i));
    // Built with a length because the literal "\0" would convert to an empty string.
    EXPECT_EQ("%00", URLEncode(std::string(1, '\0')));
    // Where char is signed this byte is negative, so it checks that the encoder still yields
    // exactly two digits.
    EXPECT_EQ("%FF", URLEncode("\xFF"));
}

} // namespace
