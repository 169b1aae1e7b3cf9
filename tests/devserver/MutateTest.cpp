#include <gtest/gtest.h>

#include <climits>

#include "tools/devserver/Mutate.h"
#include "tools/devserver/PlainJson.h"

using devserver::Mutation;
using sfs::SFSDataType;
using sfs::SFSObjectPtr;

namespace {

SFSObjectPtr sample() {
    auto o = devserver::objectFromJson(
        R"({"n": 5, "big": 9000000000, "s": "abc", "rec": "2001,3,male1,0$30;7", "list": [{"a": 1}, {"a": 2}],
            "obj": {"k": 1, "t": "x"}, "none": []})",
        0, nullptr);
    o->putByte("b", 3);
    o->putShort("h", 4);
    o->putIntArray("ints", {1, 2});
    return o;
}

SFSObjectPtr mutated(const char* rule) {
    Mutation m;
    std::string error;
    EXPECT_TRUE(Mutation::parse(rule, &m, &error)) << error;
    return m.apply(*sample());
}

TEST(Mutation, EachNumberRuleReachesEveryIntegerOfItsWidthAndTheNumbersOfRecordTexts) {
    struct Case {
        const char* rule;
        int32_t edge;
        uint8_t byte;
        int16_t shortValue;
        const char* record;
    };
    for (const Case& c : {Case{"int-max", INT32_MAX, 127, INT16_MAX, "2147483647,2147483647,male1,2147483647$2147483647;2147483647"},
                          Case{"int-min", INT32_MIN, 0x80, INT16_MIN, "-2147483648,-2147483648,male1,-2147483648$-2147483648;-2147483648"},
                          Case{"int-neg1", -1, 0xff, -1, "-1,-1,male1,-1$-1;-1"}}) {
        SCOPED_TRACE(c.rule);
        auto o = mutated(c.rule);
        EXPECT_EQ(o->getInt("n"), c.edge);
        ASSERT_EQ(o->getType("big"), SFSDataType::LONG);
        EXPECT_EQ(o->getLong("big"), c.edge);
        EXPECT_EQ(o->getByte("b"), c.byte);
        EXPECT_EQ(o->getShort("h"), c.shortValue);
        EXPECT_EQ(o->getUtfString("rec"), c.record);
        EXPECT_EQ(o->getUtfString("s"), "abc");
        EXPECT_EQ(o->getSFSArray("list")->getSFSObject(1)->getInt("a"), c.edge);
        EXPECT_EQ(o->getSFSObject("obj")->getInt("k"), c.edge);
        EXPECT_EQ(o->getIntArray("ints"), (sfs::IntArray{c.edge, c.edge}));
    }
}

TEST(Mutation, TypeListAndTextRules) {
    auto asText = mutated("int-text");
    EXPECT_EQ(asText->getUtfString("n"), "5");
    EXPECT_EQ(asText->getUtfString("big"), "9000000000");
    EXPECT_EQ(asText->getSFSObject("obj")->getUtfString("k"), "1");

    auto asInt = mutated("text-int");
    EXPECT_EQ(asInt->getType("s"), SFSDataType::INT);
    EXPECT_EQ(asInt->getInt("s"), 0);
    EXPECT_EQ(asInt->getInt("n"), 5);

    auto empty = mutated("array-empty");
    EXPECT_EQ(empty->getSFSArray("list")->size(), 0u);
    EXPECT_TRUE(empty->getIntArray("ints").empty());

    auto repeated = mutated("array-repeat:3");
    ASSERT_EQ(repeated->getSFSArray("list")->size(), 3u);
    EXPECT_EQ(repeated->getSFSArray("list")->getSFSObject(2)->getInt("a"), 1);
    EXPECT_EQ(repeated->getSFSArray("none")->size(), 0u);
    EXPECT_EQ(mutated("array-repeat")->getSFSArray("list")->size(), 5000u);

    auto nulls = mutated("null-objects");
    EXPECT_TRUE(nulls->isNull("obj"));
    EXPECT_TRUE(nulls->getSFSArray("list")->isNull(0));
    EXPECT_EQ(nulls->getInt("n"), 5);

    auto longText = mutated("long-text");
    EXPECT_GE(longText->getUtfString("s").size(), 4096u);
    EXPECT_EQ(longText->getUtfString("s").substr(0, 6), "abcabc");

    EXPECT_EQ(mutated("separators")->getUtfString("s"), "abc,|$;#:");
}

TEST(Mutation, DroppedKeysDependOnTheSeedAloneAndTheInputIsLeftAsItWas) {
    auto once = mutated("drop-keys:7");
    auto again = mutated("drop-keys:7");
    EXPECT_TRUE(once->equals(*again));
    EXPECT_LT(once->size(), sample()->size() + 0u);
    // Another seed drops another choice of keys, somewhere in the tree.
    bool differs = false;
    for (int seed = 1; seed < 8 && !differs; ++seed)
        differs = !mutated(("drop-keys:" + std::to_string(seed)).c_str())->equals(*once);
    EXPECT_TRUE(differs);

    auto in = sample();
    Mutation m;
    ASSERT_TRUE(Mutation::parse("int-max", &m, nullptr));
    m.apply(*in);
    EXPECT_TRUE(in->equals(*sample()));
}

TEST(Mutation, RuleTextsThatDoNotReadAreRefused) {
    for (const char* bad : {"", "int-huge", "array-repeat:0", "array-repeat:x", "drop-keys:", "drop-keys:-3",
                            "array-repeat:2000000"}) {
        Mutation m;
        std::string error;
        EXPECT_FALSE(Mutation::parse(bad, &m, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_FALSE(m.active());
    }
}

} // namespace
