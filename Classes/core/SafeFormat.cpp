/*
 * Fills a printf-style format one conversion at a time. g_formatString copies plain text through
 * and rebuilds each conversion as a directive of bounded width and precision; render turns the
 * next argument into the C type its letter needs and hands snprintf exactly that one value.
 * Arguments are taken left to right, one for each supported conversion, so "%%" and a rejected
 * conversion use none up.
 */
#include "core/SafeFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/Log.h"

namespace {

// The letter, not the argument's kind, decides the type passed on: the text "12ab" under d prints
// 12. A null argument prints as 0 for integers and reals and as empty text for s, still padded to
// the width.
std::string render(const std::string& directive, char conv, const FormatArg* a) {
    char buf[512];
    std::string f = directive;  // flags, width and precision without a length modifier
    int n = 0;
    switch (conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
        long long v = !a ? 0 : a->kind == FormatArg::INT ? a->i
                         : a->kind == FormatArg::DOUBLE ? static_cast<long long>(a->d)
                                                        : std::strtoll(a->s.c_str(), nullptr, 10);
        // v is a long long, so the directive needs ll in front of the letter.
        f += "ll";
        f += conv;
        n = std::snprintf(buf, sizeof buf, f.c_str(), v);
        break;
    }
    case 'c': {
        int v = !a ? 0 : a->kind == FormatArg::INT ? static_cast<int>(a->i) : a->kind == FormatArg::DOUBLE ? static_cast<int>(a->d) : (a->s.empty() ? 0 : a->s[0]);
        f += 'c';
        n = std::snprintf(buf, sizeof buf, f.c_str(), v);
        break;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        double v = !a ? 0.0 : a->kind == FormatArg::DOUBLE ? a->d
                            : a->kind == FormatArg::INT ? static_cast<double>(a->i)
                                                        : std::strtod(a->s.c_str(), nullptr);
        f += conv;
        n = std::snprintf(buf, sizeof buf, f.c_str(), v);
        break;
    }
    case 's': {
        std::string v;
        if (a) {
            if (a->kind == FormatArg::TEXT) v = a->s;
            else if (a->kind == FormatArg::INT) v = std::to_string(a->i);
            else { char d[64]; std::snprintf(d, sizeof d, "%g", a->d); v = d; }
        }
        f += 's';
        std::vector<char> big(v.size() + 512);
        n = std::snprintf(big.data(), big.size(), f.c_str(), v.c_str());
        if (n < 0) return std::string();
        return std::string(big.data(), std::min(static_cast<size_t>(n), big.size() - 1));
    }
    default:
        return std::string();
    }
    if (n < 0) return std::string();
    // snprintf returns the length it wanted, not what it wrote: a width of 999 returns 999 while
    // buf holds 511 characters, so the copy is cut to the buffer.
    return std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }

}  // namespace

std::string g_formatString(const std::string& fmt, std::initializer_list<FormatArg> args) {
    std::string out;
    const FormatArg* next = args.begin();
    const FormatArg* end = args.end();
    size_t i = 0;
    bool complained = false;
    auto complain = [&](const char* why) {
        if (!complained) eng::log("format \"%s\": %s", fmt.c_str(), why);
        complained = true;
    };
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::string directive = "%";
        while (j < fmt.size() && isFlag(fmt[j]) && fmt[j] != '\'') directive += fmt[j++];
        while (j < fmt.size() && fmt[j] == '\'') ++j;  // grouping flag dropped
        int widthDigits = 0;
        // Digits past the third are consumed but not copied, so "%12345d" is rendered as "%123d";
        // this bounds the padding.
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') { if (++widthDigits <= 3) directive += fmt[j]; ++j; }
        if (j < fmt.size() && fmt[j] == '.') {
            directive += fmt[j++];
            int precDigits = 0;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') { if (++precDigits <= 2) directive += fmt[j]; ++j; }
        }
        while (j < fmt.size() && (fmt[j] == 'h' || fmt[j] == 'l' || fmt[j] == 'L' || fmt[j] == 'q' ||
                                  fmt[j] == 'j' || fmt[j] == 'z' || fmt[j] == 't'))
            ++j;  // the length comes from the argument, not the format
        // The format ended inside a conversion: "50%" yields "50".
        if (j >= fmt.size()) {
            complain("unfinished conversion");
            break;
        }
        char conv = fmt[j];
        // Moves on before the letter is checked, so a rejected conversion is stepped over and the
        // loop cannot stall on it.
        i = j + 1;
        // Keep in step with the cases in render: a letter listed only here would use up an
        // argument and print nothing.
        static const std::string known = "diuxXocfFeEgGaAs";
        if (known.find(conv) == std::string::npos) {
            complain("unsupported conversion");
            continue;
        }
        const FormatArg* a = nullptr;
        if (next != end) a = next++;
        else complain("more conversions than values");
        out += render(directive, conv, a);
    }
    return out;
}
