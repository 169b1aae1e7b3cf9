/*
 * Checks the binary form of SFSObject and SFSArray trees in both directions, against fixed bytes
 * and through round trips. Trees are built with the put and add calls, turned into bytes by
 * toBinary or, with envelope and packet header, by encodeMessage, and read back by
 * newFromBinaryData, decodeObject or PacketReader with decodeMessage. The other half covers
 * refusal: trees over a limit must give an empty result with an error, and cut or malformed bytes
 * must give no object and an error. Insertion order matters throughout, since entries are written
 * in the order they were put.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/sfs/Codec.h"
#include "platform/sfs/Md5.h"
#include "platform/sfs/Packet.h"
#include "tests/sfs/TestUtil.h"

using namespace sfs;

namespace {

// Builds a whole packet for controller c and action a. A failed encode is recorded but does not
// stop the test, so the caller then compares whatever is in out.
std::string frame(int c, int a, const SFSObjectPtr& p) {
    std::string out, err;
    EXPECT_TRUE(encodeMessage(c, a, p, kDefaultCompressionThreshold, 1 << 20, out, &err)) << err;
    return out;
}

// Every type, with the values at the edges of their ranges.
SFSObjectPtr everyType() {
    auto inner = SFSObject::newInstance();
    inner->putUtfString("name", "inner");
    inner->putInt("n", -1);
    auto arr = SFSArray::newInstance();
    // The position of each element matters: the round trip test reads the long at index 5 and the
    // float at index 6. Add new elements at the end.
    arr->addNull();
    arr->addBool(true);
    // Bytes are unsigned here: 255 has to come back as 255, not -1.
    arr->addByte(255);
    arr->addShort(-32768);
    arr->addInt(std::numeric_limits<int32_t>::min());
    arr->addLong(std::numeric_limits<int64_t>::max());
    // -0.0f compares equal to 0.0f, so the round trip test looks at the sign bit as well.
    arr->addFloat(-0.0f);
    arr->addDouble(std::numeric_limits<double>::denorm_min());
    arr->addUtfString("");
    arr->addText("text in an array");
    arr->addSFSObject(inner);
    arr->addSFSArray(SFSArray::newInstance());
    arr->addByteArray({});
    arr->addIntArray({1, 2});

    // A class instance is an ordinary object with the class name under "$C" and the fields under
    // "$F". Only putClass gives it the CLASS type.
    auto cls = SFSObject::newInstance();
    cls->putUtfString("$C", "com.example.Point");
    auto fields = SFSObject::newInstance();
    fields->putInt("x", 3);
    cls->putSFSObject("$F", fields);

    auto o = SFSObject::newInstance();
    o->putNull("null");
    o->putBool("boolF", false);
    o->putBool("boolT", true);
    o->putByte("byte", 200);
    o->putShort("short", std::numeric_limits<int16_t>::min());
    o->putInt("int", std::numeric_limits<int32_t>::max());
    o->putLong("long", std::numeric_limits<int64_t>::min());
    o->putFloat("float", 2.5f);
    // NaN is not equal to itself under ==, so the round trip holds only if equals treats two NaN
    // values as the same.
    o->putFloat("floatNaN", std::numeric_limits<float>::quiet_NaN());
    o->putDouble("double", 1.0 / 3.0);
    o->putDouble("doubleInf", -std::numeric_limits<double>::infinity());
    o->putUtfString("utf", "\xe4\xb8\xad\xe6\x96\x87 text");
    o->putUtfString("utfMax", std::string(codec::kMaxUtfLength, 'u'));
    // 70000 bytes are too many for a UTF_STRING, whose limit the entry above just reaches. TEXT
    // has a four-byte length instead of two.
    o->putText("text", std::string(70000, 't'));
    o->putBoolArray("bools", {true, false, true});
    o->putByteArray("bytes", {0, 1, 0x7f, 0x80, 0xff});
    o->putShortArray("shorts", {-1, 0, 32767});
    o->putIntArray("ints", {std::numeric_limits<int32_t>::min(), 0, 7});
    o->putLongArray("longs", {-1, std::numeric_limits<int64_t>::max()});
    o->putFloatArray("floats", {0.1f, -1e30f});
    o->putDoubleArray("doubles", {0.1, -1e300, 5e-324});
    o->putUtfStringArray("strings", {"", "a", "\xc3\xa9"});
    o->putSFSArray("array", arr);
    o->putSFSObject("object", inner);
    o->putClass("class", cls);
    o->putSFSObject("empty", SFSObject::newInstance());
    return o;
}

} // namespace

TEST(SfsCodec, WorkedExampleEncodesToTheObservedBytes) {
    // The bytes observed from another client, as listed in the protocol notes.
    const std::string handshakeHex =
        "80 00 32 12 00 03 00 01 63 02 00 00 01 61 03 00 00 00 01 70 12 00 02 00 03 61 70 69 08 00 05 31 2e 38 2e "
        "36 00 02 63 6c 08 00 0a 4a 61 76 61 53 63 72 69 70 74";
    const std::string replyHex =
        "80 00 3d 12 00 03 00 01 63 02 00 00 01 61 03 00 00 00 01 70 12 00 03 00 02 74 6b 08 00 10 30 31 32 33 34 "
        "35 36 37 38 39 61 62 63 64 65 66 00 02 63 74 04 00 00 04 00 00 02 6d 73 04 00 07 a1 20";
    const std::string loginHex =
        "80 00 5b 12 00 03 00 01 63 02 00 00 01 61 03 00 01 00 01 70 12 00 03 00 02 7a 6e 08 00 0d 42 61 73 69 63 "
        "45 78 61 6d 70 6c 65 73 00 02 75 6e 08 00 05 61 6c 69 63 65 00 02 70 77 08 00 20 31 31 36 66 65 63 66 38 "
        "34 64 64 38 31 63 37 37 62 39 36 39 64 61 63 31 62 32 32 63 38 65 65 66";

    // The keys must be put in this order, because swapping api and cl would give the same object
    // but other bytes.
    auto hs = SFSObject::newInstance();
    hs->putUtfString("api", "1.8.6");
    hs->putUtfString("cl", "JavaScript");
    // Passing the expected text through fromHex and toHex drops its spaces, so both sides are
    // written alike.
    EXPECT_EQ(toHex(frame(0, 0, hs)), toHex(fromHex(handshakeHex)));

    auto reply = SFSObject::newInstance();
    reply->putUtfString("tk", "0123456789abcdef");
    reply->putInt("ct", 1024);
    reply->putInt("ms", 500000);
    EXPECT_EQ(toHex(frame(0, 0, reply)), toHex(fromHex(replyHex)));

    auto login = SFSObject::newInstance();
    login->putUtfString("zn", "BasicExamples");
    login->putUtfString("un", "alice");
    // The password is sent as the MD5 of the tk value from the reply followed by the plain
    // password, in 32 hex digits. That is the 00 20 length in front of it in the expected bytes.
    login->putUtfString("pw", md5Hex(std::string("0123456789abcdef") + "secret"));
    EXPECT_EQ(login->getUtfString("pw"), "116fecf84dd81c77b969dac1b22c8eef");
    EXPECT_EQ(toHex(frame(0, 1, login)), toHex(fromHex(loginHex)));

    // And the reply decodes back by key.
    std::string bytes = frame(0, 0, reply);
    PacketReader reader(1 << 20);
    Message m;
    // The inner ASSERT_TRUE only leaves the lambda, so the test would go on to the checks below
    // even after a failed decode.
    ASSERT_TRUE(reader.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), [&](std::string& p) {
        ASSERT_TRUE(decodeMessage(p, m, nullptr));
    }));
    EXPECT_EQ(m.params->getUtfString("tk"), "0123456789abcdef");
    EXPECT_EQ(m.params->getInt("ms"), 500000);
}

TEST(SfsCodec, EveryTypeRoundTrips) {
    auto o = everyType();
    std::string err;
    std::string bin = o->toBinary(&err);
    ASSERT_FALSE(bin.empty()) << err;
    auto back = SFSObject::newFromBinaryData(bin.data(), bin.size(), &err);
    ASSERT_TRUE(back) << err;
    EXPECT_TRUE(back->equals(*o)) << back->getDump();
    EXPECT_EQ(back->getKeys(), o->getKeys()); // insertion order survives
    // Encoding the decoded tree again must give the same bytes, which also catches differences
    // that equals might accept.
    EXPECT_EQ(back->toBinary(), bin);
    // Types are compared separately, since the integer getters would hide a value that came back
    // in another width.
    for (const auto& key : o->getKeys()) EXPECT_EQ(back->getType(key), o->getType(key)) << key;
    EXPECT_EQ(back->getType("class"), SFSDataType::CLASS);
    EXPECT_EQ(back->getClass("class")->getSFSObject("$F")->getInt("x"), 3);
    EXPECT_TRUE(std::signbit(back->getSFSArray("array")->getFloat(6)));
    EXPECT_EQ(back->getSFSArray("array")->getLong(5), std::numeric_limits<int64_t>::max());

    // An array can also be encoded on its own, without an object around it.
    auto arr = o->getSFSArray("array");
    std::string abin = arr->toBinary();
    auto aback = SFSArray::newFromBinaryData(abin.data(), abin.size());
    ASSERT_TRUE(aback);
    EXPECT_TRUE(aback->equals(*arr));
}

TEST(SfsCodec, GettersAcceptAnyIntegerWidthAndGiveDefaults) {
    auto o = SFSObject::newInstance();
    o->putByte("b", 250);
    o->putShort("s", -5);
    // 2^32 + 7 does not fit an int: getInt keeps the low 32 bits, which are 7, and reports
    // nothing.
    o->putLong("l", (int64_t(1) << 32) + 7);
    o->putText("t", "long text");
    o->putDouble("d", 2.75);
    // 250 would come out as -6 if the byte were read as signed.
    EXPECT_EQ(o->getInt("b"), 250);
    EXPECT_EQ(o->getInt("s"), -5);
    EXPECT_EQ(o->getInt("l"), 7); // low 32 bits
    EXPECT_EQ(o->getLong("s"), -5);
    EXPECT_EQ(o->getUtfString("t"), "long text");
    // The fraction is cut off, not rounded: 2.75 gives 2, not 3.
    EXPECT_EQ(o->getInt("d"), 2);
    EXPECT_FLOAT_EQ(o->getFloat("s"), -5.0f);
    EXPECT_EQ(o->getInt("missing"), 0);
    // Numbers are not turned into text. A getter of the wrong kind gives its default, just as for
    // a missing key.
    EXPECT_EQ(o->getUtfString("b"), "");
    EXPECT_FALSE(o->getSFSObject("t"));
    EXPECT_FALSE(o->containsKey("missing"));
    // NULL_VALUE alone does not show that a key is missing, since a stored null has that type too.
    // containsKey tells them apart.
    EXPECT_EQ(o->getType("missing"), SFSDataType::NULL_VALUE);
    EXPECT_EQ(o->getData("missing"), nullptr);

    // Replacing keeps the key's place; removing shifts the rest.
    o->putInt("b", 1);
    EXPECT_EQ(o->getKeys(), (std::vector<std::string>{"b", "s", "l", "t", "d"}));
    EXPECT_TRUE(o->removeElement("s"));
    EXPECT_FALSE(o->removeElement("s"));
    EXPECT_EQ(o->getKeys(), (std::vector<std::string>{"b", "l", "t", "d"}));
    // "d" moved from place 4 to place 2 in the removals and must still lead to its own value.
    EXPECT_EQ(o->getType("d"), SFSDataType::DOUBLE);

    auto a = SFSArray::newInstance();
    a->addShort(3);
    EXPECT_EQ(a->getInt(0), 3);
    // An index past the end gives the default, like a missing key, and does not throw.
    EXPECT_EQ(a->getInt(5), 0);
    EXPECT_EQ(a->getType(5), SFSDataType::NULL_VALUE);
    EXPECT_EQ(a->getElementAt(5), nullptr);
}

TEST(SfsCodec, AWrapperWhoseValueDoesNotFitItsTypeIsNull) {
    auto o = SFSObject::newInstance();
    o->putData("f", SFSDataWrapper(SFSDataType::FLOAT, 2.5)); // a double, not a float
    // The std::string is spelled out because a bare literal would be a char pointer, a different
    // type for the wrapper.
    o->putData("s", SFSDataWrapper(SFSDataType::TEXT, std::string("ok")));
    EXPECT_EQ(o->getType("f"), SFSDataType::NULL_VALUE);
    EXPECT_EQ(o->getType("s"), SFSDataType::TEXT);
    EXPECT_NE(o->getDump().find("(null) f"), std::string::npos);
    // The mismatched value is written as a null, so it does not stop the rest of the object from
    // being encoded.
    EXPECT_FALSE(o->toBinary().empty());
}

TEST(SfsCodec, DumpNamesTypesAndKeys) {
    auto o = SFSObject::newInstance();
    o->putInt("i", 7);
    auto inner = SFSObject::newInstance();
    inner->putUtfString("s", "x");
    o->putSFSObject("o", inner);
    o->putByteArray("b", {0xab});
    std::string dump = o->getDump();
    EXPECT_NE(dump.find("(int) i: 7"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(sfs_object) o:"), std::string::npos) << dump;
    // The leading tab is the indent of an entry one level down.
    EXPECT_NE(dump.find("\t(utf_string) s: x"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(byte_array) b: Byte[1] ab"), std::string::npos) << dump;
    // 12 is the object type and 00 03 its entry count: i, o and b.
    EXPECT_NE(o->getHexDump().find("12 00 03"), std::string::npos);
}

TEST(SfsCodec, EncodingRefusesWhatOthersCannotRead) {
    struct Case {
        const char* name;
        std::function<void(SFSObject&)> fill;
    };
    // Each case breaks one limit, mostly by the smallest step: a key of 256 bytes where 255 is the
    // most, or 32768 items where a signed 16-bit count ends at 32767.
    const Case cases[] = {
        {"key over 255 bytes", [](SFSObject& o) { o.putInt(std::string(256, 'k'), 1); }},
        {"empty key", [](SFSObject& o) { o.putInt("", 1); }},
        {"UTF_STRING over 32767 bytes", [](SFSObject& o) { o.putUtfString("s", std::string(32768, 'x')); }},
        {"array of 32768", [](SFSObject& o) {
             auto a = SFSArray::newInstance();
             for (int i = 0; i < 32768; ++i) a->addNull();
             o.putSFSArray("a", a);
         }},
        {"int array of 32768", [](SFSObject& o) { o.putIntArray("a", IntArray(32768)); }},
        {"nesting too deep", [](SFSObject& o) {
             // top keeps the outermost object while cur walks inwards, so the chain is built
             // without recursion.
             auto cur = SFSObject::newInstance();
             auto top = cur;
             for (int i = 0; i < codec::kMaxDepth + 1; ++i) {
                 auto next = SFSObject::newInstance();
                 cur->putSFSObject("o", next);
                 cur = next;
             }
             o.putSFSObject("deep", top);
         }},
    };
    for (const auto& c : cases) {
        auto o = SFSObject::newInstance();
        c.fill(*o);
        std::string err;
        // An empty result can only mean failure: even an object with no entries takes three bytes,
        // 12 00 00.
        EXPECT_TRUE(o->toBinary(&err).empty()) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
    }
    // An object holding itself is refused rather than recursing forever.
    auto self = SFSObject::newInstance();
    self->putSFSObject("me", self);
    std::string err;
    EXPECT_TRUE(self->toBinary(&err).empty());
    self->removeElement("me"); // break the cycle for the leak checker
}

TEST(SfsCodec, EveryTruncationIsAnErrorNotAnOverRead) {
    auto o = everyType();
    // Every prefix is copied and decoded, so the work grows with the square of the size.
    o->removeElement("text"); // keep the loop short
    o->removeElement("utfMax");
    const std::string bin = o->toBinary();
    ASSERT_FALSE(bin.empty());
    // Stops one byte short of the full size, because the complete data is valid.
    for (size_t n = 0; n < bin.size(); ++n) {
        // A heap copy of exactly n bytes, so ASan catches any read past the end.
        std::vector<uint8_t> cut(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(n));
        std::string err;
        EXPECT_FALSE(codec::decodeObject(cut.data(), cut.size(), &err)) << n;
        EXPECT_FALSE(err.empty()) << n;
    }
}

TEST(SfsCodec, MalformedInputIsADecodeError) {
    std::string deep;
    for (int i = 0; i < codec::kMaxDepth + 2; ++i) deep += "110001"; // arrays of one array ...
    deep += "110000";
    std::string okDeep;
    // kMaxDepth - 1 wrappers and the empty array inside them make kMaxDepth arrays. Together with
    // the object put around them below, that is the deepest input still accepted.
    for (int i = 0; i < codec::kMaxDepth - 1; ++i) okDeep += "110001";
    okDeep += "110000";
    struct Case {
        const char* name;
        std::string hex;
        const char* error; // part of the message
    };
    // Most inputs start with 12 0001, an object of one entry, then a key and a broken value. In
    // the BOOL case 0001 62 is the key "b", 01 the type and 02 a value that is neither true nor
    // false. In the last key case 0100 announces 256 bytes, which the 512 hex digits supply, so
    // the length limit is hit and not the end of the data.
    const Case cases[] = {
        {"empty", "", "truncated"},
        {"not an object", "110000", "not an SFSObject"},
        {"unknown type code", "120001000161" "15", "unknown type code 21"},
        {"type code 255", "120001000161" "ff", "unknown type code 255"},
        {"entry count beyond the data", "12ffff", "count beyond"},
        {"key length beyond the data", "120001" "00ff61626364", "truncated key"},
        {"empty key", "120001" "0000" "0000", "key of 0 bytes"},
        {"string length beyond the data", "120001000173" "08ffff6162", "truncated UTF_STRING"},
        {"BOOL other than 0 or 1", "120001000162" "0102", "BOOL value 2"},
        {"negative BYTE_ARRAY length", "120001000162" "0affffffff", "negative length"},
        {"BYTE_ARRAY beyond the data", "120001000162" "0a7fffffff00", "length beyond"},
        {"TEXT beyond the data", "120001000174" "1400001000616263", "length beyond"},
        {"typed array count beyond the data", "120001000169" "0cffff00000001", "count beyond"},
        {"string array item cut", "120001000173" "100002" "000161" "0005", "truncated"},
        {"truncated INT", "120001000169" "04000000", "truncated INT"},
        {"truncated LONG", "12000100016c" "0500000000000000", "truncated LONG"},
        {"nesting too deep", "120001000161" + deep, "nesting deeper"},
        {"trailing bytes", "120000" "00", "trailing"},
        {"key over 255 bytes", "120001" "0100" + std::string(512, '6') + "00", "key of 256 bytes"},
        {"array count beyond", "120001000161" "11ffff", "count beyond"},
    };
    for (const auto& c : cases) {
        std::string bytes = fromHex(c.hex);
        std::vector<uint8_t> buf(bytes.begin(), bytes.end());
        std::string err;
        EXPECT_FALSE(codec::decodeObject(buf.data(), buf.size(), &err)) << c.name;
        // Matching part of the message proves that the input failed for the intended reason and
        // not at some earlier check.
        EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": " << err;
    }
    // The depth limit itself is fine.
    std::string ok = fromHex("120001000161" + okDeep);
    EXPECT_TRUE(codec::decodeObject(reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), nullptr));
}

TEST(SfsCodec, DuplicateKeysOnTheWireKeepTheLastValue) {
    // The count says two, and both entries have the key "a": first the int 01020304, then 7. The
    // second replaces the first, so size is 1 and not the announced 2.
    std::string bytes = fromHex("120002" "000161" "0401020304" "000161" "0400000007");
    auto o = SFSObject::newFromBinaryData(bytes.data(), bytes.size());
    ASSERT_TRUE(o);
    EXPECT_EQ(o->size(), 1u);
    EXPECT_EQ(o->getInt("a"), 7);
}
