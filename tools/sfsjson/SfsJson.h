#pragma once
// Readable JSON form of SFSObject / SFSArray that keeps every value's type:
// an object is {"key": {"INT": 7}, ...}, an array is [{"UTF_STRING": "a"}, ...].
// LONG beyond 2^53 and non-finite floats are written as strings; BYTE_ARRAY as hex text.
#include <string>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

namespace sfs {
namespace json {

std::string objectToJson(const SFSObject& o, bool pretty = true);
std::string arrayToJson(const SFSArray& a, bool pretty = true);
// nullptr with *error when the text is not valid typed JSON.
SFSObjectPtr objectFromJson(const std::string& text, std::string* error);
SFSArrayPtr arrayFromJson(const std::string& text, std::string* error);

// Binary input as the tool takes it: a raw object (0x12...), a raw array (0x11...) or one or
// more framed packets (header 0x80...), which give a JSON array of their envelopes.
bool binaryToJson(const std::string& bytes, std::string& out, std::string* error, bool pretty = true);
// A JSON object gives a raw object (or a framed packet when asked), a JSON array a raw array.
bool jsonToBinary(const std::string& text, bool framed, std::string& out, std::string* error);

// "80 00 32 12" or "8000321200" (whitespace ignored) to bytes; false on odd or bad digits.
bool hexToBytes(const std::string& hex, std::string& out);
std::string bytesToHex(const std::string& bytes);

} // namespace json
} // namespace sfs
