/*
 * Checks the conversions between typed SFS objects, their binary form and a JSON text in which
 * each value sits in a small object naming its type, such as {"INT":7}. One test takes an object
 * to JSON and back, one takes binary packets to JSON and back, and the last gives the parser text
 * it must reject. The tests share no state. A failed conversion is expected to come back as a
 * false or null result with a message in err.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sfs/Packet.h"
#include "tools/sfsjson/SfsJson.h"

using namespace sfs;

TEST(SfsJson, KeepsEveryTypeBothWays) {
    auto inner = SFSObject::newInstance();
    inner->putShort("s", -3);
    auto arr = SFSArray::newInstance();
    arr->addNull();
    arr->addByte(255);
    arr->addSFSObject(inner);
    arr->addText("t");
    auto o = SFSObject::newInstance();
    o->putInt("i", 7);
    o->putNull("n");
    o->putBool("b", true);
    o->putByte("y", 200);
    o->putShort("s", -32768);
    o->putLong("small", -42);
    o->putLong("huge", std::numeric_limits<int64_t>::max());
    o->putFloat("f", 0.1f);
    o->putDouble("d", 1.0 / 3.0);
    // JSON numbers have no NaN or infinity, so these two values need a special form in the text to
    // survive the trip.
    o->putDouble("nan", std::numeric_limits<double>::quiet_NaN());
    o->putDouble("inf", -std::numeric_limits<double>::infinity());
    o->putUtfString("u", "\xe4\xb8\xad \"quoted\"");
    o->putText("t", "long");
    o->putBoolArray("ba", {true, false});
    o->putByteArray("by", {0x00, 0xab, 0xff});
    o->putShortArray("sa", {1, -1});
    o->putIntArray("ia", {std::numeric_limits<int32_t>::min()});
    o->putLongArray("la", {std::numeric_limits<int64_t>::min(), 5});
    o->putFloatArray("fa", {1.5f, -0.25f});
    o->putDoubleArray("da", {0.1, 1e300});
    o->putUtfStringArray("ua", {"a", ""});
    o->putSFSArray("arr", arr);
    o->putSFSObject("obj", inner);
    o->putClass("cls", inner);

    const std::string text = json::objectToJson(*o);
    std::string err;
    auto back = json::objectFromJson(text, &err);
    ASSERT_TRUE(back) << err << "\n" << text;
    // With the "nan" key present this holds only if equals takes NaN as matching NaN, which a
    // plain == would not.
    EXPECT_TRUE(back->equals(*o)) << back->getDump();
    EXPECT_EQ(back->getKeys(), o->getKeys());
    EXPECT_EQ(back->toBinary(), o->toBinary());

    EXPECT_EQ(json::objectToJson(*json::objectFromJson(R"({"i": {"INT": 7}})", nullptr), false),
              R"({"i":{"INT":7}})");
}

TEST(SfsJson, BinaryInAllItsFormsToJsonAndBack) {
    auto p = SFSObject::newInstance();
    p->putUtfString("c", "join_zone");
    std::string a, b, err;
    ASSERT_TRUE(encodeMessage(1, 13, p, 1024, 1 << 20, a, &err));
    auto big = SFSObject::newInstance();
    big->putText("x", std::string(5000, 'x')); // compressed
    ASSERT_TRUE(encodeMessage(1, 13, big, 1024, 1 << 20, b, &err));

    std::string out;
    // Two packets back to back must be told apart by their own framing. The final false gives text
    // without white space, which the exact comparisons below rely on.
    ASSERT_TRUE(json::binaryToJson(a + b, out, &err, false)) << err;
    // A find result of 0 means the output starts with this text; its trailing comma shows that a
    // second element follows.
    EXPECT_EQ(out.find(R"([{"c":{"BYTE":1},"a":{"SHORT":13},"p":{"SFS_OBJECT":{"c":{"UTF_STRING":"join_zone"}}}},)"), 0u) << out.substr(0, 100);
    EXPECT_NE(out.find(std::string(5000, 'x')), std::string::npos);

    // JSON object -> one framed packet -> the same JSON in a list.
    std::string one;
    const std::string env = R"({"c":{"BYTE":0},"a":{"SHORT":29},"p":{"SFS_OBJECT":{}}})";
    ASSERT_TRUE(json::jsonToBinary(env, true, one, &err)) << err;
    ASSERT_TRUE(json::binaryToJson(one, out, &err, false));
    EXPECT_EQ(out, "[" + env + "]");

    // Raw object and raw array.
    ASSERT_TRUE(json::jsonToBinary(env, false, one, &err));
    EXPECT_EQ(static_cast<uint8_t>(one[0]), 0x12);
    ASSERT_TRUE(json::binaryToJson(one, out, &err, false));
    EXPECT_EQ(out, env);
    ASSERT_TRUE(json::jsonToBinary(R"([{"INT":1},{"NULL":null}])", false, one, &err)) << err;
    ASSERT_TRUE(json::binaryToJson(one, out, &err, false));
    EXPECT_EQ(out, R"([{"INT":1},{"NULL":null}])");

    // A capture cut in the middle of a packet says so.
    EXPECT_FALSE(json::binaryToJson(a.substr(0, a.size() - 1), out, &err));
    EXPECT_NE(err.find("cut short"), std::string::npos);
}

TEST(SfsJson, RefusesUntypedOrOutOfRangeJson) {
    // The numeric limits are missed by one: 2147483648 is the largest INT plus one, and 256 is one
    // above the 255 that the first test keeps.
    const char* bad[] = {
        R"({"i": 7})",
        R"({"i": {"INTEGER": 7}})",
        R"({"i": {"INT": 1.5}})",
        R"({"i": {"INT": 2147483648}})",
        R"({"i": {"BYTE": 256}})",
        R"({"i": {"BYTE_ARRAY": "abc"}})",
        R"({"i": {"INT": 1, "BOOL": true}})",
        R"({"i": {"SFS_ARRAY": [7]}})",
        R"({"i": {"UTF_STRING": 3}})",
        R"(not json)",
    };
    for (const char* text : bad) {
        std::string err;
        EXPECT_FALSE(json::objectFromJson(text, &err)) << text;
        EXPECT_FALSE(err.empty()) << text;
    }
}
