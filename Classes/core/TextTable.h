#pragma once
// The string table and record strings: every fixed text goes through g_getStringCN, every list the
// server packs into one text goes through g_strToVector.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Variant.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;

// Main string table, filled once at launch from "new/text/string_cn.plist".
extern VariantMap globalString;

// Loads a string table file into globalString (an unreadable file gives an empty table).
void g_loadStringTable(const std::string& file = "new/text/string_cn.plist");

// The text of a key: main table, then "new/text/string_cn_2.plist" (re-read on every miss), else "".
Variant g_getStringCN(const std::string& key);
// Shorthand for g_getStringCN(key).asString().
std::string g_getText(const std::string& key);

// Appends the pieces of text between separators to list; k separators give k + 1 pieces.
void g_strToVector(VariantList& list, const std::string& text, char separator);
// Same split into plain strings.
std::vector<std::string> g_splitString(const std::string& text, char separator);

// Calls piece(std::string_view) for each piece of text between separators, in place; k separators
// give k + 1 pieces, as g_splitString would.
template <typename F>
void g_forEachPiece(std::string_view text, char separator, F&& piece) {
    size_t pos = 0;
    for (;;) {
        size_t next = text.find(separator, pos);
        if (next == std::string_view::npos) break;
        piece(text.substr(pos, next - pos));
        pos = next + 1;
    }
    piece(text.substr(pos));
}

// C string-to-integer rule (leading blanks, optional sign, digits; no digits give 0), clamped to int.
int g_strToInt(const std::string& text);
// The same rule read in place; a zero byte ends the text as it would end a C string.
int g_viewToIntSlow(std::string_view text);
inline int g_viewToInt(std::string_view text) {
    // Most record fields are one to nine plain digits, which cannot overflow.
    if (text.size() - 1 < 9) {
        unsigned v = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
            if (d > 9) break;
            v = v * 10 + d;
        }
        if (i == text.size()) return static_cast<int>(v);
    }
    return g_viewToIntSlow(text);
}
// Record booleans: false for "0" and "false", true for every other text (the empty one too).
bool g_strToBool(const std::string& text);
bool g_viewToBool(std::string_view text);

// Whether text is a plain decimal integer ("456", "0", "-5"; not "007", "+5", " 7", "a", "-", "").
bool isStrDigit(const std::string& text);

std::string g_convertStringSkipping(const std::string& text, int unused);
// The text cut into pieces of n bytes, each followed by a line break.
std::string convertString(const std::string& text, int n);

// Wide-text helpers (diagnostics only).
std::wstring str2wstr(const std::string& utf8);
std::string wstr2str(const std::wstring& wide);
std::wstring MBCS2Unicode(const std::string& bytes);
std::string Unicode2MBCS(const std::wstring& wide);  // ends with a zero byte
void wputs(const std::wstring& wide);
void wputs(const wchar_t* wide);
