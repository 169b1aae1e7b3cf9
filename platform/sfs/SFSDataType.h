#pragma once
// Wire type codes of the values inside an SFSObject or SFSArray.
#include <cstdint>

namespace sfs {

enum class SFSDataType : uint8_t {
    NULL_VALUE = 0,
    BOOL = 1,
    BYTE = 2,
    SHORT = 3,
    INT = 4,
    LONG = 5,
    FLOAT = 6,
    DOUBLE = 7,
    UTF_STRING = 8,
    BOOL_ARRAY = 9,
    BYTE_ARRAY = 10,
    SHORT_ARRAY = 11,
    INT_ARRAY = 12,
    LONG_ARRAY = 13,
    FLOAT_ARRAY = 14,
    DOUBLE_ARRAY = 15,
    UTF_STRING_ARRAY = 16,
    SFS_ARRAY = 17,
    SFS_OBJECT = 18,
    CLASS = 19,
    TEXT = 20,
};

constexpr uint8_t kMaxTypeCode = 20;

// Upper-case name as in the type table ("INT", "UTF_STRING", "NULL"); "UNKNOWN" outside it.
const char* typeName(SFSDataType t);
// Reverse of typeName; false for an unknown name.
bool typeFromName(const char* name, SFSDataType* out);

inline bool isIntegerType(SFSDataType t) {
    return t == SFSDataType::BYTE || t == SFSDataType::SHORT || t == SFSDataType::INT || t == SFSDataType::LONG;
}

} // namespace sfs
