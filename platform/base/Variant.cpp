/*
 * Holds one value of a changing kind and converts it on request. A type tag says which storage
 * counts: scalars share a union, text has its own string, and each container sits behind its own
 * pointer. The const readers convert where they can and otherwise give 0, false, empty text or a
 * shared empty container. The mutable views may instead switch the kind, dropping the old value.
 * The lookup helpers at the end combine a map search with those readers, so a reply can be read
 * without checking each key first.
 */
#include "platform/base/Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace eng {

namespace {
// asList, asMap, asIntKeyMap, vMap and vList return references, so the "nothing there" answer
// needs objects that outlive the call.
const VariantList kEmptyList;
const VariantMap kEmptyMap;
const VariantIntMap kEmptyIntMap;

// Text to number the way replies need it: leading blanks, optional sign, digits; junk after is ignored.
long long textToInt(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    // Reached when the text has no integer part, such as ".5e1", which gives 5. Text with no
    // number at all, and "inf" or "nan", gives 0.
    if (end == p) {
        // "1.5e3" and the like: go through double.
        double d = std::strtod(p, &end);
        if (end == p || !std::isfinite(d)) return 0;
        // 9.2e18 lies just below 2^63 (about 9.223e18). Casting a double outside the long long
        // range is undefined, so values from there on are pinned to the limits.
        if (d >= 9.2e18) return std::numeric_limits<long long>::max();
        if (d <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(d);
    }
    // strtoll stops at the dot or exponent: "1.5e3" has given 1 so far, and reading it again as a
    // double gives 1500. "2.9" is cut to 2.
    if (*end == '.' || *end == 'e' || *end == 'E') {
        double d = std::strtod(p, &end);
        if (std::isfinite(d) && d < 9.2e18 && d > -9.2e18) return static_cast<long long>(d);
    }
    return v;
}

double textToDouble(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    return end == p ? 0.0 : d;
}

long long clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

std::string doubleToText(double d) {
    // Whole numbers below 1e15 are printed without a fraction or exponent, so 3.0 gives "3".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        return buf;
    }
    char buf[64];
    // Takes the fewest digits, from 6 up, that read back as the same double; 17 are enough for a
    // finite one. 0.1 stops at once and prints "0.1", while the float 0.1f, widened first, needs
    // all 17 and prints 0.10000000149011612.
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}
} // namespace

Variant::Variant(unsigned char v) : type_(Type::BYTE) { byte_ = v; }
Variant::Variant(int v) : type_(Type::INTEGER) { i_ = v; }
Variant::Variant(unsigned int v) : type_(Type::UNSIGNED) { u_ = v; }
Variant::Variant(long v) : type_(Type::INTEGER) { i_ = v; }
Variant::Variant(long long v) : type_(Type::INTEGER) { i_ = v; }
Variant::Variant(float v) : type_(Type::FLOAT) { f_ = v; }
Variant::Variant(double v) : type_(Type::DOUBLE) { d_ = v; }
Variant::Variant(bool v) : type_(Type::BOOLEAN) { b_ = v; }
// A null pointer becomes an empty STRING, not NONE, so isNull is false for it.
Variant::Variant(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
Variant::Variant(std::string v) : type_(Type::STRING), str_(std::move(v)) {}
Variant::Variant(VariantList v) : type_(Type::VECTOR), list_(new VariantList(std::move(v))) {}
Variant::Variant(VariantMap v) : type_(Type::MAP), map_(new VariantMap(std::move(v))) {}
Variant::Variant(VariantIntMap v) : type_(Type::INT_KEY_MAP), intMap_(new VariantIntMap(std::move(v))) {}

Variant::Variant(const Variant& o) { copyFrom(o); }
// Copying i_ carries the union whichever member is in use, since no member is wider. The source is
// set to NONE because its text and containers have been taken.
Variant::Variant(Variant&& o) noexcept
    : type_(o.type_), i_(o.i_), str_(std::move(o.str_)), list_(std::move(o.list_)), map_(std::move(o.map_)),
      intMap_(std::move(o.intMap_)) {
    o.type_ = Type::NONE;
}
Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        // The copy is finished before anything here is replaced, so a failed allocation leaves
        // this value as it was, and o may be an element of this value's own list or map.
        Variant tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}
Variant& Variant::operator=(Variant&& o) noexcept {
    if (this != &o) {
        type_ = o.type_;
        i_ = o.i_;
        str_ = std::move(o.str_);
        list_ = std::move(o.list_);
        map_ = std::move(o.map_);
        intMap_ = std::move(o.intMap_);
        o.type_ = Type::NONE;
    }
    return *this;
}
Variant::~Variant() = default;

