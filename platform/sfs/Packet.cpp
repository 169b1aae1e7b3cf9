/*
 * Turns messages into framed bytes for a stream and back. Outgoing data goes from envelope to
 * encoded payload to an optionally compressed frame of header byte, big-endian length and body.
 * Incoming bytes pass through PacketReader, which keeps its position between feeds and hands each
 * finished payload to a callback; decodeMessage can then turn such a payload into a Message. The
 * size limit applies to the body in both directions, and when reading also to the inflated result.
 */
#include "platform/sfs/Packet.h"

#include <zlib.h>

#include <algorithm>

#include "platform/sfs/Codec.h"

namespace sfs {

bool deflateBytes(const uint8_t* data, size_t len, std::string& out) {
    // cap is first the worst-case size, which rules out a short buffer, and after compress2 the
    // real size to which buf is cut. out is assigned on success alone.
    uLongf cap = compressBound(static_cast<uLong>(len));
    std::string buf(cap, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&buf[0]), &cap, data, static_cast<uLong>(len), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return false;
    buf.resize(cap);
    out = std::move(buf);
    return true;
}

bool inflateBytes(const uint8_t* data, size_t len, size_t maxOut, std::string& out, std::string* error) {
    auto setErr = [&](const std::string& e) {
        if (error) *error = e;
        return false;
    };
    // zlib header check: CM=8 and the 16-bit header divisible by 31; anything else is tried as raw deflate.
    bool zlibHeader = len >= 2 && (data[0] & 0x0f) == 8 && ((data[0] << 8) | data[1]) % 31 == 0;
    z_stream zs{};
    if (inflateInit2(&zs, zlibHeader ? 15 : -15) != Z_OK) return setErr("inflate init failed");
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(len);
    out.clear();
    char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Each pass offers a fresh output chunk, so no progress means the input ran out before the
        // stream ended. This is also what stops the loop on truncated data.
        if (rc == Z_BUF_ERROR) {
            inflateEnd(&zs);
            return setErr("truncated compressed message");
        }
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return setErr(std::string("inflate failed: ") + (zs.msg ? zs.msg : "bad data"));
        }
        size_t got = sizeof chunk - zs.avail_out;
        // Tested before appending, so out never grows past maxOut. On failure it may still hold
        // the part inflated so far.
        if (out.size() + got > maxOut) {
            inflateEnd(&zs);
            return setErr("inflated message over " + std::to_string(maxOut) + " bytes");
        }
        out.append(chunk, got);
    }
    inflateEnd(&zs);
    return true;
}

// Appends to out without clearing it, so several frames can be collected in one buffer; a failure
// adds nothing. The limit is checked after compression, so a payload above it can pass if it
// shrinks enough.
bool framePayload(const std::string& payload, size_t compressionThreshold, size_t maxMessageSize, std::string& out,
                  std::string* error) {
    uint8_t h = header::BINARY;
    std::string packed;
    const std::string* body = &payload;
    if (payload.size() > compressionThreshold) {
        if (!deflateBytes(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), packed)) {
            if (error) *error = "compression failed";
            return false;
        }
        // Only worth it when it shrinks; the flag tells the receiver either way.
        if (packed.size() < payload.size()) {
            h |= header::COMPRESSED;
            body = &packed;
        }
    }
    if (body->size() > maxMessageSize) {
        if (error)
            *error = "message of " + std::to_string(body->size()) + " bytes is over the limit of " +
                     std::to_string(maxMessageSize);
        return false;
    }
    const size_t n = body->size();
    // An uncompressed body of 300 bytes starts 80 01 2C; one of 70000 needs the long form, 88 00
    // 01 11 70.
    if (n > 0xffff) {
        h |= header::BIG_SIZE;
        out.push_back(static_cast<char>(h));
        out.push_back(static_cast<char>(n >> 24));
        out.push_back(static_cast<char>(n >> 16));
    } else {
        out.push_back(static_cast<char>(h));
    }
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n));
    out.append(*body);
    return true;
}

// Keeps the first error, whose non-empty text is what failed() tests, so why must not be empty.
// Returns false so that callers can return its result directly.
bool PacketReader::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    data_.clear();
    data_.shrink_to_fit();
    return false;
}

