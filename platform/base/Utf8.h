#pragma once
#include <cstddef>
#include <string>

namespace eng {

// The code point that starts at s[i], read no further than end, and its length in bytes in *len: a
// stray byte, a bad or cut sequence and a value past U+10FFFF give U+FFFD with a length of 1.
char32_t decodeUtf8At(const std::string& s, size_t i, size_t end, size_t* len);

} // namespace eng
