// Shared pieces of SFSObject and SFSArray: type names, the value wrapper, dumps and equality.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sfs/Codec.h"
#include "platform/sfs/SFSDataInternal.h"

namespace sfs {

namespace {
// Indexed by the numeric type code, so the order must follow the SFSDataType values. There are 21
// names, which makes 20 the highest index that kMaxTypeCode may allow.
const char* const kTypeNames[] = {"NULL",        "BOOL",        "BYTE",         "SHORT",       "INT",
                                  "LONG",        "FLOAT",       "DOUBLE",       "UTF_STRING",  "BOOL_ARRAY",
                                  "BYTE_ARRAY",  "SHORT_ARRAY", "INT_ARRAY",    "LONG_ARRAY",  "FLOAT_ARRAY",
                                  "DOUBLE_ARRAY", "UTF_STRING_ARRAY", "SFS_ARRAY", "SFS_OBJECT", "CLASS",
                                  "TEXT"};
} // namespace

const char* typeName(SFSDataType t) {
    auto i = static_cast<size_t>(t);
    // The range check matters for codes cast from raw numbers, which would otherwise index past
    // the table.
    return i <= kMaxTypeCode ? kTypeNames[i] : "UNKNOWN";
}

// Exact, case-sensitive search, so the lower-case names shown in dumps do not match. *out is
// untouched when nothing is found.
bool typeFromName(const char* name, SFSDataType* out) {
    for (size_t i = 0; i <= kMaxTypeCode; ++i) {
        if (std::strcmp(name, kTypeNames[i]) == 0) {
            *out = static_cast<SFSDataType>(i);
            return true;
        }
    }
    return false;
}

// Succeeds only for the four integer types and widens them to 64 bits; BYTE is unsigned, so 0xFF
// gives 255. On false *out is left as it was, which asInteger relies on. std::get throws if the
// held alternative does not fit the tag.
bool SFSDataWrapper::integerValue(int64_t* out) const {
    switch (type_) {
    case SFSDataType::BYTE: *out = std::get<uint8_t>(value_); return true;
    case SFSDataType::SHORT: *out = std::get<int16_t>(value_); return true;
    case SFSDataType::INT: *out = std::get<int32_t>(value_); return true;
    case SFSDataType::LONG: *out = std::get<int64_t>(value_); return true;
    default: return false;
    }
}

// Tries the integers first, then float and double. A LONG beyond 2^53 may lose its lowest digits
// in the conversion. BOOL and strings are not numbers here, and *out then stays unchanged.
bool SFSDataWrapper::numberValue(double* out) const {
    int64_t i;
    if (integerValue(&i)) {
        *out = static_cast<double>(i);
        return true;
    }
    if (const float* f = get<float>()) {
        *out = *f;
        return true;
    }
    if (const double* d = get<double>()) {
        *out = *d;
        return true;
    }
    return false;
}

namespace detail {

// One object for the whole program, so asString can return a reference that outlives the call.
const std::string& emptyString() {
    static const std::string s;
    return s;
}

int64_t asInteger(const SFSDataWrapper* w) {
    int64_t v = 0;
    if (w && !w->integerValue(&v)) {
        double d;
        // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3. NaN, infinity and
        // magnitudes from 9.2e18 up give 0, because casting a double outside the int64_t range
        // (about 9.22e18) is undefined.
        if (w->numberValue(&d) && std::isfinite(d) && std::fabs(d) < 9.2e18) v = static_cast<int64_t>(d);
    }
    return v;
}

double asNumber(const SFSDataWrapper* w) {
    double d = 0;
    // The result can be ignored: on failure d keeps its starting 0.
    if (w) w->numberValue(&d);
    return d;
}

const std::string& asString(const SFSDataWrapper* w) {
    if (w && (w->type() == SFSDataType::UTF_STRING || w->type() == SFSDataType::TEXT)) {
        if (const auto* s = w->get<std::string>()) return *s;
    }
    return emptyString();
}

namespace {

// Tries 1 to 17 significant digits and takes the first text that parses back to d: 0.1 is done at
// one digit, while 1.0/3 needs 16. NaN never equals itself, so it needs its own test to leave the
// loop.
std::string fmtDouble(double d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Shortest form that reads back the same.
    for (int prec = 1; prec <= 17; ++prec) {
        char b2[40];
        std::snprintf(b2, sizeof b2, "%.*g", prec, d);
        if (std::strtod(b2, nullptr) == d || std::isnan(d)) return b2;
    }
    return buf;
}

std::string fmtFloat(float f) {
    // Nine digits are enough to restore any finite float, where a double needs 17. Comparing
    // through strtof gives 0.1f as "0.1" instead of the longer digits of its double value.
    for (int prec = 1; prec <= 9; ++prec) {
        char b2[40];
        std::snprintf(b2, sizeof b2, "%.*g", prec, static_cast<double>(f));
        if (std::strtof(b2, nullptr) == f || std::isnan(f)) return b2;
    }
    return "?";
}

// f turns one element into text; the elements 1, 2, 3 become "[1, 2, 3]" and an empty vector "[]".
template <class V, class F>
std::string join(const V& v, F f) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        s += f(v[i]);
    }
    return s + "]";
}

std::string lower(const char* s) {
    std::string r(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

// Writes the text after the type label and ends the line itself. The pointers from get are used
// without a test, so the tag must match the held value.
void dumpValue(const SFSDataWrapper& w, int indent, std::string& out) {
    const SFSDataType t = w.type();
    switch (t) {
    case SFSDataType::NULL_VALUE: out += "null"; break;
    case SFSDataType::BOOL: out += *w.get<bool>() ? "true" : "false"; break;
    case SFSDataType::BYTE:
    case SFSDataType::SHORT:
    case SFSDataType::INT:
    case SFSDataType::LONG: out += std::to_string(asInteger(&w)); break;
    case SFSDataType::FLOAT: out += fmtFloat(*w.get<float>()); break;
    case SFSDataType::DOUBLE: out += fmtDouble(*w.get<double>()); break;
    case SFSDataType::UTF_STRING:
    case SFSDataType::TEXT: out += *w.get<std::string>(); break;
    case SFSDataType::BOOL_ARRAY: out += join(*w.get<BoolArray>(), [](bool b) { return b ? "true" : "false"; }); break;
    case SFSDataType::BYTE_ARRAY: {
        const auto& v = *w.get<ByteArray>();
        out += "Byte[" + std::to_string(v.size()) + "]";
        // Room for a space, two hex digits and the terminator.
        char b[4];
        // Shows at most 64 bytes so that a large blob does not flood the dump; the length printed
        // before them is the full one.
        for (size_t i = 0; i < v.size() && i < 64; ++i) {
            std::snprintf(b, sizeof b, " %02x", v[i]);
            out += b;
        }
        if (v.size() > 64) out += " ...";
        break;
    }
    case SFSDataType::SHORT_ARRAY: out += join(*w.get<ShortArray>(), [](int16_t x) { return std::to_string(x); }); break;
    case SFSDataType::INT_ARRAY: out += join(*w.get<IntArray>(), [](int32_t x) { return std::to_string(x); }); break;
    case SFSDataType::LONG_ARRAY: out += join(*w.get<LongArray>(), [](int64_t x) { return std::to_string(x); }); break;
    case SFSDataType::FLOAT_ARRAY: out += join(*w.get<FloatArray>(), fmtFloat); break;
    case SFSDataType::DOUBLE_ARRAY: out += join(*w.get<DoubleArray>(), fmtDouble); break;
    case SFSDataType::UTF_STRING_ARRAY: out += join(*w.get<UtfStringArray>(), [](const std::string& s) { return s; }); break;
    case SFSDataType::SFS_OBJECT:
    case SFSDataType::CLASS: {
        const auto& p = *w.get<boost::shared_ptr<SFSObject>>();
        out += "\n";
        if (p) dumpObject(*p, indent + 1, out);
        // Returns past the final newline, since the line was already ended before the nested
        // entries. A null pointer leaves just the label line.
        return;
    }
    case SFSDataType::SFS_ARRAY: {
        const auto& p = *w.get<boost::shared_ptr<SFSArray>>();
        out += "\n";
        if (p) dumpArray(*p, indent + 1, out);
        return;
    }
    }
    out += "\n";
}

// Calls itself through dumpValue for nested containers, with one more tab per level. An INT 5
// under key "id" gives "(int) id: 5".
void dumpObject(const SFSObject& o, int indent, std::string& out) {
    for (const auto& e : o.entries()) {
        out.append(static_cast<size_t>(indent), '\t');
        out += "(" + lower(typeName(e.data.type())) + ") " + e.key + ": ";
        dumpValue(e.data, indent, out);
    }
}

void dumpArray(const SFSArray& a, int indent, std::string& out) {
    for (const auto& w : a.items()) {
        out.append(static_cast<size_t>(indent), '\t');
        out += "(" + lower(typeName(w.type())) + ") ";
        dumpValue(w, indent, out);
    }
}

// Writes 16 bytes per row: hex offset, hex bytes, then printable ASCII with dots for the rest. 18
// bytes give rows 0000 and 0010.
std::string hexDump(const std::string& bytes) {
    std::string out;
    char b[24];
    for (size_t i = 0; i < bytes.size(); i += 16) {
        std::snprintf(b, sizeof b, "%04zx ", i);
        out += b;
        std::string text;
        for (size_t j = i; j < i + 16; ++j) {
            if (j < bytes.size()) {
                auto c = static_cast<unsigned char>(bytes[j]);
                std::snprintf(b, sizeof b, " %02x", c);
                out += b;
                text += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
            } else {
                // As wide as one printed byte, so the text column of a short last row stays
                // aligned; with 18 bytes the second row gets 14 of these.
                out += "   ";
            }
        }
        out += "  " + text + "\n";
    }
    return out;
}

namespace {
template <class T>
bool floatVecEq(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}
} // namespace

// The types must match first, so INT 5 differs from LONG 5 and a UTF_STRING from a TEXT with the
// same characters.
bool valueEquals(const SFSDataWrapper& a, const SFSDataWrapper& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case SFSDataType::FLOAT: {
        float x = *a.get<float>(), y = *b.get<float>();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case SFSDataType::DOUBLE: {
        double x = *a.get<double>(), y = *b.get<double>();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case SFSDataType::FLOAT_ARRAY: return floatVecEq(*a.get<FloatArray>(), *b.get<FloatArray>());
    case SFSDataType::DOUBLE_ARRAY: return floatVecEq(*a.get<DoubleArray>(), *b.get<DoubleArray>());
    case SFSDataType::SFS_OBJECT:
    case SFSDataType::CLASS: {
        const auto& x = *a.get<boost::shared_ptr<SFSObject>>();
        const auto& y = *b.get<boost::shared_ptr<SFSObject>>();
        // A null pointer equals another null or an empty object, but not one with entries. This
        // also keeps the dereference below from meeting a null.
        if (!x || !y) return (!x || x->size() == 0) && (!y || y->size() == 0);
        return x->equals(*y);
    }
    case SFSDataType::SFS_ARRAY: {
        const auto& x = *a.get<boost::shared_ptr<SFSArray>>();
        const auto& y = *b.get<boost::shared_ptr<SFSArray>>();
        if (!x || !y) return (!x || x->size() == 0) && (!y || y->size() == 0);
        return x->equals(*y);
    }
    // Covers the types with exact comparison: null, bool, integers, strings and their arrays.
    default: return a.value() == b.value();
    }
}

} // namespace detail
} // namespace sfs
