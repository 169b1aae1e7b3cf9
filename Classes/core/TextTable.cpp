/*
 * Looks up texts in the string table, splits and parses record text, and converts between byte
 * strings and wide strings. Lookups read globalString, which g_loadStringTable fills, and turn to
 * a fallback file for a key it lacks. The std::string parsers forward to the view versions, so
 * both follow the same rules. The wide conversions form two separate pairs, one for UTF-8 and one
 * for double-byte text, and their results must not be mixed.
 */
#include "core/TextTable.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/base/FileUtils.h"

VariantMap globalString;

namespace {
const char* kFallbackTable = "new/text/string_cn_2.plist";
}

void g_loadStringTable(const std::string& file) {
    // Replaces the whole table; entries of an earlier file are not merged in.
    globalString = eng::FileUtils::getInstance()->getValueMapFromFile(file);
}

Variant g_getStringCN(const std::string& key) {
    auto it = globalString.find(key);
    if (it != globalString.end()) return it->second;
    auto* fu = eng::FileUtils::getInstance();
    if (!fu->isFileExist(kFallbackTable)) return Variant(std::string());
    // The fallback is parsed again on each miss and not kept, so a key absent from globalString
    // costs a file read every time it is asked for.
    VariantMap fallback = fu->getValueMapFromFile(kFallbackTable);
    auto fit = fallback.find(key);
    if (fit != fallback.end()) return fit->second;
    return Variant(std::string());
}

std::string g_getText(const std::string& key) { return g_getStringCN(key).asString(); }

void g_strToVector(VariantList& list, const std::string& text, char separator) {
    // Appends to list; what it already holds stays in front.
    g_forEachPiece(text, separator, [&](std::string_view piece) { list.emplace_back(std::string(piece)); });
}

std::vector<std::string> g_splitString(const std::string& text, char separator) {
    std::vector<std::string> out;
    g_forEachPiece(text, separator, [&](std::string_view piece) { out.emplace_back(piece); });
    return out;
}

int g_strToInt(const std::string& text) { return g_viewToInt(text); }

int g_viewToIntSlow(std::string_view text) {
    // strtol's rule in the C locale, saturating like strtol and then clamped to int.
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The negative side reaches one further, so "-2147483648" is read exactly and "2147483648"
    // becomes 2147483647.
    const unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
    unsigned long long v = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Stopping at the first excess keeps v far below the 64-bit range however many digits
        // follow.
        if (v > limit) {
            v = limit;
            break;
        }
    }
    // Negated as a long long because 2147483648 does not fit an int.
    return negative ? static_cast<int>(-static_cast<long long>(v)) : static_cast<int>(v);
}

bool g_strToBool(const std::string& text) { return g_viewToBool(text); }
// Only the exact texts "0" and "false" are false; an empty text or "00" is true.
bool g_viewToBool(std::string_view text) { return !(text == "0" || text == "false"); }

bool isStrDigit(const std::string& text) {
    // A plain decimal integer reads back to exactly its own text. Comparing whole texts (not only
    // their lengths) keeps "a", "-" and " " from passing as "0".
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || end == text.c_str() || *end != '\0') return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", v);
    // "-12" passes; "007", "+5" and "-0" fail because they print back differently.
    return text == buf;
}

std::string g_convertStringSkipping(const std::string& text, int) { return text; }

std::string convertString(const std::string& text, int n) {
    // A step of zero would never end the loop below.
    if (n <= 0) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); i += static_cast<size_t>(n)) {
        out += text.substr(i, static_cast<size_t>(n));
        // The last piece gets a line break too: "abcde" with n 2 gives "ab", "cd" and "e", each
        // followed by one.
        out += '\n';
    }
    return out;
}

std::wstring str2wstr(const std::string& s) {
    std::wstring out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; a byte that can't lead counts as 1
        // and is copied as it is.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (len == 1 || i + static_cast<size_t>(len) > n) {
            // Plain byte, stray continuation byte, or an incomplete sequence at the end: byte by byte.
            out.push_back(static_cast<wchar_t>(c));
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 A9, len is 2 and the mask
        // 0x1F, leaving 3; adding the low six bits of A9 gives 0xE9.
        unsigned cp = c & (0xFF >> (len + 1));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string wstr2str(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        unsigned cp = static_cast<unsigned>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x4E2D becomes E4 B8 AD.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

// Packs bytes without any character table: D6 D0 becomes the single value 0xD6D0, which is not a
// Unicode code point. A high byte at the very end stands alone. Unicode2MBCS unpacks such values.
std::wstring MBCS2Unicode(const std::string& bytes) {
    std::wstring out;
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 || i + 1 >= bytes.size()) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
        } else {
            // A double-byte character: lead byte high, trail byte low.
            out.push_back(static_cast<wchar_t>((c << 8) | static_cast<unsigned char>(bytes[i + 1])));
            i += 2;
        }
    }
    return out;
}

std::string Unicode2MBCS(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        unsigned u = static_cast<unsigned>(wc);
        if (u & 0xFF00) {
            out.push_back(static_cast<char>((u >> 8) & 0xFF));
            out.push_back(static_cast<char>(u & 0xFF));
        } else {
            out.push_back(static_cast<char>(u & 0xFF));
        }
    }
    // This zero byte counts in the size, so "A" comes back with size 2; comparing or appending the
    // result has to allow for it.
    out.push_back('\0');
    return out;
}

void wputs(const std::wstring& w) {
    std::string bytes = Unicode2MBCS(w);
    // Output stops at the first zero byte, and fputs adds no line break.
    std::fputs(bytes.c_str(), stdout);
}

void wputs(const wchar_t* w) { wputs(std::wstring(w ? w : L"")); }
