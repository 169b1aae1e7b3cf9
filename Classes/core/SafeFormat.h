#pragma once
// printf-style formats that come from the string table are shipped data, not code: they are
// filled here conversion by conversion, so a format that names the wrong kind or too many
// values cannot read past its arguments.
#include <initializer_list>
#include <string>

struct FormatArg {
    enum Kind { INT, DOUBLE, TEXT };
    FormatArg(int v) : kind(INT), i(v) {}
    FormatArg(long v) : kind(INT), i(v) {}
    FormatArg(long long v) : kind(INT), i(v) {}
    FormatArg(double v) : kind(DOUBLE), d(v) {}
    FormatArg(const char* v) : kind(TEXT), s(v ? v : "") {}
    FormatArg(std::string v) : kind(TEXT), s(std::move(v)) {}
    Kind kind;
    long long i = 0;
    double d = 0.0;
    std::string s;
};

// Fills fmt with args. Integer, real and text conversions take whatever argument stands in their
// place (converted); a conversion without an argument, "%n", "%*d" and the like are replaced by
// nothing, with a log line.
std::string g_formatString(const std::string& fmt, std::initializer_list<FormatArg> args);
