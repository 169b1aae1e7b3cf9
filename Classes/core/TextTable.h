#pragma once
// The string table and record strings: every fixed text goes through g_getStringCN, every list the
// server packs into one text goes through g_strToVector.
#include <string>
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

// C string-to-integer rule (leading blanks, optional sign, digits; no digits give 0), clamped to int.
int g_strToInt(const std::string& text);
// Record booleans: false for "0" and "false", true for every other text (the empty one too).
bool g_strToBool(const std::string& text);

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