void Variant::clear() {
    type_ = Type::NONE;
    i_ = 0;
    str_.clear();
    list_.reset();
    map_.reset();
    intMap_.reset();
}

// Expects a freshly built object: containers absent in o are not reset here. Those present are
// cloned, so the two values share nothing.
void Variant::copyFrom(const Variant& o) {
    type_ = o.type_;
    i_ = o.i_;
    str_ = o.str_;
    if (o.list_) list_.reset(new VariantList(*o.list_));
    if (o.map_) map_.reset(new VariantMap(*o.map_));
    if (o.intMap_) intMap_.reset(new VariantIntMap(*o.intMap_));
}

bool Variant::isNumber() const {
    switch (type_) {
    case Type::BYTE: case Type::INTEGER: case Type::UNSIGNED: case Type::FLOAT: case Type::DOUBLE: return true;
    default: return false;
    }
}

long long Variant::asInt64() const {
    switch (type_) {
    case Type::BYTE: return byte_;
    case Type::INTEGER: return i_;
    case Type::UNSIGNED: return u_;
    case Type::FLOAT: return clampToInt64(f_);
    case Type::DOUBLE: return clampToInt64(d_);
    case Type::BOOLEAN: return b_ ? 1 : 0;
    case Type::STRING: return textToInt(str_);
    default: return 0;
    }
}

int Variant::asInt() const {
    long long v = asInt64();
    // UNSIGNED 4294967295 gives -1 here, while DOUBLE 3e9 or the text "3000000000" goes on to the
    // clamp and gives 2147483647.
    if (type_ == Type::INTEGER || type_ == Type::UNSIGNED) return static_cast<int>(v);  // wraps like a cast
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// These two wrap rather than clamp: -1 gives 4294967295 as unsigned, and 300 gives 44 as a byte.
unsigned int Variant::asUnsignedInt() const { return static_cast<unsigned int>(asInt64()); }
unsigned char Variant::asByte() const { return static_cast<unsigned char>(asInt64()); }

double Variant::asDouble() const {
    switch (type_) {
    case Type::BYTE: return byte_;
    case Type::INTEGER: return static_cast<double>(i_);
    case Type::UNSIGNED: return u_;
    case Type::FLOAT: return f_;
    case Type::DOUBLE: return d_;
    case Type::BOOLEAN: return b_ ? 1.0 : 0.0;
    case Type::STRING: return textToDouble(str_);
    default: return 0.0;
    }
}

float Variant::asFloat() const {
    if (type_ == Type::FLOAT) return f_;
    return static_cast<float>(asDouble());
}

bool Variant::asBool() const {
    switch (type_) {
    case Type::BOOLEAN: return b_;
    // "0.5" and "1" are true; "0", "yes" and empty text are false.
    case Type::STRING: return str_ == "true" || str_ == "TRUE" || str_ == "True" || (!str_.empty() && textToDouble(str_) != 0.0);
    case Type::NONE: case Type::VECTOR: case Type::MAP: case Type::INT_KEY_MAP: return false;
    default: return asDouble() != 0.0;
    }
}

std::string Variant::asString() const {
    switch (type_) {
    case Type::STRING: return str_;
    case Type::BYTE: return std::to_string(byte_);
    case Type::INTEGER: return std::to_string(i_);
    case Type::UNSIGNED: return std::to_string(u_);
    case Type::FLOAT: return doubleToText(static_cast<double>(f_));
    case Type::DOUBLE: return doubleToText(d_);
    case Type::BOOLEAN: return b_ ? "true" : "false";
    default: return "";
    }
}

const VariantList& Variant::asList() const { return type_ == Type::VECTOR && list_ ? *list_ : kEmptyList; }
const VariantMap& Variant::asMap() const { return type_ == Type::MAP && map_ ? *map_ : kEmptyMap; }
const VariantIntMap& Variant::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP && intMap_ ? *intMap_ : kEmptyIntMap;
}

// Asking for another kind discards the present value, so a string turns into an empty list. With
// the tag at VECTOR, list_ is already set and its contents are kept.
VariantList& Variant::list() {
    if (type_ != Type::VECTOR) { clear(); type_ = Type::VECTOR; list_.reset(new VariantList); }
    return *list_;
}
VariantMap& Variant::map() {
    if (type_ != Type::MAP) { clear(); type_ = Type::MAP; map_.reset(new VariantMap); }
    return *map_;
}
VariantIntMap& Variant::intKeyMap() {
    if (type_ != Type::INT_KEY_MAP) { clear(); type_ = Type::INT_KEY_MAP; intMap_.reset(new VariantIntMap); }
    return *intMap_;
}

