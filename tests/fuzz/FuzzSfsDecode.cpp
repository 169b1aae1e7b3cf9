// libFuzzer target: the packet decoder must survive any byte stream, and whatever it accepts
// must encode back to something that decodes to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sfs/Codec.h"
#include "platform/sfs/Packet.h"

namespace {

void roundTrip(const sfs::SFSObject& o) {
    std::string bin;
    if (!sfs::codec::encodeObject(o, bin, nullptr)) return; // e.g. a decoded string over the encode limit
    auto again = sfs::codec::decodeObject(reinterpret_cast<const uint8_t*>(bin.data()), bin.size(), nullptr);
    if (!again || !again->equals(o)) std::abort();
    (void)o.getDump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a stream of packets, the way the socket delivers it (in two reads, to cross a boundary).
    sfs::PacketReader reader(1 << 20);
    size_t half = size / 2;
    auto onPayload = [](std::string& payload) {
        sfs::Message m;
        if (sfs::decodeMessage(payload, m, nullptr)) roundTrip(*m.params);
    };
    if (reader.feed(data, half, onPayload)) reader.feed(data + half, size - half, onPayload);

    // As a bare object and a bare array.
    if (auto o = sfs::codec::decodeObject(data, size, nullptr)) roundTrip(*o);
    if (auto a = sfs::codec::decodeArray(data, size, nullptr)) {
        auto holder = sfs::SFSObject::newInstance();
        holder->putSFSArray("a", a);
        roundTrip(*holder);
    }
    return 0;
}