// Every state copes with input ending at any byte: the fields hold the progress and the next call
// continues there. One call may deliver several payloads, or none.
bool PacketReader::feed(const uint8_t* p, size_t len, const std::function<void(std::string&)>& onPayload) {
    if (failed()) return false;
    size_t i = 0;
    while (i < len) {
        switch (state_) {
        case State::Header: {
            header_ = p[i++];
            if (!(header_ & header::BINARY)) return fail("header byte without the binary bit");
            if (header_ & header::ENCRYPTED) return fail("encrypted message, no key set");
            if (header_ & header::BLUEBOXED) return fail("blue-boxed message on a socket");
            if (header_ & 0x07) return fail("unknown header bits");
            sizeBytes_ = (header_ & header::BIG_SIZE) ? 4 : 2;
            sizeGot_ = 0;
            size_ = 0;
            state_ = State::Size;
            break;
        }
        case State::Size: {
            while (i < len && sizeGot_ < sizeBytes_) {
                // Big-endian accumulation: bytes 01 2C give 1, then 1 * 256 + 44 = 300.
                size_ = (size_ << 8) | p[i++];
                ++sizeGot_;
            }
            if (sizeGot_ < sizeBytes_) break;
            if (size_ > max_)
                return fail("message of " + std::to_string(size_) + " bytes is over the limit of " +
                            std::to_string(max_));
            // With length 0 the Data state would have no byte to wait for, and the loop would end
            // before handling it if the input stopped here.
            if (size_ == 0) return fail("empty message");
            data_.clear();
            data_.reserve(size_);
            state_ = State::Data;
            break;
        }
        case State::Data: {
            // Takes no more than this packet still needs; what remains in the input is the next
            // packet's header.
            size_t take = std::min<size_t>(len - i, size_ - data_.size());
            data_.append(reinterpret_cast<const char*>(p + i), take);
            i += take;
            if (data_.size() < size_) break;
            // Set before the callback, so midPacket() is false inside it. The callback may call
            // setMaxMessageSize, which then governs the next packet even within this feed, but it
            // must not destroy the reader, whose members are used afterwards.
            state_ = State::Header;
            if (header_ & header::COMPRESSED) {
                std::string plain, err;
                if (!inflateBytes(reinterpret_cast<const uint8_t*>(data_.data()), data_.size(), max_, plain, &err))
                    return fail(err);
                onPayload(plain);
            } else {
                std::string payload;
                // Hands the buffer over without copying, and the callback is free to modify it.
                payload.swap(data_);
                onPayload(payload);
            }
            data_.clear();
            break;
        }
        }
    }
    return true;
}

boost::shared_ptr<SFSObject> makeEnvelope(int c, int a, boost::shared_ptr<SFSObject> params) {
    auto env = SFSObject::newInstance();
    env->putByte("c", static_cast<uint8_t>(c));
    env->putShort("a", static_cast<int16_t>(a));
    // The p key is written even without parameters, as an empty object.
    env->putSFSObject("p", params ? std::move(params) : SFSObject::newInstance());
    return env;
}

bool parseEnvelope(const SFSObject& env, Message& out, std::string* error) {
    int64_t c, a;
    const auto* cw = env.getData("c");
    const auto* aw = env.getData("a");
    // Both numbers are checked before out is touched, so a failed parse leaves the caller's
    // Message as it was.
    if (!cw || !cw->integerValue(&c) || !aw || !aw->integerValue(&a)) {
        if (error) *error = "message without controller or action";
        return false;
    }
    out.controller = static_cast<int>(c);
    out.action = static_cast<int>(a);
    out.params = env.getSFSObject("p");
    if (!out.params) out.params = SFSObject::newInstance();
    return true;
}

bool decodeMessage(const std::string& payload, Message& out, std::string* error) {
    auto env = codec::decodeObject(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), error);
    // The envelope is parsed only if decoding produced an object.
    return env && parseEnvelope(*env, out, error);
}

bool encodeMessage(int c, int a, const boost::shared_ptr<SFSObject>& params, size_t compressionThreshold,
                   size_t maxMessageSize, std::string& out, std::string* error) {
    std::string payload;
    // Encoding goes to a local string, so a failure here adds nothing to out.
    if (!codec::encodeObject(*makeEnvelope(c, a, params), payload, error)) return false;
    return framePayload(payload, compressionThreshold, maxMessageSize, out, error);
}

} // namespace sfs
