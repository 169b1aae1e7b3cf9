#pragma once
// Framing of messages on the TCP stream and the message envelope {c, a, p}.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/sfs/SFSObject.h"

namespace sfs {

namespace header {
constexpr uint8_t BINARY = 0x80;
constexpr uint8_t ENCRYPTED = 0x40;
constexpr uint8_t COMPRESSED = 0x20;
constexpr uint8_t BLUEBOXED = 0x10;
constexpr uint8_t BIG_SIZE = 0x08;
} // namespace header

// Limits before the handshake reply tells the real ones.
constexpr size_t kDefaultCompressionThreshold = 1024;
constexpr size_t kDefaultMaxMessageSize = 10000;

// Frames one payload (an encoded envelope): zlib above the threshold, u32 length above 65535.
// False with *error when the framed payload is larger than maxMessageSize.
bool framePayload(const std::string& payload, size_t compressionThreshold, size_t maxMessageSize, std::string& out,
                  std::string* error);

// zlib (RFC 1950) both ways; inflate also takes a raw deflate stream. Inflate refuses output
// beyond maxOut rather than growing without bound.
bool deflateBytes(const uint8_t* data, size_t len, std::string& out);
bool inflateBytes(const uint8_t* data, size_t len, size_t maxOut, std::string& out, std::string* error);

// Splits a byte stream into payloads whatever the read boundaries are. A declared length over
// maxMessageSize is refused before anything is allocated for it. After the first error every
// further feed fails too: the stream cannot be resynchronised.
class PacketReader {
public:
    explicit PacketReader(size_t maxMessageSize) : max_(maxMessageSize) {}
    void setMaxMessageSize(size_t n) { max_ = n; }
    size_t maxMessageSize() const { return max_; }

    // Calls onPayload with each complete payload, already inflated. Returns false on a framing error.
    bool feed(const uint8_t* data, size_t len, const std::function<void(std::string&)>& onPayload);
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    // True while a packet is partly read.
    bool midPacket() const { return state_ != State::Header; }

private:
    enum class State { Header, Size, Data };
    bool fail(const std::string& why);

    size_t max_;
    State state_ = State::Header;
    uint8_t header_ = 0;
    size_t sizeBytes_ = 0;
    size_t sizeGot_ = 0;
    uint32_t size_ = 0;
    std::string data_;
    std::string error_;
};

struct Message {
    int controller = 0;
    int action = 0;
    boost::shared_ptr<SFSObject> params; // never null after parseMessage
};

namespace controller {
constexpr int SYSTEM = 0;
constexpr int EXTENSION = 1;
} // namespace controller

// Envelope keys in the order other clients write them: c (BYTE), a (SHORT), p (SFS_OBJECT).
boost::shared_ptr<SFSObject> makeEnvelope(int controller, int action, boost::shared_ptr<SFSObject> params);
// Reads by key; any integer width is accepted for c and a. False with *error when c or a is missing.
bool parseEnvelope(const SFSObject& envelope, Message& out, std::string* error);
// Decode and parse one payload.
bool decodeMessage(const std::string& payload, Message& out, std::string* error);
// Encode and frame one message.
bool encodeMessage(int controller, int action, const boost::shared_ptr<SFSObject>& params, size_t compressionThreshold,
                   size_t maxMessageSize, std::string& out, std::string* error);

} // namespace sfs
