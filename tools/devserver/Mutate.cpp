/*
 * Rewrites a message by one chosen rule into extreme or unexpected values, to test how a receiver
 * copes. Mutation::parse() turns a text such as "array-repeat:20" into a rule and its argument;
 * apply() then takes an object and applyJson() a JSON text, and both descend through value(),
 * object() and array(), building a new tree. A hash of the keys passed on the way down goes along
 * as the path. The random-looking rules draw on nothing but that hash and the argument, so a run
 * can be repeated exactly.
 */
#include "tools/devserver/Mutate.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/sfs/SFSArray.h"
#include "tools/devserver/PlainJson.h"

namespace devserver {

using sfs::SFSArray;
using sfs::SFSArrayPtr;
using sfs::SFSDataType;
using sfs::SFSDataWrapper;
using sfs::SFSObject;
using sfs::SFSObjectPtr;
using Rule = Mutation::Rule;

namespace {

struct Named {
    const char* name;
    Rule rule;
};
// parse() and names() both read this table, so a new rule becomes selectable by a row here.
constexpr Named kRules[] = {
    {"int-max", Rule::IntMax},         {"int-min", Rule::IntMin},           {"int-neg1", Rule::IntMinusOne},
    {"int-text", Rule::IntAsText},     {"text-int", Rule::TextAsInt},       {"array-empty", Rule::EmptyArrays},
    {"array-repeat", Rule::Repeat},    {"drop-keys", Rule::DropKeys},       {"long-text", Rule::LongText},
    {"separators", Rule::Separators},  {"null-objects", Rule::NullObjects},   {"int-scatter", Rule::Scatter},
};

constexpr uint64_t kDefaultRepeat = 5000;
// Keeps a mistyped count from filling memory. The error text in parse() spells the number out and
// has to change with it.
constexpr uint64_t kMaxRepeat = 1000000;
constexpr size_t kLongText = 4096;
constexpr const char* kSeparators = ",|$;#:";
// Where the path hash starts at the top of a message; hashOn() continues from it for each key on
// the way down.
constexpr uint64_t kRootPath = 14695981039346656037ULL;

// What int-scatter puts in: the edges, a value two of which overflow, one that overflows times
// ten, one whose square does, and the two small ones a count or a flag meets.
constexpr int64_t kScatter[] = {INT32_MAX, INT32_MIN, 1073741824, 214748365, 46341, -1, 0};
// The same at the width of a short and of a byte.
constexpr int16_t kScatterShort[] = {INT16_MAX, INT16_MIN, 16384, 3277, 182, -1, 0};
// Read as signed bytes: 64 + 64 = 128, 13 * 10 = 130 and 12 * 12 = 144 all pass 127, while 0x80
// and 0xff are -128 and -1.
constexpr uint8_t kScatterByte[] = {127, 0x80, 64, 13, 12, 0xff, 0};
// One pick indexes all three tables, so they must stay equal in length and order.
constexpr int kScatterValues = sizeof kScatter / sizeof kScatter[0];

// FNV-1a over the key, on from the parent's hash: the same key path drops in every message.
uint64_t hashOn(uint64_t h, const std::string& key) {
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
    // Folding in 0xff closes the key. It never occurs in UTF-8, so "ab" then "c" hashes unlike "a"
    // then "bc".
    return (h ^ 0xff) * 1099511628211ULL;
}

// Spreads every input bit over the whole word, because the callers look at little more than the
// low bits. The multiplications wrap, which is defined for unsigned types.
uint64_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb3f99e21ecd5ULL;
    return x ^ (x >> 33);
}

bool isInteger(SFSDataType t) {
    return t == SFSDataType::BYTE || t == SFSDataType::SHORT || t == SFSDataType::INT || t == SFSDataType::LONG;
}

// int-text is not among them: it changes the type and value() deals with it first.
bool isIntRule(Rule r) {
    return r == Rule::IntMax || r == Rule::IntMin || r == Rule::IntMinusOne || r == Rule::Scatter;
}

// Element 2 counts as a key "#2", which gives list elements paths of their own.
uint64_t indexPath(uint64_t path, size_t i) { return hashOn(path, "#" + std::to_string(i)); }

// A whole decimal number of 32 bits; false for anything else.
bool wholeNumber(const std::string& s, int32_t* out) {
    // The length limit also keeps strtoll far from overflow, so errno needs no check.
    if (s.empty() || s.size() > 11) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll would accept leading spaces and "+", hence the test of the first character. A lone
    // "-" converts nothing and fails on *end.
    if (*end || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-') || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

} // namespace

std::vector<std::string> Mutation::names() {
    std::vector<std::string> out;
    for (const auto& r : kRules) out.push_back(r.name);
    return out;
}

// Works on a local copy, so *out is untouched on failure. error may be null.
bool Mutation::parse(const std::string& text, Mutation* out, std::string* error) {
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    Mutation m;
    m.text_ = text;
    for (const auto& r : kRules)
        if (name == r.name) m.rule_ = r.rule;
    if (m.rule_ == Rule::None) {
        if (error) *error = "unknown rule \"" + name + "\"";
        return false;
    }
    // For array-repeat the argument is the number of copies; for drop-keys and int-scatter it is a
    // seed that selects another set of places. The other rules accept one but do not use it.
    m.arg_ = m.rule_ == Rule::Repeat ? kDefaultRepeat : 1;
    if (colon != std::string::npos) {
        const std::string arg = text.substr(colon + 1);
        char* end = nullptr;
        const unsigned long long v = std::strtoull(arg.c_str(), &end, 10);
        // strtoull would take "-1" and wrap it to a huge number, so the first character has to be
        // a digit.
        if (arg.empty() || *end || !std::isdigit(static_cast<unsigned char>(arg[0])) ||
            (m.rule_ == Rule::Repeat && (v == 0 || v > kMaxRepeat))) {
            if (error) *error = "rule " + name + ": \"" + arg + "\" is no " +
                                (m.rule_ == Rule::Repeat ? "count from 1 to 1000000" : "whole number");
            return false;
        }
        m.arg_ = v;
    }
    *out = m;
    return true;
}

// Meant for the three fixed integer rules; value() also uses the result to recognize which end of
// a narrower type is wanted.
int64_t Mutation::edge() const {
    return rule_ == Rule::IntMax ? INT32_MAX : rule_ == Rule::IntMin ? INT32_MIN : -1;
}

// Which of kScatter the integer at this path takes under int-scatter; -1 for none (three in four).
int Mutation::scatterPick(uint64_t path) const {
    // The argument is mixed before it meets the path, so that neighbouring seeds give unrelated
    // picks.
    const uint64_t r = mix(path ^ mix(arg_ + 0x9e3779b97f4a7c15ULL));
    // r = 21 leaves 1 and picks nothing; r = 20 leaves 0, and 20 >> 2 = 5 picks the sixth entry,
    // -1. The shift drops the two bits already used for the choice.
    return r % 4 ? -1 : static_cast<int>((r >> 2) % kScatterValues);
}

int64_t Mutation::integer(int64_t n, uint64_t path) const {
    if (rule_ != Rule::Scatter) return edge();
    const int pick = scatterPick(path);
    return pick < 0 ? n : kScatter[pick];
}

std::string Mutation::text(const std::string& s, uint64_t path) const {
    switch (rule_) {
    case Rule::LongText: {
        // An empty text would never grow in the loop below, so it is stretched from "x". "abc" is
        // repeated 1366 times, to 4098 characters: whole units only, at or just past the limit.
        const std::string unit = s.empty() ? std::string("x") : s;
        std::string out;
        out.reserve(kLongText + unit.size());
        while (out.size() < kLongText) out += unit;
        return out;
    }
    case Rule::Separators:
        return s + kSeparators;
    default:
        break;
    }
    // From here on only the integer rules change anything; under any other rule the text passes as
    // it is.
    if (!isIntRule(rule_)) return s;
    // The numbers of a record text ("2001,3,name,0$30"): each run of digits between separators.
    std::string out;
    size_t i = 0, count = 0;
    // Bytes with the high bit set belong to UTF-8 letters and count as part of a word, like "_".
    auto word = [&](size_t at) { return at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '_' || (s[at] & 0x80)); };
    while (i < s.size()) {
        size_t j = i;
        if (s[j] == '-') ++j;
        size_t digits = j;
        while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
        const bool before = i > 0 && word(i - 1);
        // A number must stand alone on both sides. Under int-neg1 "2001,3,name,0$30" becomes
        // "-1,-1,name,-1$-1". A minus sign goes with the number unless a word character precedes
        // it.
        if (digits > j && !before && !word(digits)) {
            // Counted even when int-scatter leaves the number alone, so each number's pick depends
            // only on its position.
            const uint64_t at = indexPath(path, count++);
            // Copied as written, which keeps leading zeros that a conversion would lose.
            if (rule_ == Rule::Scatter && scatterPick(at) < 0) out.append(s, i, digits - i);
            else out += std::to_string(integer(0, at));
            i = digits;
            continue;
        }
        // Past this word, so "male1" keeps its digit.
        size_t k = i + 1;
        while (word(i) && k < s.size() && word(k)) ++k;
        // At least one byte is taken each time, so the outer loop always moves on.
        out.append(s, i, k - i);
        i = k;
    }
    return out;
}

// The type is kept except under int-text, text-int and null-objects. nested is false only for the
// outermost JSON value.
SFSDataWrapper Mutation::value(const SFSDataWrapper& v, uint64_t path, bool nested) const {
    const SFSDataType t = v.type();
    int64_t n = 0;
    if (isInteger(t) && v.integerValue(&n)) {
        if (rule_ == Rule::IntAsText) return SFSDataWrapper(SFSDataType::UTF_STRING, std::to_string(n));
        if (!isIntRule(rule_)) return v;
        if (rule_ == Rule::Scatter) {
            const int pick = scatterPick(path);
            if (pick < 0) return v;
            // Each width has its own table for the same pick: pick 0 is 127, 32767 or 2147483647.
            // A long gets the 32-bit values as well.
            switch (t) {
            case SFSDataType::BYTE: return SFSDataWrapper(t, kScatterByte[pick]);
            case SFSDataType::SHORT: return SFSDataWrapper(t, kScatterShort[pick]);
            case SFSDataType::INT: return SFSDataWrapper(t, static_cast<int32_t>(kScatter[pick]));
            default: return SFSDataWrapper(t, kScatter[pick]);
            }
        }
        const int64_t e = edge();
        switch (t) {
        case SFSDataType::BYTE:
            // 0x80 and 0xff are -128 and -1 in a signed byte.
            return SFSDataWrapper(t, static_cast<uint8_t>(e == INT32_MAX ? 127 : e == INT32_MIN ? 0x80 : 0xff));
        case SFSDataType::SHORT:
            return SFSDataWrapper(t, static_cast<int16_t>(e == INT32_MAX ? INT16_MAX : e == INT32_MIN ? INT16_MIN : -1));
        case SFSDataType::INT:
            return SFSDataWrapper(t, static_cast<int32_t>(e));
        default:
            return SFSDataWrapper(t, e);
        }
    }
    if (t == SFSDataType::UTF_STRING || t == SFSDataType::TEXT) {
        const std::string& s = *v.get<std::string>();
        if (rule_ == Rule::TextAsInt) {
            int32_t k = 0;
            // "12" becomes 12; text that is no whole number becomes 0, so the field changes its
            // type in any case.
            return SFSDataWrapper(SFSDataType::INT, wholeNumber(s, &k) ? k : 0);
        }
        return SFSDataWrapper(t, text(s, path));
    }
    if (t == SFSDataType::SFS_OBJECT || t == SFSDataType::CLASS) {
        const auto* o = v.get<SFSObjectPtr>();
        // The outermost object is spared, since otherwise the whole message would be a single
        // null.
        if (rule_ == Rule::NullObjects && nested) return SFSDataWrapper();
        if (!o || !*o) return v;
        // Passing t on keeps a CLASS value a CLASS.
        return SFSDataWrapper(t, object(**o, path));
    }
    if (t == SFSDataType::SFS_ARRAY) {
        const auto* a = v.get<SFSArrayPtr>();
        if (!a || !*a) return v;
        return SFSDataWrapper(t, array(**a, path));
    }
    // Typed arrays: emptied, repeated, or their numbers and texts rewritten.
    return std::visit(
        [&](const auto& x) -> SFSDataWrapper {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, sfs::BoolArray> || std::is_same_v<T, sfs::FloatArray> ||
                          std::is_same_v<T, sfs::DoubleArray> || std::is_same_v<T, sfs::ByteArray> ||
                          std::is_same_v<T, sfs::ShortArray> || std::is_same_v<T, sfs::IntArray> ||
                          std::is_same_v<T, sfs::LongArray> || std::is_same_v<T, sfs::UtfStringArray>) {
                T out;
                if (rule_ == Rule::EmptyArrays) return SFSDataWrapper(t, out);
                if (rule_ == Rule::Repeat) {
                    // An empty array has no front() and stays empty.
                    if (!x.empty()) out.assign(static_cast<size_t>(arg_), x.front());
                    return SFSDataWrapper(t, out);
                }
                out = x;
                if constexpr (std::is_same_v<T, sfs::IntArray> || std::is_same_v<T, sfs::LongArray> ||
                              std::is_same_v<T, sfs::ShortArray>) {
                    // Shorts need limits of their own: cutting INT32_MAX down to 16 bits would
                    // give -1, not the largest short.
                    constexpr bool isShort = std::is_same_v<T, sfs::ShortArray>;
                    if (rule_ == Rule::Scatter) {
                        for (size_t i = 0; i < out.size(); ++i) {
                            const int pick = scatterPick(indexPath(path, i));
                            if (pick >= 0)
                                out[i] = static_cast<typename T::value_type>(isShort ? kScatterShort[pick] : kScatter[pick]);
                        }
                    } else if (isIntRule(rule_)) {
                        for (auto& e : out)
                            e = static_cast<typename T::value_type>(
                                isShort ? (edge() == INT32_MAX ? INT16_MAX : edge() == INT32_MIN ? INT16_MIN : -1) : edge());
                    }
                } else if constexpr (std::is_same_v<T, sfs::UtfStringArray>) {
                    // Only int-scatter looks at the path inside text(), so the other rules can
                    // share the array's.
                    for (size_t i = 0; i < out.size(); ++i)
                        out[i] = text(out[i], rule_ == Rule::Scatter ? indexPath(path, i) : path);
                }
                return SFSDataWrapper(t, out);
            } else {
                // Booleans, floating-point numbers and nulls end up here and pass unchanged.
                return v;
            }
        },
        v.value());
}

