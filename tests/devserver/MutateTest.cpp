/*
 * Runs each message-mutation rule over small messages and compares the result with values written
 * out in the test. Most cases go through mutated(), which parses a rule text and applies it to a
 * fresh sample(). The scatter tests build their own larger inputs so that counting changes means
 * something, and the JSON test uses applyJson() in place of apply(). The expected numbers follow
 * from the fields of sample(), so a change there has to be carried into the assertions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "tools/devserver/Mutate.h"
#include "tools/devserver/PlainJson.h"

using devserver::Mutation;
using sfs::SFSDataType;
using sfs::SFSObjectPtr;

namespace {

// The byte, the short and the int array are put in by hand because JSON numbers come out as INT,
// LONG or DOUBLE. 9000000000 is past the 32-bit range and so gives a LONG. A new object comes back
// on each call, so a test can compare against an untouched one.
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

// EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void. A rule
// that does not parse is reported with its error text.
SFSObjectPtr mutated(const char* rule) {
    Mutation m;
    std::string error;
    EXPECT_TRUE(Mutation::parse(rule, &m, &error)) << error;
    return m.apply(*sample());
}

TEST(Mutation, EachNumberRuleReachesEveryIntegerOfItsWidthAndTheNumbersOfRecordTexts) {
    struct Case {
        const char* rule;
        // Expected in INT and LONG fields alike: a LONG keeps its type but takes the 32-bit value,
        // not the 64-bit edge.
        int32_t edge;
        // Compared unsigned, so the smallest signed byte is written 0x80 and -1 is 0xff.
        uint8_t byte;
        int16_t shortValue;
        const char* record;
    };
    // In "2001,3,male1,0$30;7" five fields are whole numbers and change, across all three
    // separators; male1 stays because its digit is part of a word.
    for (const Case& c : {Case{"int-max", INT32_MAX, 127, INT16_MAX, "2147483647,2147483647,male1,2147483647$2147483647;2147483647"},
                          Case{"int-min", INT32_MIN, 0x80, INT16_MIN, "-2147483648,-2147483648,male1,-2147483648$-2147483648;-2147483648"},
                          Case{"int-neg1", -1, 0xff, -1, "-1,-1,male1,-1$-1;-1"}}) {
        SCOPED_TRACE(c.rule);
        auto o = mutated(c.rule);
        EXPECT_EQ(o->getInt("n"), c.edge);
        // Stops here if the type changed, as reading the field as a LONG would then mean nothing.
        ASSERT_EQ(o->getType("big"), SFSDataType::LONG);
        EXPECT_EQ(o->getLong("big"), c.edge);
        EXPECT_EQ(o->getByte("b"), c.byte);
        EXPECT_EQ(o->getShort("h"), c.shortValue);
        EXPECT_EQ(o->getUtfString("rec"), c.record);
        EXPECT_EQ(o->getUtfString("s"), "abc");
        // The second row and the nested object show that the rule goes down the tree and does not
        // stop at the first element.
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

    // "abc" is no number, so it turns into INT 0; n was an INT already and keeps its 5.
    auto asInt = mutated("text-int");
    EXPECT_EQ(asInt->getType("s"), SFSDataType::INT);
    EXPECT_EQ(asInt->getInt("s"), 0);
    EXPECT_EQ(asInt->getInt("n"), 5);

    // Both kinds of array are emptied, the one of objects and the typed one.
    auto empty = mutated("array-empty");
    EXPECT_EQ(empty->getSFSArray("list")->size(), 0u);
    EXPECT_TRUE(empty->getIntArray("ints").empty());

    // The list has two rows, so the third is a copy, and its a is 1 as in the first row. An empty
    // array has nothing to repeat and stays empty. Without a count the rule gives 5000 rows.
    auto repeated = mutated("array-repeat:3");
    ASSERT_EQ(repeated->getSFSArray("list")->size(), 3u);
    EXPECT_EQ(repeated->getSFSArray("list")->getSFSObject(2)->getInt("a"), 1);
    EXPECT_EQ(repeated->getSFSArray("none")->size(), 0u);
    EXPECT_EQ(mutated("array-repeat")->getSFSArray("list")->size(), 5000u);

    auto nulls = mutated("null-objects");
    EXPECT_TRUE(nulls->isNull("obj"));
    EXPECT_TRUE(nulls->getSFSArray("list")->isNull(0));
    EXPECT_EQ(nulls->getInt("n"), 5);

    // The text grows by repeating itself, which the first six characters show: abc becomes abcabc
    // and so on.
    auto longText = mutated("long-text");
    EXPECT_GE(longText->getUtfString("s").size(), 4096u);
    EXPECT_EQ(longText->getUtfString("s").substr(0, 6), "abcabc");

    EXPECT_EQ(mutated("separators")->getUtfString("s"), "abc,|$;#:");
}

TEST(Mutation, DroppedKeysDependOnTheSeedAloneAndTheInputIsLeftAsItWas) {
    auto once = mutated("drop-keys:7");
    auto again = mutated("drop-keys:7");
    EXPECT_TRUE(once->equals(*again));
    // Seed 7 has to drop at least one top-level key of sample(). With other keys in the sample
    // this may need another seed.
    EXPECT_LT(once->size(), sample()->size() + 0u);
    // Another seed drops another choice of keys, somewhere in the tree.
    bool differs = false;
    // One differing seed is enough, since two seeds may pick the same keys in so small a message.
    // The loop also reaches seed 7 itself, which can add nothing.
    for (int seed = 1; seed < 8 && !differs; ++seed)
        differs = !mutated(("drop-keys:" + std::to_string(seed)).c_str())->equals(*once);
    EXPECT_TRUE(differs);

    auto in = sample();
    Mutation m;
    ASSERT_TRUE(Mutation::parse("int-max", &m, nullptr));
    m.apply(*in);
    // apply() has to work on a copy: the input is compared with a newly built sample after the
    // rule ran.
    EXPECT_TRUE(in->equals(*sample()));
}

// int-scatter: each integer on its own, about one in four, to one of seven values at its width;
// the rest as they were, and the same choice for the same seed and message.
TEST(Mutation, ScatterReplacesAboutOneIntegerInFourEachOnItsOwn) {
    // One set for each width, because most of the INT values do not fit a SHORT or a BYTE. 7 is in
    // none of them, so a field that no longer reads 7 was certainly replaced.
    const std::set<int64_t> values = {INT32_MAX, INT32_MIN, 1073741824, 214748365, 46341, -1, 0};
    const std::set<int> shorts = {INT16_MAX, INT16_MIN, 16384, 3277, 182, -1, 0};
    const std::set<int> bytes = {127, 0x80, 64, 13, 12, 0xff, 0};
    // 400 rows of numbers none of the seven is: 7 in an INT, a LONG, a SHORT, a BYTE and a typed array.
    auto rows = sfs::SFSArray::newInstance();
    for (int i = 0; i < 400; ++i) {
        auto r = sfs::SFSObject::newInstance();
        r->putInt("n", 7);
        r->putLong("l", 7);
        r->putShort("h", 7);
        r->putByte("b", 7);
        rows->addSFSObject(r);
    }
    auto in = sfs::SFSObject::newInstance();
    in->putSFSArray("rows", rows);
    in->putIntArray("ints", sfs::IntArray(400, 7));

    Mutation m;
    ASSERT_TRUE(Mutation::parse("int-scatter:3", &m, nullptr));
    // The message name goes into the choice together with the seed; the checks at the end use the
    // same input under another name.
    auto out = m.apply(*in, "cmd");
    std::map<int64_t, int> seen;
    int changed = 0, changedShort = 0, changedByte = 0;
    for (int i = 0; i < 400; ++i) {
        auto r = out->getSFSArray("rows")->getSFSObject(i);
        const int32_t n = r->getInt("n");
        if (n != 7) {
            ++changed;
            ++seen[n];
            EXPECT_TRUE(values.count(n)) << n;
        }
        // A LONG draws from the INT set and must not shrink to an INT when its new value is small.
        ASSERT_EQ(r->getType("l"), SFSDataType::LONG);
        if (r->getLong("l") != 7) EXPECT_TRUE(values.count(r->getLong("l"))) << r->getLong("l");
        if (r->getShort("h") != 7) {
            ++changedShort;
            EXPECT_TRUE(shorts.count(r->getShort("h"))) << r->getShort("h");
        }
        if (r->getByte("b") != 7) {
            ++changedByte;
            EXPECT_TRUE(bytes.count(r->getByte("b"))) << int(r->getByte("b"));
        }
    }
    // One in four of 400 is 100; the seven values all turn up.
    EXPECT_GT(changed, 60);
    // With 400 draws at one in four the standard deviation is about 8.7, so 60 and 140 lie more
    // than four deviations from 100. The seed is fixed, so a run gives the same counts each time.
    EXPECT_LT(changed, 140);
    EXPECT_GT(changedShort, 60);
    EXPECT_GT(changedByte, 60);
    // About 100 changes over seven values make some 14 each, so a missing value points to the
    // choice and not to chance.
    EXPECT_EQ(seen.size(), 7u);
    // Elements of a typed array must be chosen one by one; a choice made once for the whole array
    // would give 0 or 400 here.
    int changedInArray = 0;
    for (int32_t v : out->getIntArray("ints"))
        if (v != 7) {
            ++changedInArray;
            EXPECT_TRUE(values.count(v)) << v;
        }
    EXPECT_GT(changedInArray, 60);
    EXPECT_LT(changedInArray, 140);

    // The same seed and message: the same choice; another seed or another message: another.
    EXPECT_TRUE(m.apply(*in, "cmd")->equals(*out));
    EXPECT_FALSE(m.apply(*in, "other.cmd")->equals(*out));
    Mutation other;
    ASSERT_TRUE(Mutation::parse("int-scatter:4", &other, nullptr));
    EXPECT_FALSE(other.apply(*in, "cmd")->equals(*out));
}

TEST(Mutation, ScatterTakesTheNumbersOfARecordTextEachOnItsOwn) {
    // Forty fields of 5 and a word with a digit: some fields change, others stay 5, male1 stays.
    std::string record = "male1";
    // Even i adds a comma and odd i a dollar sign, giving male1,5$5,5$5 and so on. The first
    // separator must be a comma, as the prefix check and the start index below count on it.
    for (int i = 0; i < 40; ++i) record += (i % 2 ? "$" : ",") + std::string("5");
    auto in = sfs::SFSObject::newInstance();
    in->putUtfString("rec", record);
    in->putUtfString("plain", "abc");
    Mutation m;
    ASSERT_TRUE(Mutation::parse("int-scatter:2", &m, nullptr));
    auto out = m.apply(*in);
    EXPECT_EQ(out->getUtfString("plain"), "abc");
    const std::string got = out->getUtfString("rec");
    ASSERT_EQ(got.rfind("male1,", 0), 0u) << got;
    const std::set<std::string> values = {"2147483647", "-2147483648", "1073741824", "214748365", "46341", "-1", "0"};
    int kept = 0, changed = 0;
    std::string field;
    // Starts just after "male1,", six characters in, and runs one past the end so that the last
    // field is closed and counted too.
    for (size_t i = 6; i <= got.size(); ++i) {
        if (i < got.size() && got[i] != ',' && got[i] != '$') {
            field += got[i];
            continue;
        }
        if (field == "5") ++kept;
        else if (values.count(field)) ++changed;
        else ADD_FAILURE() << "field " << field << " of " << got;
        field.clear();
    }
    EXPECT_EQ(kept + changed, 40);
    EXPECT_GT(changed, 0);
    // About 10 of the 40 should change, so the kept ones must outnumber them.
    EXPECT_GT(kept, changed);
}

// The web service's replies: JSON in, JSON out, any top-level value, strings left as they stand.
TEST(Mutation, JsonRepliesAreRewrittenByTheSameRules) {
    struct Case {
        const char* rule;
        const char* in;
        const char* out;
    };
    // The results are compared as text, so key order and the lack of spaces count too. In the
    // first case the 5 in "x|5" changes while 1.5 and true stay; {now} has to survive for later
    // filling.
    for (const Case& c : {
             Case{"int-max", R"([{"a":1,"s":"x|5","d":1.5,"t":true},2])",
                  R"([{"a":2147483647,"s":"x|2147483647","d":1.5,"t":true},2147483647])"},
             Case{"int-neg1", R"({"big":9000000000,"when":"{now}"})", R"({"big":-1,"when":"{now}"})"},
             Case{"int-text", R"({"n":5})", R"({"n":"5"})"},
             Case{"text-int", R"({"s":"12","t":"x"})", R"({"s":12,"t":0})"},
             Case{"null-objects", R"({"o":{"k":1},"l":[{"a":1}]})", R"({"o":null,"l":[null]})"},
             Case{"array-empty", R"({"rows":[1,2],"n":3})", R"({"rows":[],"n":3})"},
             Case{"separators", R"({"s":"a"})", R"({"s":"a,|$;#:"})"},
             // Not JSON: left as it is.
             Case{"int-max", "no json", "no json"},
         }) {
        Mutation m;
        ASSERT_TRUE(Mutation::parse(c.rule, &m, nullptr));
        EXPECT_EQ(m.applyJson(c.in), c.out) << c.rule << " " << c.in;
    }
}

TEST(Mutation, RuleTextsThatDoNotReadAreRefused) {
    // Covers an empty text, an unknown rule, a count of zero, counts or seeds that are missing,
    // negative or not numbers, and a count that is too large.
    for (const char* bad : {"", "int-huge", "array-repeat:0", "array-repeat:x", "drop-keys:", "drop-keys:-3", "int-scatter:x",
                            "array-repeat:2000000"}) {
        Mutation m;
        std::string error;
        EXPECT_FALSE(Mutation::parse(bad, &m, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        // A refused text must leave the mutation switched off.
        EXPECT_FALSE(m.active());
    }
}

} // namespace
