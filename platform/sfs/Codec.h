#pragma once
// Binary form of SFSObject / SFSArray: big-endian, one type byte before each value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

namespace sfs {
namespace codec {

constexpr size_t kMaxKeyLength = 255;
// Counts and string lengths are u16 on the wire, but other clients and the server read
// them as signed: never write more than that.
constexpr size_t kMaxCount = 32767;
constexpr size_t kMaxUtfLength = 32767;
// Containers nested deeper than this are refused both ways (also stops self-referencing objects).
constexpr int kMaxDepth = 64;

// Appends the encoding to out. On failure returns false, sets *error, and out holds a partial write.
bool encodeObject(const SFSObject& obj, std::string& out, std::string* error);
bool encodeArray(const SFSArray& arr, std::string& out, std::string* error);

// The whole buffer must be exactly one object / array. nullptr and *error on malformed input.
boost::shared_ptr<SFSObject> decodeObject(const uint8_t* data, size_t len, std::string* error);
boost::shared_ptr<SFSArray> decodeArray(const uint8_t* data, size_t len, std::string* error);

} // namespace codec
} // namespace sfs
