// Encode / decode throughput of a player-state-sized object, next to memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/sfs/Codec.h"
#include "platform/sfs/Packet.h"

using namespace sfs;

namespace {

// Shaped like a full player-state push: profile fields, a few hundred heroes and cities as
// nested objects, record-string texts and id lists; a few hundred KB encoded.
SFSObjectPtr playerState() {
    // The outer params object is made last, but everything hangs off info: profile fields first,
    // then heroes, the two record strings and the bag. The values are computed from loop counters,
    // so each run encodes the same bytes.
    auto info = SFSObject::newInstance();
    info->putInt("user_id", 1234567);
    info->putUtfString("name", "\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8\xb0");
    info->putInt("country_id", 3);
    // 9876543210 does not fit in 32 bits, hence putLong where the other whole numbers use putInt.
    info->putLong("gold", 9876543210LL);
    info->putDouble("exp_rate", 1.25);
    auto heroes = SFSArray::newInstance();
    for (int h = 0; h < 400; ++h) {
        auto hero = SFSObject::newInstance();
        hero->putInt("id", 100000 + h);
        hero->putInt("template_id", h % 57);
        hero->putUtfString("name", "Hero number " + std::to_string(h));
        hero->putUtfString("head", "head_" + std::to_string(h % 40) + ".png");
        // The value mixes hero index and key length: hero 2 gets 2 * 31 + 3 = 65 for "exp". Keys
        // of equal length share a value within one hero.
        for (const char* k : {"status", "city_id", "stamina", "exp", "leadership", "kungfu", "tough", "intell",
                              "soldier_type", "troops", "food", "weapon", "armour", "book", "horse"})
            hero->putInt(k, h * 31 + static_cast<int>(std::strlen(k)));
        hero->putBool("bound", h % 3 == 0);
        hero->putIntArray("skills", {h, h + 1, h + 2, h + 3});
        auto props = SFSArray::newInstance();
        for (int p = 0; p < 5; ++p) props->addUtfString(std::to_string(p) + "$" + std::to_string(h) + "$1$0$1700000000");
        hero->putSFSArray("timed_props", props);
        heroes->addSFSObject(hero);
    }
    info->putSFSArray("heroes", heroes);
    std::string cities;
    // Record 5 reads "5,1,0,35!". All 600 records come to roughly 7,500 bytes, so the 32000 cut
    // below leaves them whole.
    for (int c = 0; c < 600; ++c) cities += std::to_string(c) + "," + std::to_string(c % 4) + ",0," + std::to_string(c * 7) + "!";
    info->putUtfString("city_status", cities.substr(0, 32000));
    std::string manors;
    for (int m = 0; m < 900; ++m)
        manors += std::to_string(m) + "," + std::to_string(m % 300) + ",Manor " + std::to_string(m) + ",12,0,3,1$2$3$4$5,800,2!";
    // The 900 manor records make about 36,000 bytes, more than the cap put on city_status, and go
    // in through putText instead of putUtfString.
    info->putText("manors", manors);
    auto bag = SFSObject::newInstance();
    for (int i = 0; i < 300; ++i) {
        auto item = SFSObject::newInstance();
        item->putInt("prop_id", i);
        item->putInt("count", i * 3);
        item->putUtfString("desc", "An item description that is a little longer than a name " + std::to_string(i));
        bag->putSFSObject("p" + std::to_string(i), item);
    }
    info->putSFSObject("bag", bag);
    auto params = SFSObject::newInstance();
    params->putUtfString("cmd", "game_user.info");
    params->putSFSObject("info", info);
    return params;
}

// Built on the first call and kept for the process, so the benchmarks share one object and must
// leave it unchanged.
const SFSObjectPtr& state() {
    static SFSObjectPtr s = playerState();
    return s;
}

const std::string& encoded() {
    static std::string e = state()->toBinary();
    return e;
}

void BM_Encode(benchmark::State& st) {
    for (auto _ : st) {
        // A fresh string each pass means the buffer's allocation and growth count towards the
        // encoding time.
        std::string out;
        codec::encodeObject(*state(), out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * encoded().size()));
    st.counters["bytes"] = static_cast<double>(encoded().size());
}

void BM_Decode(benchmark::State& st) {
    // Fetched before the loop so that building and encoding the sample on first use stays out of
    // the decode time.
    const std::string& bin = encoded();
    for (auto _ : st) {
        // The decoded tree is released at the end of each pass, so the time covers its destruction
        // as well as its construction.
        auto o = codec::decodeObject(reinterpret_cast<const uint8_t*>(bin.data()), bin.size(), nullptr);
        benchmark::DoNotOptimize(o.get());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bin.size()));
}

// The whole receive path of a push: framing, inflate, decode.
void BM_DecodeCompressedPacket(benchmark::State& st) {
    std::string pkt;
    encodeMessage(1, 13, state(), 1024, SIZE_MAX, pkt, nullptr);
    for (auto _ : st) {
        // A new reader per pass starts with no bytes left from the previous packet; its cost is
        // part of the measurement.
        PacketReader r(16u << 20);
        r.feed(reinterpret_cast<const uint8_t*>(pkt.data()), pkt.size(), [](std::string& payload) {
            Message m;
            decodeMessage(payload, m, nullptr);
            benchmark::DoNotOptimize(m.params.get());
        });
    }
    // The rate counts the bytes of encoded(), not those of the packet, which keeps it comparable
    // with BM_Decode; wire_bytes reports the packet's own size.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * encoded().size()));
    st.counters["wire_bytes"] = static_cast<double>(pkt.size());
}

void BM_Memcpy(benchmark::State& st) {
    const std::string& bin = encoded();
    // Allocated once at full size, so the loop times only the copy that the codec figures are held
    // against.
    std::string dst(bin.size(), '\0');
    for (auto _ : st) {
        std::memcpy(&dst[0], bin.data(), bin.size());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * bin.size()));
}

} // namespace

BENCHMARK(BM_Encode);
BENCHMARK(BM_Decode);
BENCHMARK(BM_DecodeCompressedPacket);
BENCHMARK(BM_Memcpy);
