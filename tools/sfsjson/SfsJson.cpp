/*
 * Converts SFS objects and arrays to typed JSON text and back, and joins that text to the binary
 * form. Writing recurses over the containers to build a cJSON tree, which is then printed. Reading
 * parses the text into such a tree, then Parser walks it with a matching recursion, checks each
 * value against its type name and stops at the first failure with a message. The binary functions
 * put the codec and the packet framing at the other end of these two paths. Both directions must
 * agree on the JSON form of a type, so valueJson and Parser::value have to change together.
 */
#include "tools/sfsjson/SfsJson.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/sfs/Codec.h"
#include "platform/sfs/Packet.h"

namespace sfs {
namespace json {

namespace {

// Up to this magnitude a double can hold every integer. Above it neighbours start to merge:
// 9007199254740993 becomes 9007199254740992.
constexpr double kExact = 9007199254740992.0; // 2^53

// Deleting a cJSON node also deletes its children, so a JsonPtr may hold only the root of a tree,
// never a node already added to a parent.
struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// JSON has no literal for NaN or the infinities, so they become strings. Parser::dbl accepts
// exactly these three spellings, so a change here needs the same change there.
cJSON* number(double d) {
    if (std::isnan(d)) return cJSON_CreateString("NaN");
    if (std::isinf(d)) return cJSON_CreateString(d > 0 ? "Infinity" : "-Infinity");
    return cJSON_CreateNumber(d);
}

cJSON* longValue(int64_t v) {
    if (std::fabs(static_cast<double>(v)) <= kExact) return cJSON_CreateNumber(static_cast<double>(v));
    return cJSON_CreateString(std::to_string(v).c_str());
}

cJSON* objectJson(const SFSObject& o);
cJSON* arrayJson(const SFSArray& a);

// Each node returned by f is handed to arr, which then owns it. An empty vector gives an empty
// JSON array.
template <class V, class F>
cJSON* list(const V& v, F f) {
    cJSON* arr = cJSON_CreateArray();
    for (const auto& x : v) cJSON_AddItemToArray(arr, f(x));
    return arr;
}

// Wraps the value in an object with one member whose key is the type name, such as {"INT": 7}. The
// C++ type in each get must be the one stored for that tag; Parser::value builds its wrappers with
// the same pairs.
cJSON* valueJson(const SFSDataWrapper& w) {
    cJSON* v = nullptr;
    switch (w.type()) {
    case SFSDataType::NULL_VALUE: v = cJSON_CreateNull(); break;
    case SFSDataType::BOOL: v = cJSON_CreateBool(*w.get<bool>()); break;
    case SFSDataType::BYTE: v = cJSON_CreateNumber(*w.get<uint8_t>()); break;
    case SFSDataType::SHORT: v = cJSON_CreateNumber(*w.get<int16_t>()); break;
    case SFSDataType::INT: v = cJSON_CreateNumber(*w.get<int32_t>()); break;
    case SFSDataType::LONG: v = longValue(*w.get<int64_t>()); break;
    case SFSDataType::FLOAT: v = number(*w.get<float>()); break;
    case SFSDataType::DOUBLE: v = number(*w.get<double>()); break;
    case SFSDataType::UTF_STRING:
    case SFSDataType::TEXT: v = cJSON_CreateString(w.get<std::string>()->c_str()); break;
    case SFSDataType::BOOL_ARRAY: v = list(*w.get<BoolArray>(), [](bool b) { return cJSON_CreateBool(b); }); break;
    case SFSDataType::BYTE_ARRAY: {
        const auto& b = *w.get<ByteArray>();
        v = cJSON_CreateString(bytesToHex(std::string(b.begin(), b.end())).c_str());
        break;
    }
    case SFSDataType::SHORT_ARRAY: v = list(*w.get<ShortArray>(), [](int16_t x) { return cJSON_CreateNumber(x); }); break;
    case SFSDataType::INT_ARRAY: v = list(*w.get<IntArray>(), [](int32_t x) { return cJSON_CreateNumber(x); }); break;
    case SFSDataType::LONG_ARRAY: v = list(*w.get<LongArray>(), longValue); break;
    case SFSDataType::FLOAT_ARRAY: v = list(*w.get<FloatArray>(), [](float x) { return number(x); }); break;
    case SFSDataType::DOUBLE_ARRAY: v = list(*w.get<DoubleArray>(), number); break;
    case SFSDataType::UTF_STRING_ARRAY:
        v = list(*w.get<UtfStringArray>(), [](const std::string& s) { return cJSON_CreateString(s.c_str()); });
        break;
    // A null pointer is written as an empty container, so after reading back it is an empty array
    // rather than a null one. The object case below does the same.
    case SFSDataType::SFS_ARRAY: {
        const auto& p = *w.get<SFSArrayPtr>();
        v = p ? arrayJson(*p) : cJSON_CreateArray();
        break;
    }
    // CLASS has the same JSON body as a plain object; only the type name keeps the two apart.
    case SFSDataType::SFS_OBJECT:
    case SFSDataType::CLASS: {
        const auto& p = *w.get<SFSObjectPtr>();
        v = p ? objectJson(*p) : cJSON_CreateObject();
        break;
    }
    }
    cJSON* typed = cJSON_CreateObject();
    cJSON_AddItemToObject(typed, typeName(w.type()), v);
    return typed;
}

// Recurses through valueJson, which calls back here or into arrayJson for nested containers. The
// caller owns the returned tree.
cJSON* objectJson(const SFSObject& o) {
    cJSON* j = cJSON_CreateObject();
    for (const auto& e : o.entries()) cJSON_AddItemToObject(j, e.key.c_str(), valueJson(e.data));
    return j;
}

cJSON* arrayJson(const SFSArray& a) {
    cJSON* j = cJSON_CreateArray();
    for (const auto& w : a.items()) cJSON_AddItemToArray(j, valueJson(w));
    return j;
}

// cJSON allocates the text, so it is copied and then released with cJSON_free. If printing fails
// the result is an empty string. The tree stays with the caller.
std::string print(cJSON* j, bool pretty) {
    char* s = pretty ? cJSON_Print(j) : cJSON_PrintUnformatted(j);
    std::string out = s ? s : "";
    cJSON_free(s);
    return out;
}

// ---- reading ----

struct Parser {
    // May be null when the caller wants no message.
    std::string* error;
    // Place of the value being read, used as the prefix of messages. For the root it is empty and
    // no prefix is written.
    std::string path;