bool Variant::operator==(const Variant& o) const {
    // No conversion between kinds: INTEGER 1 differs from DOUBLE 1.0 and from the text "1".
    // Containers compare their elements by the same rule.
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::NONE: return true;
    case Type::BYTE: return byte_ == o.byte_;
    case Type::INTEGER: return i_ == o.i_;
    case Type::UNSIGNED: return u_ == o.u_;
    case Type::FLOAT: return f_ == o.f_;
    case Type::DOUBLE: return d_ == o.d_;
    case Type::BOOLEAN: return b_ == o.b_;
    case Type::STRING: return str_ == o.str_;
    case Type::VECTOR: return asList() == o.asList();
    case Type::MAP: return asMap() == o.asMap();
    case Type::INT_KEY_MAP: return asIntKeyMap() == o.asIntKeyMap();
    }
    return false;
}

const char* variantTypeName(Variant::Type t) {
    switch (t) {
    case Variant::Type::NONE: return "none";
    case Variant::Type::BYTE: return "byte";
    case Variant::Type::INTEGER: return "integer";
    case Variant::Type::UNSIGNED: return "unsigned";
    case Variant::Type::FLOAT: return "float";
    case Variant::Type::DOUBLE: return "double";
    case Variant::Type::BOOLEAN: return "boolean";
    case Variant::Type::STRING: return "string";
    case Variant::Type::VECTOR: return "list";
    case Variant::Type::MAP: return "map";
    case Variant::Type::INT_KEY_MAP: return "int-key map";
    }
    return "?";
}

// Builds indented text for reading, two spaces a level. The caller has already placed the first
// line, so pad is needed only before the closing bracket: a list holding 1 at indent 0 gives "[",
// then "  1", then "]", each on its own line.
std::string Variant::description(int indent) const {
    std::string pad(static_cast<size_t>(indent) * 2, ' ');
    std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
    switch (type_) {
    case Type::NONE: return "null";
    case Type::STRING: return "\"" + str_ + "\"";
    case Type::VECTOR: {
        if (asList().empty()) return "[]";
        std::string s = "[\n";
        for (const auto& v : asList()) s += inner + v.description(indent + 1) + "\n";
        return s + pad + "]";
    }
    case Type::MAP: {
        if (asMap().empty()) return "{}";
        std::string s = "{\n";
        for (const auto& kv : asMap()) s += inner + kv.first + ": " + kv.second.description(indent + 1) + "\n";
        return s + pad + "}";
    }
    case Type::INT_KEY_MAP: {
        if (asIntKeyMap().empty()) return "{}";
        std::string s = "{\n";
        for (const auto& kv : asIntKeyMap())
            s += inner + std::to_string(kv.first) + ": " + kv.second.description(indent + 1) + "\n";
        return s + pad + "}";
    }
    default: return asString();
    }
}

// The pointer leads into m and lasts as long as that entry does. Null means the key is absent; a
// key holding a null value gives a non-null pointer.
const Variant* vfind(const VariantMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}
int vInt(const VariantMap& m, const std::string& key, int def) {
    const Variant* v = vfind(m, key);
    // def covers an absent key and a null value only; text without a number, such as "abc", gives
    // 0.
    return v && !v->isNull() ? v->asInt() : def;
}
long long vInt64(const VariantMap& m, const std::string& key, long long def) {
    const Variant* v = vfind(m, key);
    return v && !v->isNull() ? v->asInt64() : def;
}
double vDouble(const VariantMap& m, const std::string& key, double def) {
    const Variant* v = vfind(m, key);
    return v && !v->isNull() ? v->asDouble() : def;
}
bool vBool(const VariantMap& m, const std::string& key, bool def) {
    const Variant* v = vfind(m, key);
    return v && !v->isNull() ? v->asBool() : def;
}
std::string vString(const VariantMap& m, const std::string& key, const std::string& def) {
    const Variant* v = vfind(m, key);
    return v && !v->isNull() ? v->asString() : def;
}
const VariantMap& vMap(const VariantMap& m, const std::string& key) {
    const Variant* v = vfind(m, key);
    return v ? v->asMap() : kEmptyMap;
}
const VariantList& vList(const VariantMap& m, const std::string& key) {
    const Variant* v = vfind(m, key);
    return v ? v->asList() : kEmptyList;
}

} // namespace eng
