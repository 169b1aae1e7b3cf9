/*
 * Collects key and value pairs in a sorted map and joins them into one encoded string, escaping
 * values byte by byte.
 */
#include "libhttp/RequestParam.h"

void RequestParam::addParam(const std::string& key, const std::string& value) { params_[key] = value; }

std::string RequestParam::toString(const std::string& separator) const {
    std::string out;
    for (const auto& kv : params_) {
        // The "=" makes out non-empty after the first pair, even one with an empty key and value.
        if (!out.empty()) out += separator;
        out += kv.first;
        out += '=';
        out += URLEncode(kv.second);
    }
    return out;
}

char toHex(unsigned char value) {
    value &= 0x0F;
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

std::string URLEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned bytes keep the shift positive: 0xE4 gives 14 and 4, so "%E4".
    for (unsigned char c : text) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum) {
            out += static_cast<char>(c);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            out += '+';
        } else {
            out += '%';
            out += toHex(c >> 4);
            out += toHex(c & 0x0F);
        }
    }
    return out;
}