    // Records only the first message, so outer levels cannot overwrite the precise one; a string
    // that already holds text is left alone too. The constant false lets callers write return
    // fail(...). A message looks like "/a[2]/b: integer out of range".
    bool fail(const std::string& why) {
        if (error && error->empty()) *error = (path.empty() ? "" : path + ": ") + why;
        return false;
    }

    // Accepts a JSON number or one of the three strings that number() writes. Other strings are
    // refused, even "1.5".
    bool dbl(const cJSON* j, double* out) {
        if (cJSON_IsNumber(j)) {
            *out = j->valuedouble;
            return true;
        }
        if (cJSON_IsString(j)) {
            std::string s = j->valuestring;
            if (s == "NaN") *out = std::numeric_limits<double>::quiet_NaN();
            else if (s == "Infinity") *out = std::numeric_limits<double>::infinity();
            else if (s == "-Infinity") *out = -std::numeric_limits<double>::infinity();
            else return fail("not a number: " + s);
            return true;
        }
        return fail("not a number");
    }

    // Reads an integer from a JSON number or a decimal string and checks it against lo and hi,
    // both inclusive. The string form exists for LONG values beyond 2^53, but the other integer
    // types accept it as well.
    bool integer(const cJSON* j, int64_t lo, int64_t hi, int64_t* out) {
        if (cJSON_IsString(j)) {
            char* end = nullptr;
            // strtoll reports overflow through errno and does not clear it on success, so an old
            // value would look like a failure.
            errno = 0;
            long long v = std::strtoll(j->valuestring, &end, 10);
            // *end catches trailing text as in "12x", and end == j->valuestring catches a string
            // without digits.
            if (errno || !end || *end || end == j->valuestring) return fail("not an integer");
            *out = v;
        } else if (cJSON_IsNumber(j)) {
            double d = j->valuedouble;
            // Fractions such as 1.5 fail the floor test. The magnitude test must come before the
            // cast, because converting a double outside the int64_t range is undefined.
            if (d != std::floor(d) || std::fabs(d) > kExact) return fail("not an exact integer");
            *out = static_cast<int64_t>(d);
        } else {
            return fail("not an integer");
        }
        // Values outside the type are refused, not wrapped: 300 for a BYTE fails here instead of
        // becoming 44.
        if (*out < lo || *out > hi) return fail("integer out of range");
        return true;
    }

