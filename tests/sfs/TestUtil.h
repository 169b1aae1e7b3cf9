/*
 * Shorthands for tests that write binary data as hex text, in both directions.
 */
#pragma once
#include <string>

#include "tools/sfsjson/SfsJson.h"

inline std::string fromHex(const std::string& hex) {
    std::string out;
    sfs::json::hexToBytes(hex, out);
    return out;
}

inline std::string toHex(const std::string& bytes) { return sfs::json::bytesToHex(bytes); }
