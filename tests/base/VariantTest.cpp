/*
 * Pins how a Variant converts, clamps, copies, compares and moves, and how the map helpers treat a
 * missing key. Conversions are driven from one table of expected results; the other tests build
 * small values by hand and share no state.
 */
#include <gtest/gtest.h>

#include "platform/base/Variant.h"

using namespace eng;

TEST(Variant, ConversionsBetweenKinds) {
    struct Row { Variant v; int i; double d; bool b; std::string s; };
    // Reals lose their fraction as ints, so 2.5 gives 2. Text that is no number gives 0 and false
    // but keeps its characters. 4000000000u wraps to -294967296 as an int, while its double and
    // its text keep the full value.
    const Row rows[] = {
        {Variant(7), 7, 7.0, true, "7"},
        {Variant(-3), -3, -3.0, true, "-3"},
        {Variant(2.5), 2, 2.5, true, "2.5"},
        {Variant(2.0f), 2, 2.0, true, "2"},
        {Variant("12"), 12, 12.0, true, "12"},
        {Variant("1.9"), 1, 1.9, true, "1.9"},
        {Variant("abc"), 0, 0.0, false, "abc"},
        {Variant(""), 0, 0.0, false, ""},
        {Variant(true), 1, 1.0, true, "true"},
        {Variant(false), 0, 0.0, false, "false"},
        {Variant(), 0, 0.0, false, ""},
        {Variant(static_cast<unsigned char>(200)), 200, 200.0, true, "200"},
        {Variant(4000000000u), static_cast<int>(4000000000u), 4e9, true, "4000000000"},
        {Variant(0.1), 0, 0.1, true, "0.1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.v.description());
        EXPECT_EQ(r.v.asInt(), r.i);
        EXPECT_DOUBLE_EQ(r.v.asDouble(), r.d);
        EXPECT_EQ(r.v.asBool(), r.b);
        EXPECT_EQ(r.v.asString(), r.s);
    }
}

TEST(Variant, TextIfGivesTheStoredTextOfATextOnly) {
    const Variant text(std::string(300, 'x'));
    ASSERT_NE(text.textIf(), nullptr);
    EXPECT_EQ(*text.textIf(), std::string(300, 'x'));
    // Two calls give the same address, so the pointer leads to the stored text and not to a copy
    // made for the call.
    EXPECT_EQ(text.textIf(), text.textIf());
    for (const Variant& v : {Variant(7), Variant(2.5), Variant(true), Variant(), Variant(VariantList{Variant("a")}),
                             Variant(VariantMap{{"a", Variant("b")}})})
        EXPECT_EQ(v.textIf(), nullptr) << v.description();
}

TEST(Variant, HugeDoubleClampsInsteadOfOverflowing) {
    EXPECT_EQ(Variant(1e300).asInt(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign
    // applies.
    EXPECT_EQ(Variant(-1e300).asInt(), -2147483647 - 1);
    EXPECT_EQ(Variant("99999999999999999999").asInt64(), 9223372036854775807LL);
}

TEST(Variant, ContainersCopyDeepAndCompare) {
    VariantMap m{{"a", 1}, {"list", VariantList{1, "x", VariantMap{{"k", 2.5}}}}};
    Variant v(m);
    Variant copy = v;
    // map() gives the writable map and asMap() the read-only view; a change through the copy must
    // not reach v.
    copy.map()["a"] = 2;
    EXPECT_EQ(v.asMap().at("a").asInt(), 1);
    EXPECT_NE(v, copy);
    copy.map()["a"] = 1;
    EXPECT_EQ(v, copy);
    EXPECT_EQ(v.asMap().at("list").asList().at(2).asMap().at("k").asDouble(), 2.5);
    // Wrong-kind views are empty, never a crash.
    EXPECT_TRUE(Variant(5).asMap().empty());
    EXPECT_TRUE(Variant("x").asList().empty());
}

TEST(Variant, MapLookupTellsAbsentFromEmpty) {
    VariantMap m{{"empty", ""}, {"zero", 0}, {"null", Variant()}};
    EXPECT_NE(vfind(m, "empty"), nullptr);
    EXPECT_EQ(vfind(m, "missing"), nullptr);
    EXPECT_EQ(vInt(m, "missing", -1), -1);
    EXPECT_EQ(vInt(m, "zero", -1), 0);
    // A stored null takes the default like a missing key, while a stored 0 or empty text is
    // returned as it is.
    EXPECT_EQ(vInt(m, "null", -1), -1);
    EXPECT_EQ(vString(m, "empty", "d"), "");
    EXPECT_TRUE(vMap(m, "zero").empty());
    EXPECT_TRUE(vList(m, "missing").empty());
}

TEST(Variant, MoveLeavesSourceEmpty) {
    Variant a(VariantList{1, 2, 3});
    Variant b(std::move(a));
    EXPECT_EQ(b.asList().size(), 3u);
    // The standard promises little about a moved-from object; Variant promises null.
    EXPECT_TRUE(a.isNull());  // NOLINT(bugprone-use-after-move)
}
