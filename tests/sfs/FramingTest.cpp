/*
 * Checks how messages are cut into packets and put together again from a byte stream.
 * encodeMessage writes a flag byte, a length of two or four bytes and the payload, compressed when
 * it is over a threshold; PacketReader takes pieces of any size and hands each finished payload to
 * a callback, where decodeMessage reads it. The reader keeps state between feed calls, including a
 * failure, so each independent stream here gets a reader of its own.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/sfs/Packet.h"
#include "tests/sfs/TestUtil.h"

using namespace sfs;

namespace {

// n marks the packet so that a test can tell which one came out, while textBytes steers its size
// over or under the thresholds.
SFSObjectPtr params(size_t textBytes, int n) {
    auto p = SFSObject::newInstance();
    p->putInt("n", n);
    // Varied text so that compression does not make everything tiny.
    std::string t;
    // i * 7 alone would repeat every 26 characters. Adding i / 13 shifts the pattern as it goes: i
    // = 1 gives 7, an 'h', and i = 13 gives 92 % 26 = 14, an 'o'.
    for (size_t i = 0; i < textBytes; ++i) t.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
    p->putText("t", t);
    return p;
}

// Passing SIZE_MAX as ct turns compression off, since no payload is larger than that.
std::string framed(const SFSObjectPtr& p, size_t ct = kDefaultCompressionThreshold) {
    std::string out, err;
    EXPECT_TRUE(encodeMessage(1, 13, p, ct, 1 << 24, out, &err)) << err;
    return out;
}

// ok turns false at the first failed feed and stays false. msgs holds what was delivered up to
// then.
struct Collected {
    std::vector<Message> msgs;
    bool ok = true;
};

// cuts are offsets from the start of the stream, in rising order and within its size. A smaller
// one after a larger would make cut - from wrap around to a huge length. The rest after the last
// cut is fed at the end.
Collected feedChunks(PacketReader& r, const std::string& stream, const std::vector<size_t>& cuts) {
    Collected c;
    size_t from = 0;
    auto deliver = [&](std::string& payload) {
        Message m;
        std::string err;
        EXPECT_TRUE(decodeMessage(payload, m, &err)) << err;
        c.msgs.push_back(m);
    };
    for (size_t cut : cuts) {
        // The && skips feed once a piece has failed, so the reader's error text is still that of
        // the first failure.
        c.ok = c.ok && r.feed(reinterpret_cast<const uint8_t*>(stream.data()) + from, cut - from, deliver);
        from = cut;
    }
    c.ok = c.ok && r.feed(reinterpret_cast<const uint8_t*>(stream.data()) + from, stream.size() - from, deliver);
    return c;
}

} // namespace

TEST(SfsFraming, HeaderBitsFollowSizeAndCompression) {
    std::string small = framed(params(10, 1));
    EXPECT_EQ(static_cast<uint8_t>(small[0]), header::BINARY);

    // Over the threshold: zlib stream, still a 2-byte length.
    std::string packed = framed(params(5000, 2));
    EXPECT_EQ(static_cast<uint8_t>(packed[0]), header::BINARY | header::COMPRESSED);
    // Index 3 is the first byte after the flag and the two-byte length, and 0x78 is how a zlib
    // stream with the usual 32 KB window starts.
    EXPECT_EQ(static_cast<uint8_t>(packed[3]), 0x78);

    // Over 65535 bytes after compression: u32 length.
    std::string big = framed(params(200000, 3), SIZE_MAX);
    EXPECT_EQ(static_cast<uint8_t>(big[0]), header::BINARY | header::BIG_SIZE);
    uint32_t len = (uint32_t(uint8_t(big[1])) << 24) | (uint32_t(uint8_t(big[2])) << 16) |
                   (uint32_t(uint8_t(big[3])) << 8) | uint8_t(big[4]);
    // The length counts the payload only, without the flag byte and the four length bytes.
    EXPECT_EQ(len, big.size() - 5);

    std::string bigPacked = framed(params(400000, 4));
    // Only the compressed bit is checked, because the size flag depends on how small zlib gets the
    // text.
    EXPECT_EQ(static_cast<uint8_t>(bigPacked[0]) & header::COMPRESSED, header::COMPRESSED);

    std::string err, out;
    // Compression is off here, so the 20000 bytes cannot shrink below the limit of 10000.
    EXPECT_FALSE(encodeMessage(1, 13, params(20000, 5), SIZE_MAX, 10000, out, &err));
    EXPECT_NE(err.find("over the limit"), std::string::npos);
}

TEST(SfsFraming, StreamSplitAnywhereOrJoinedDecodesTheSame) {
    // Small, compressed and big-size packets back to back in one stream.
    std::string stream = framed(params(3, 1)) + framed(params(3000, 2)) + framed(params(70000, 3), SIZE_MAX) +
                         framed(params(0, 4));
    PacketReader whole(1 << 24);
    auto all = feedChunks(whole, stream, {});
    ASSERT_TRUE(all.ok) << whole.error();
    ASSERT_EQ(all.msgs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all.msgs[i].params->getInt("n"), i + 1);

    // One cut at every byte of the first two packets (covers header, both size bytes and data).
    const size_t firstTwo = framed(params(3, 1)).size() + framed(params(3000, 2)).size() + 6;
    // The 6 extra bytes carry the cuts into the third packet, up to just after its flag and
    // four-byte length, so a split big-size header is covered as well.
    for (size_t cut = 1; cut < firstTwo; ++cut) {
        PacketReader r(1 << 24);
        auto got = feedChunks(r, stream, {cut});
        ASSERT_TRUE(got.ok) << cut;
        ASSERT_EQ(got.msgs.size(), 4u) << cut;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(got.msgs[i].params->equals(*all.msgs[i].params)) << cut;
    }

    // Byte by byte.
    std::vector<size_t> cuts;
    for (size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
    PacketReader bytewise(1 << 24);
    auto got = feedChunks(bytewise, stream, cuts);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.msgs.size(), 4u);
    EXPECT_TRUE(got.msgs[2].params->equals(*all.msgs[2].params));
    // After the last byte the reader must not be waiting for more.
    EXPECT_FALSE(bytewise.midPacket());
}

TEST(SfsFraming, RawDeflateIsAcceptedToo) {
    std::string payload = makeEnvelope(1, 13, params(2000, 9))->toBinary();
    z_stream zs{};
    // The negative window size makes zlib write bare deflate data, without its two-byte header and
    // closing checksum, so the reader cannot count on seeing 0x78.
    ASSERT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the worst case, which lets a single deflate call with Z_FINISH
    // complete the stream.
    std::string raw(deflateBound(&zs, payload.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(&payload[0]);
    zs.avail_in = static_cast<uInt>(payload.size());
    zs.next_out = reinterpret_cast<Bytef*>(&raw[0]);
    zs.avail_out = static_cast<uInt>(raw.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    raw.resize(zs.total_out);
    deflateEnd(&zs);
    std::string pkt;
    // The header is written by hand with a two-byte length, which is enough for a payload of about
    // 2000 characters.
    pkt.push_back(static_cast<char>(header::BINARY | header::COMPRESSED));
    pkt.push_back(static_cast<char>(raw.size() >> 8));
    pkt.push_back(static_cast<char>(raw.size()));
    pkt += raw;
    PacketReader r(1 << 20);
    auto got = feedChunks(r, pkt, {});
    ASSERT_TRUE(got.ok) << r.error();
    ASSERT_EQ(got.msgs.size(), 1u);
    EXPECT_EQ(got.msgs[0].params->getInt("n"), 9);
}

TEST(SfsFraming, MalformedFramesFailAndStayFailed) {
    std::string bomb;
    {
        // 1 MB of zeros squeezes into a small packet but inflates past the limit.
        std::string zeros(1 << 20, '\0'), packed;
        ASSERT_TRUE(deflateBytes(reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size(), packed));
        bomb.push_back(static_cast<char>(header::BINARY | header::COMPRESSED));
        bomb.push_back(static_cast<char>(packed.size() >> 8));
        bomb.push_back(static_cast<char>(packed.size()));
        bomb += packed;
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The bytes are flag, length, data. In 88000186a1 the flag 88 announces a four-byte length,
    // and 000186a1 is 100001, one more than the reader below allows.
    const Case cases[] = {
        {"no binary bit", fromHex("000003120000"), "binary bit"},
        {"encrypted", fromHex("c00003120000"), "encrypted"},
        {"blue-boxed", fromHex("900003120000"), "blue-boxed"},
        {"unknown low bits", fromHex("840003120000"), "unknown header bits"},
        // A 2 GB length is refused as soon as the length is read: nothing is allocated for it.
        {"2 GB length", fromHex("887fffffff"), "over the limit"},
        {"4 GB length", fromHex("88ffffffff"), "over the limit"},
        {"length over the limit", fromHex("88000186a1"), "over the limit"},
        {"zero length", fromHex("800000"), "empty"},
        {"garbage compressed", fromHex("a00004deadbeef"), "inflate"},
        {"cut compressed stream", fromHex("a00003789c63"), "truncated"},
        {"zip bomb", bomb, "inflated message over"},
    };
    for (const auto& c : cases) {
        PacketReader r(100000);
        int delivered = 0;
        bool ok = r.feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                         [&](std::string&) { ++delivered; });
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(delivered, 0) << c.name;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
        // No resynchronisation after an error.
        std::string good = framed(params(1, 1));
        // Even a valid packet is refused now: once a length cannot be trusted, nothing shows where
        // the next packet begins.
        EXPECT_FALSE(r.feed(reinterpret_cast<const uint8_t*>(good.data()), good.size(), [&](std::string&) {
            ++delivered;
        })) << c.name;
        EXPECT_EQ(delivered, 0) << c.name;
    }
}

TEST(SfsFraming, EnvelopeReadsByKeyWithAnyIntegerWidth) {
    auto env = SFSObject::newInstance();
    auto p = SFSObject::newInstance();
    p->putInt("x", 1);
    env->putSFSObject("p", p);
    // encodeMessage writes "a" as a short and "c" as a byte. Here they are an int and a short, and
    // "p" comes first, so reading by position or exact type would fail.
    env->putInt("a", 1004); // another width and order than ours
    env->putShort("c", 0);
    Message m;
    ASSERT_TRUE(parseEnvelope(*env, m, nullptr));
    EXPECT_EQ(m.controller, 0);
    EXPECT_EQ(m.action, 1004);
    EXPECT_EQ(m.params->getInt("x"), 1);

    auto noAction = SFSObject::newInstance();
    noAction->putByte("c", 0);
    std::string err;
    EXPECT_FALSE(parseEnvelope(*noAction, m, &err));
    EXPECT_FALSE(err.empty());

    // Missing params read as an empty object.
    auto bare = makeEnvelope(0, 29, nullptr);
    // Removing "p" makes sure the key is absent, whatever makeEnvelope puts there for a null.
    bare->removeElement("p");
    ASSERT_TRUE(parseEnvelope(*bare, m, nullptr));
    ASSERT_TRUE(m.params);
    // m still held the params with x from the first parse, so a size of 0 also shows that they
    // were replaced.
    EXPECT_EQ(m.params->size(), 0u);
}