    // Reads the elements in order and stops at the first one that each refuses; each reports the
    // reason itself. The path gets no index here, so the message names the whole array. Elements
    // read before a failure stay in out, and the callers drop them.
    template <class T, class F>
    bool list(const cJSON* j, std::vector<T>* out, F each) {
        if (!cJSON_IsArray(j)) return fail("expected a JSON array");
        for (const cJSON* c = j->child; c; c = c->next) {
            T v;
            if (!each(c, &v)) return false;
            out->push_back(v);
        }
        return true;
    }

    // The limits come from T, so 40000 in a SHORT_ARRAY fails against 32767 before the narrowing
    // cast.
    template <class T>
    bool ints(const cJSON* j, std::vector<T>* out) {
        return list(j, out, [&](const cJSON* c, T* v) {
            int64_t x;
            if (!integer(c, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &x)) return false;
            *v = static_cast<T>(x);
            return true;
        });
    }

    SFSObjectPtr object(const cJSON* j, int depth);
    SFSArrayPtr array(const cJSON* j, int depth);
    bool value(const cJSON* typed, SFSDataWrapper* out, int depth);
};

SFSObjectPtr Parser::object(const cJSON* j, int depth) {
    // Bounds the recursion on nested input. The root has depth 0 and each nested container adds
    // one. The comma expression records the message and then yields nullptr.
    if (depth > codec::kMaxDepth) return fail("nested too deep"), nullptr;
    if (!cJSON_IsObject(j)) return fail("expected a JSON object"), nullptr;
    auto o = SFSObject::newInstance();
    // Nested calls change path, so each member's place is built from this copy; otherwise the
    // second key would be appended to the first. On success path is put back for the caller, while
    // after a failure its value no longer matters.
    const std::string base = path;
    for (const cJSON* c = j->child; c; c = c->next) {
        path = base + "/" + c->string;
        SFSDataWrapper w;
        if (!value(c, &w, depth)) return nullptr;
        o->putData(c->string, std::move(w));
    }
    path = base;
    return o;
}

SFSArrayPtr Parser::array(const cJSON* j, int depth) {
    if (depth > codec::kMaxDepth) return fail("nested too deep"), nullptr;
    if (!cJSON_IsArray(j)) return fail("expected a JSON array"), nullptr;
    auto a = SFSArray::newInstance();
    const std::string base = path;
    int i = 0;
    for (const cJSON* c = j->child; c; c = c->next, ++i) {
        // Elements are counted from 0, so the second element under /list is reported as /list[1].
        path = base + "[" + std::to_string(i) + "]";
        SFSDataWrapper w;
        if (!value(c, &w, depth)) return nullptr;
        a->addData(std::move(w));
    }
    path = base;
    return a;
}

// Reads one typed value. The wrapper must have exactly one member, so {} and {"INT": 1, "LONG": 2}
// both fail. The depth is passed on unchanged by object and array, and grows only in the container
// cases below.
bool Parser::value(const cJSON* typed, SFSDataWrapper* out, int depth) {
    if (!cJSON_IsObject(typed) || !typed->child || typed->child->next)
        return fail("expected {\"TYPE\": value}");
    const cJSON* v = typed->child;
    SFSDataType t;
    if (!typeFromName(v->string, &t)) return fail(std::string("unknown type ") + v->string);
    int64_t x;
    double d;
    switch (t) {
    // The type name alone decides; the JSON value beside it is not looked at.
    case SFSDataType::NULL_VALUE: *out = SFSDataWrapper(); return true;
    case SFSDataType::BOOL:
        if (!cJSON_IsBool(v)) return fail("expected true or false");
        *out = SFSDataWrapper(t, cJSON_IsTrue(v) != 0);
        return true;
    case SFSDataType::BYTE:
        // BYTE is unsigned here, matching the uint8_t that valueJson writes, so -1 is refused.
        if (!integer(v, 0, 255, &x)) return false;
        *out = SFSDataWrapper(t, static_cast<uint8_t>(x));
        return true;
    case SFSDataType::SHORT:
        if (!integer(v, INT16_MIN, INT16_MAX, &x)) return false;
        *out = SFSDataWrapper(t, static_cast<int16_t>(x));
        return true;
    case SFSDataType::INT:
        if (!integer(v, INT32_MIN, INT32_MAX, &x)) return false;
        *out = SFSDataWrapper(t, static_cast<int32_t>(x));
        return true;
    case SFSDataType::LONG:
        // The full range is reachable only through the string form, since integer() refuses JSON
        // numbers above 2^53.
        if (!integer(v, INT64_MIN, INT64_MAX, &x)) return false;
        *out = SFSDataWrapper(t, x);
        return true;
    case SFSDataType::FLOAT:
        if (!dbl(v, &d)) return false;
        *out = SFSDataWrapper(t, static_cast<float>(d));
        return true;
    case SFSDataType::DOUBLE:
        if (!dbl(v, &d)) return false;
        *out = SFSDataWrapper(t, d);
        return true;
    case SFSDataType::UTF_STRING:
    case SFSDataType::TEXT:
        if (!cJSON_IsString(v)) return fail("expected a string");
        *out = SFSDataWrapper(t, std::string(v->valuestring));
        return true;
    case SFSDataType::BOOL_ARRAY: {
        BoolArray b;
        if (!list(v, &b, [&](const cJSON* c, bool* r) {
                if (!cJSON_IsBool(c)) return fail("expected true or false");
                *r = cJSON_IsTrue(c) != 0;
                return true;
            }))
            return false;
        *out = SFSDataWrapper(t, std::move(b));
        return true;
    }
    case SFSDataType::BYTE_ARRAY: {
        std::string bytes;
        // An empty string gives an empty array, while an odd number of digits fails.
        if (!cJSON_IsString(v) || !hexToBytes(v->valuestring, bytes)) return fail("expected hex text");
        *out = SFSDataWrapper(t, ByteArray(bytes.begin(), bytes.end()));
        return true;
    }
    case SFSDataType::SHORT_ARRAY: {
        ShortArray a;
        if (!ints(v, &a)) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::INT_ARRAY: {
        IntArray a;
        if (!ints(v, &a)) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::LONG_ARRAY: {
        LongArray a;
        if (!ints(v, &a)) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::FLOAT_ARRAY: {
        FloatArray a;
        if (!list(v, &a, [&](const cJSON* c, float* r) {
                double dd;
                if (!dbl(c, &dd)) return false;
                *r = static_cast<float>(dd);
                return true;
            }))
            return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::DOUBLE_ARRAY: {
        DoubleArray a;
        if (!list(v, &a, [&](const cJSON* c, double* r) { return dbl(c, r); })) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::UTF_STRING_ARRAY: {
        UtfStringArray a;
        if (!list(v, &a, [&](const cJSON* c, std::string* r) {
                if (!cJSON_IsString(c)) return fail("expected a string");
                *r = c->valuestring;
                return true;
            }))
            return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::SFS_ARRAY: {
        auto a = array(v, depth + 1);
        // A null result means the nested call has already recorded its message, so none is added
        // here.
        if (!a) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    case SFSDataType::SFS_OBJECT:
    // Both types are read as objects, and t carries the original tag into the wrapper.
    case SFSDataType::CLASS: {
        auto o = object(v, depth + 1);
        if (!o) return false;
        *out = SFSDataWrapper(t, std::move(o));
        return true;
    }
    }
    return fail("unknown type");
}

JsonPtr parse(const std::string& text, std::string* error) {
    JsonPtr j(cJSON_ParseWithLength(text.data(), text.size()));
    if (!j && error) *error = "invalid JSON";
    return j;
}

} // namespace

std::string objectToJson(const SFSObject& o, bool pretty) {
    JsonPtr j(objectJson(o));
    return print(j.get(), pretty);
}

std::string arrayToJson(const SFSArray& a, bool pretty) {
    JsonPtr j(arrayJson(a));
    return print(j.get(), pretty);
}

SFSObjectPtr objectFromJson(const std::string& text, std::string* error) {
    auto j = parse(text, error);
    if (!j) return nullptr;
    // The syntax check is done by now, so the parser reports only errors of structure, type and
    // range. It starts with an empty path at depth 0.
    Parser p{error, ""};
    return p.object(j.get(), 0);
}

SFSArrayPtr arrayFromJson(const std::string& text, std::string* error) {
    auto j = parse(text, error);
    if (!j) return nullptr;
    Parser p{error, ""};
    return p.array(j.get(), 0);
}

// Chooses the input form by its first byte: the tag of an object or of an array means a raw
// container, and any other value is taken as the start of framed packets. out is assigned only on
// success.
bool binaryToJson(const std::string& bytes, std::string& out, std::string* error, bool pretty) {
    if (bytes.empty()) {
        if (error) *error = "no input";
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t first = data[0];
    if (first == static_cast<uint8_t>(SFSDataType::SFS_OBJECT)) {
        auto o = codec::decodeObject(data, bytes.size(), error);
        if (!o) return false;
        out = objectToJson(*o, pretty);
        return true;
    }
    if (first == static_cast<uint8_t>(SFSDataType::SFS_ARRAY)) {
        auto a = codec::decodeArray(data, bytes.size(), error);
        if (!a) return false;
        out = arrayToJson(*a, pretty);
        return true;
    }
    // Framed packets: a capture may hold several.
    PacketReader reader(std::numeric_limits<uint32_t>::max());
    JsonPtr list(cJSON_CreateArray());
    // The callback has no return value to stop feed with, so this flag makes it skip the payloads
    // after a failed decode. That also keeps the error of the first bad packet.
    bool ok = true;
    reader.feed(data, bytes.size(), [&](std::string& payload) {
        if (!ok) return;
        auto o = codec::decodeObject(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), error);
        if (!o) {
            ok = false;
            return;
        }
        cJSON_AddItemToArray(list.get(), objectJson(*o));
    });
    // A decode failure is tested first because its message is already in *error, and the reader's
    // message would replace it.
    if (!ok) return false;
    if (reader.failed()) {
        if (error) *error = reader.error();
        return false;
    }
    // A capture that ends inside a packet fails as a whole, and the packets already decoded are
    // dropped.
    if (reader.midPacket()) {
        if (error) *error = "the last packet is cut short";
        return false;
    }
    out = print(list.get(), pretty);
    return true;
}

bool jsonToBinary(const std::string& text, bool framed, std::string& out, std::string* error) {
    auto j = parse(text, error);
    if (!j) return false;
    Parser p{error, ""};
    out.clear();
    // An array root is encoded raw even when framed is set. Anything else goes to p.object, which
    // refuses a root such as 5 or "a".
    if (cJSON_IsArray(j.get())) {
        auto a = p.array(j.get(), 0);
        return a && codec::encodeArray(*a, out, error);
    }
    auto o = p.object(j.get(), 0);
    if (!o) return false;
    std::string raw;
    if (!codec::encodeObject(*o, raw, error)) return false;
    if (!framed) {
        out = std::move(raw);
        return true;
    }
    // The size limit is the largest uint32_t, the same as for the reader in binaryToJson.
    return framePayload(raw, kDefaultCompressionThreshold, std::numeric_limits<uint32_t>::max(), out, error);
}

// Pairs digits through hi, which holds the first digit of a pair or -1 when none is waiting. For
// "4f", hi becomes 4, then 4 * 16 + 15 gives 79. Whitespace is skipped even inside a pair. On
// failure out keeps the bytes decoded so far.
bool hexToBytes(const std::string& hex, std::string& out) {
    out.clear();
    int hi = -1;
    for (char c : hex) {
        // isspace is undefined for negative values other than EOF, which a plain char may hold,
        // hence the cast.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return false;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<char>(hi * 16 + v));
            hi = -1;
        }
    }
    // A waiting digit means an odd count, as in "80 0". Text without digits succeeds with no
    // bytes.
    return hi < 0;
}

std::string bytesToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type keeps both indexes within 0 to 15: 0xAF gives 10 and 15, so "af". A
    // negative char would shift to a negative index.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

} // namespace json
} // namespace sfs
