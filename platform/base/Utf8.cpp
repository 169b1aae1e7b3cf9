/*
 * Decodes one UTF-8 sequence, taking its length from the lead byte's high bits.
 */
#include "platform/base/Utf8.h"

namespace eng {

char32_t decodeUtf8At(const std::string& s, size_t i, size_t end, size_t* len) {
    *len = 1;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // 0xC3 >> 5 is 6, so two bytes: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > end) return 0xFFFD;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp > 0x10FFFF) return 0xFFFD;
    *len = n;
    return cp;
}

} // namespace eng