SFSArrayPtr Mutation::array(const SFSArray& a, uint64_t path) const {
    auto out = SFSArray::newInstance();
    if (rule_ == Rule::EmptyArrays) return out;
    if (rule_ == Rule::Repeat) {
        if (a.size() == 0) return out;
        // Rewritten once and then added arg_ times, so all copies are alike and the nested values
        // are not worked through again for each.
        const SFSDataWrapper first = value(*a.getElementAt(0), path, true);
        out->reserve(static_cast<size_t>(arg_));
        for (uint64_t i = 0; i < arg_; ++i) out->addData(first);
        return out;
    }
    out->reserve(a.size());
    // Under int-scatter each element chooses on its own; the other rules treat a list's rows alike.
    for (size_t i = 0; i < a.size(); ++i)
        out->addData(value(*a.getElementAt(i), rule_ == Rule::Scatter ? indexPath(path, i) : path, true));
    return out;
}

SFSObjectPtr Mutation::object(const SFSObject& o, uint64_t path) const {
    auto out = SFSObject::newInstance();
    out->reserve(o.size());
    for (const auto& e : o.entries()) {
        const uint64_t h = hashOn(path, e.key);
        // Drops about one key in four together with all that hangs below it. "drop-keys:2" picks
        // other keys than "drop-keys:1".
        if (rule_ == Rule::DropKeys && mix(h ^ mix(arg_)) % 4 == 0) continue;
        out->putData(e.key, value(e.data, h, true));
    }
    return out;
}

// Only int-scatter takes the salt, which lets messages with equal keys be hit in different places.
// drop-keys ignores it, so a key path is missing everywhere or nowhere.
uint64_t Mutation::root(const std::string& salt) const {
    return rule_ == Rule::Scatter && !salt.empty() ? hashOn(kRootPath, salt) : kRootPath;
}

// The result is a new object even when no rule is active.
SFSObjectPtr Mutation::apply(const SFSObject& o, const std::string& salt) const {
    if (!active()) {
        auto copy = SFSObject::newInstance();
        for (const auto& e : o.entries()) copy->putData(e.key, e.data);
        return copy;
    }
    return object(o, root(salt));
}

std::string Mutation::applyJson(const std::string& json, const std::string& salt) const {
    SFSDataWrapper v;
    // Text that does not parse is returned as it came, so a caller need not check first.
    if (!active() || !valueFromJson(json, &v)) return json;
    // Passes nested as false, which is how null-objects spares the outermost object.
    return jsonText(value(v, root(salt), false));
}

} // namespace devserver
