#include "platform/sfs/Codec.h"

#include <cstring>

namespace sfs {
namespace codec {
namespace {

// ---- writing ----

struct Writer {
    std::string& out;
    std::string* error;
    bool ok = true;

    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) {
        char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
        out.append(b, 2);
    }
    void u32(uint32_t v) {
        char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
        out.append(b, 4);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v >> 32));
        u32(static_cast<uint32_t>(v));
    }
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        u64(v);
    }
    bool fail(const std::string& why) {
        if (ok && error) *error = why;
        ok = false;
        return false;
    }
    bool count(size_t n, const char* what) {
        if (n > kMaxCount) return fail(std::string(what) + " has " + std::to_string(n) + " items, more than 32767");
        u16(static_cast<uint16_t>(n));
        return true;
    }
    bool utf(const std::string& s) {
        if (s.size() > kMaxUtfLength)
            return fail("UTF_STRING of " + std::to_string(s.size()) + " bytes is over 32767 (use TEXT)");
        u16(static_cast<uint16_t>(s.size()));
        out.append(s);
        return true;
    }
    bool big(const std::string& s) {
        if (s.size() > 0x7fffffffu) return fail("value over 2 GB");
        u32(static_cast<uint32_t>(s.size()));
        out.append(s);
        return true;
    }

    bool object(const SFSObject& o, int depth);
    bool array(const SFSArray& a, int depth);
    bool value(const SFSDataWrapper& w, int depth);
};

bool Writer::object(const SFSObject& o, int depth) {
    if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    u8(static_cast<uint8_t>(SFSDataType::SFS_OBJECT));
    if (!count(o.size(), "SFSObject")) return false;
    for (const auto& e : o.entries()) {
        if (e.key.empty() || e.key.size() > kMaxKeyLength)
            return fail("key of " + std::to_string(e.key.size()) + " bytes (1 to 255 allowed)");
        u16(static_cast<uint16_t>(e.key.size()));
        out.append(e.key);
        if (!value(e.data, depth)) return false;
    }
    return true;
}

bool Writer::array(const SFSArray& a, int depth) {
    if (depth > kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    u8(static_cast<uint8_t>(SFSDataType::SFS_ARRAY));
    if (!count(a.size(), "SFSArray")) return false;
    for (const auto& w : a.items())
        if (!value(w, depth)) return false;
    return true;
}

template <class T>
const T& need(const SFSDataWrapper& w) {
    static const T empty{};
    const T* p = w.get<T>();
    return p ? *p : empty;
}

bool Writer::value(const SFSDataWrapper& w, int depth) {
    const SFSDataType t = w.type();
    switch (t) {
    case SFSDataType::NULL_VALUE:
        u8(0);
        return true;
    case SFSDataType::SFS_OBJECT:
    case SFSDataType::CLASS: {
        const auto& p = need<boost::shared_ptr<SFSObject>>(w);
        if (t == SFSDataType::CLASS) u8(static_cast<uint8_t>(SFSDataType::CLASS));
        if (!p) {
            // An empty pointer is sent as an empty object rather than failing the whole message.
            u8(static_cast<uint8_t>(SFSDataType::SFS_OBJECT));
            u16(0);
            return true;
        }
        return object(*p, depth + 1);
    }
    case SFSDataType::SFS_ARRAY: {
        const auto& p = need<boost::shared_ptr<SFSArray>>(w);
        if (!p) {
            u8(static_cast<uint8_t>(SFSDataType::SFS_ARRAY));
            u16(0);
            return true;
        }
        return array(*p, depth + 1);
    }
    default:
        break;
    }
    u8(static_cast<uint8_t>(t));
    switch (t) {
    case SFSDataType::BOOL: u8(need<bool>(w) ? 1 : 0); return true;
    case SFSDataType::BYTE: u8(need<uint8_t>(w)); return true;
    case SFSDataType::SHORT: u16(static_cast<uint16_t>(need<int16_t>(w))); return true;
    case SFSDataType::INT: u32(static_cast<uint32_t>(need<int32_t>(w))); return true;
    case SFSDataType::LONG: u64(static_cast<uint64_t>(need<int64_t>(w))); return true;
    case SFSDataType::FLOAT: f32(need<float>(w)); return true;
    case SFSDataType::DOUBLE: f64(need<double>(w)); return true;
    case SFSDataType::UTF_STRING: return utf(need<std::string>(w));
    case SFSDataType::TEXT: return big(need<std::string>(w));
    case SFSDataType::BOOL_ARRAY: {
        const auto& v = need<BoolArray>(w);
        if (!count(v.size(), "BOOL_ARRAY")) return false;
        for (bool b : v) u8(b ? 1 : 0);
        return true;
    }
    case SFSDataType::BYTE_ARRAY: {
        const auto& v = need<ByteArray>(w);
        if (v.size() > 0x7fffffffu) return fail("BYTE_ARRAY over 2 GB");
        u32(static_cast<uint32_t>(v.size()));
        out.append(reinterpret_cast<const char*>(v.data()), v.size());
        return true;
    }
    case SFSDataType::SHORT_ARRAY: {
        const auto& v = need<ShortArray>(w);
        if (!count(v.size(), "SHORT_ARRAY")) return false;
        for (int16_t x : v) u16(static_cast<uint16_t>(x));
        return true;
    }
    case SFSDataType::INT_ARRAY: {
        const auto& v = need<IntArray>(w);
        if (!count(v.size(), "INT_ARRAY")) return false;
        for (int32_t x : v) u32(static_cast<uint32_t>(x));
        return true;
    }
    case SFSDataType::LONG_ARRAY: {
        const auto& v = need<LongArray>(w);
        if (!count(v.size(), "LONG_ARRAY")) return false;
        for (int64_t x : v) u64(static_cast<uint64_t>(x));
        return true;
    }
    case SFSDataType::FLOAT_ARRAY: {
        const auto& v = need<FloatArray>(w);
        if (!count(v.size(), "FLOAT_ARRAY")) return false;
        for (float x : v) f32(x);
        return true;
    }
    case SFSDataType::DOUBLE_ARRAY: {
        const auto& v = need<DoubleArray>(w);
        if (!count(v.size(), "DOUBLE_ARRAY")) return false;
        for (double x : v) f64(x);
        return true;
    }
    case SFSDataType::UTF_STRING_ARRAY: {
        const auto& v = need<UtfStringArray>(w);
        if (!count(v.size(), "UTF_STRING_ARRAY")) return false;
        for (const auto& s : v)
            if (!utf(s)) return false;
        return true;
    }
    default:
        return fail("cannot encode type code " + std::to_string(static_cast<int>(t)));
    }
}

// ---- reading ----

struct Reader {
    const uint8_t* p;
    size_t len;
    size_t pos = 0;
    std::string* error;
    bool ok = true;

    size_t left() const { return len - pos; }
    bool fail(const std::string& why) {
        if (ok && error) *error = why + " at byte " + std::to_string(pos);
        ok = false;
        return false;
    }
    bool need(size_t n, const char* what) {
        if (n > left()) return fail(std::string("truncated ") + what);
        return true;
    }
    uint8_t u8() { return p[pos++]; }
    uint16_t u16() {
        uint16_t v = static_cast<uint16_t>((p[pos] << 8) | p[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t v = (uint32_t(p[pos]) << 24) | (uint32_t(p[pos + 1]) << 16) | (uint32_t(p[pos + 2]) << 8) |
                     uint32_t(p[pos + 3]);
        pos += 4;
        return v;
    }
    uint64_t u64() {
        uint64_t hi = u32();
        return (hi << 32) | u32();
    }
    float f32() {
        uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    double f64() {
        uint64_t v = u64();
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    // A u16 element count whose elements take at least elemSize bytes each.
    bool count(size_t elemSize, const char* what, size_t* n) {
        if (!need(2, what)) return false;
        *n = u16();
        if (*n * elemSize > left()) return fail(std::string(what) + " count beyond the data");
        return true;
    }
    bool utf(std::string* s, const char* what) {
        if (!need(2, what)) return false;
        size_t n = u16();
        if (!need(n, what)) return false;
        s->assign(reinterpret_cast<const char*>(p + pos), n);
        pos += n;
        return true;
    }
    bool bigLength(size_t* n, const char* what) {
        if (!need(4, what)) return false;
        uint32_t v = u32();
        if (v > 0x7fffffffu) return fail(std::string("negative length of ") + what);
        if (v > left()) return fail(std::string(what) + " length beyond the data");
        *n = v;
        return true;
    }

    boost::shared_ptr<SFSObject> object(int depth);
    boost::shared_ptr<SFSArray> array(int depth);
    bool value(SFSDataWrapper* out, int depth);
};

boost::shared_ptr<SFSObject> Reader::object(int depth) {
    if (depth > kMaxDepth) {
        fail("nesting deeper than " + std::to_string(kMaxDepth));
        return nullptr;
    }
    if (!need(1, "object")) return nullptr;
    if (u8() != static_cast<uint8_t>(SFSDataType::SFS_OBJECT)) {
        --pos;
        fail("not an SFSObject");
        return nullptr;
    }
    size_t n;
    // Each entry holds at least a 2-byte key length, one key byte and a type byte.
    if (!count(4, "SFSObject", &n)) return nullptr;
    auto obj = SFSObject::newInstance();
    obj->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::string key;
        if (!utf(&key, "key")) return nullptr;
        if (key.empty() || key.size() > kMaxKeyLength) {
            fail("key of " + std::to_string(key.size()) + " bytes");
            return nullptr;
        }
        SFSDataWrapper w;
        if (!value(&w, depth)) return nullptr;
        obj->putData(std::move(key), std::move(w));
    }
    return obj;
}

boost::shared_ptr<SFSArray> Reader::array(int depth) {
    if (depth > kMaxDepth) {
        fail("nesting deeper than " + std::to_string(kMaxDepth));
        return nullptr;
    }
    if (!need(1, "array")) return nullptr;
    if (u8() != static_cast<uint8_t>(SFSDataType::SFS_ARRAY)) {
        --pos;
        fail("not an SFSArray");
        return nullptr;
    }
    size_t n;
    if (!count(1, "SFSArray", &n)) return nullptr;
    auto arr = SFSArray::newInstance();
    arr->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        SFSDataWrapper w;
        if (!value(&w, depth)) return nullptr;
        arr->addData(std::move(w));
    }
    return arr;
}

bool Reader::value(SFSDataWrapper* out, int depth) {
    if (!need(1, "type")) return false;
    const uint8_t code = p[pos];
    if (code > kMaxTypeCode) return fail("unknown type code " + std::to_string(code));
    const auto t = static_cast<SFSDataType>(code);
    // Nested containers start with their own marker, which is the type byte itself.
    if (t == SFSDataType::SFS_OBJECT) {
        auto o = object(depth + 1);
        if (!o) return false;
        *out = SFSDataWrapper(t, std::move(o));
        return true;
    }
    if (t == SFSDataType::SFS_ARRAY) {
        auto a = array(depth + 1);
        if (!a) return false;
        *out = SFSDataWrapper(t, std::move(a));
        return true;
    }
    ++pos;
    switch (t) {
    case SFSDataType::NULL_VALUE: *out = SFSDataWrapper(); return true;
    case SFSDataType::BOOL: {
        if (!need(1, "BOOL")) return false;
        uint8_t b = u8();
        if (b > 1) return fail("BOOL value " + std::to_string(b));
        *out = SFSDataWrapper(t, b == 1);
        return true;
    }
    case SFSDataType::BYTE:
        if (!need(1, "BYTE")) return false;
        *out = SFSDataWrapper(t, u8());
        return true;
    case SFSDataType::SHORT:
        if (!need(2, "SHORT")) return false;
        *out = SFSDataWrapper(t, static_cast<int16_t>(u16()));
        return true;
    case SFSDataType::INT:
        if (!need(4, "INT")) return false;
        *out = SFSDataWrapper(t, static_cast<int32_t>(u32()));
        return true;
    case SFSDataType::LONG:
        if (!need(8, "LONG")) return false;
        *out = SFSDataWrapper(t, static_cast<int64_t>(u64()));
        return true;
    case SFSDataType::FLOAT:
        if (!need(4, "FLOAT")) return false;
        *out = SFSDataWrapper(t, f32());
        return true;
    case SFSDataType::DOUBLE:
        if (!need(8, "DOUBLE")) return false;
        *out = SFSDataWrapper(t, f64());
        return true;
    case SFSDataType::UTF_STRING: {
        std::string s;
        if (!utf(&s, "UTF_STRING")) return false;
        *out = SFSDataWrapper(t, std::move(s));
        return true;
    }
    case SFSDataType::TEXT: {
        size_t n;
        if (!bigLength(&n, "TEXT")) return false;
        *out = SFSDataWrapper(t, std::string(reinterpret_cast<const char*>(p + pos), n));
        pos += n;
        return true;
    }
    case SFSDataType::BOOL_ARRAY: {
        size_t n;
        if (!count(1, "BOOL_ARRAY", &n)) return false;
        BoolArray v(n);
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = u8();
            if (b > 1) return fail("BOOL value " + std::to_string(b));
            v[i] = b == 1;
        }
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::BYTE_ARRAY: {
        size_t n;
        if (!bigLength(&n, "BYTE_ARRAY")) return false;
        *out = SFSDataWrapper(t, ByteArray(p + pos, p + pos + n));
        pos += n;
        return true;
    }
    case SFSDataType::SHORT_ARRAY: {
        size_t n;
        if (!count(2, "SHORT_ARRAY", &n)) return false;
        ShortArray v(n);
        for (auto& x : v) x = static_cast<int16_t>(u16());
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::INT_ARRAY: {
        size_t n;
        if (!count(4, "INT_ARRAY", &n)) return false;
        IntArray v(n);
        for (auto& x : v) x = static_cast<int32_t>(u32());
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::LONG_ARRAY: {
        size_t n;
        if (!count(8, "LONG_ARRAY", &n)) return false;
        LongArray v(n);
        for (auto& x : v) x = static_cast<int64_t>(u64());
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::FLOAT_ARRAY: {
        size_t n;
        if (!count(4, "FLOAT_ARRAY", &n)) return false;
        FloatArray v(n);
        for (auto& x : v) x = f32();
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::DOUBLE_ARRAY: {
        size_t n;
        if (!count(8, "DOUBLE_ARRAY", &n)) return false;
        DoubleArray v(n);
        for (auto& x : v) x = f64();
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::UTF_STRING_ARRAY: {
        size_t n;
        if (!count(2, "UTF_STRING_ARRAY", &n)) return false;
        UtfStringArray v(n);
        for (auto& s : v)
            if (!utf(&s, "UTF_STRING_ARRAY item")) return false;
        *out = SFSDataWrapper(t, std::move(v));
        return true;
    }
    case SFSDataType::CLASS: {
        // A serialized class is an object ($C, $F) after the CLASS type byte.
        auto o = object(depth + 1);
        if (!o) return false;
        *out = SFSDataWrapper(t, std::move(o));
        return true;
    }
    default:
        return fail("unknown type code " + std::to_string(code));
    }
}

} // namespace

bool encodeObject(const SFSObject& obj, std::string& out, std::string* error) {
    Writer w{out, error};
    return w.object(obj, 0);
}

bool encodeArray(const SFSArray& arr, std::string& out, std::string* error) {
    Writer w{out, error};
    return w.array(arr, 0);
}

boost::shared_ptr<SFSObject> decodeObject(const uint8_t* data, size_t len, std::string* error) {
    Reader r{data, len, 0, error};
    auto o = r.object(0);
    if (o && r.pos != len) {
        r.fail("trailing bytes after the object");
        return nullptr;
    }
    return o;
}

boost::shared_ptr<SFSArray> decodeArray(const uint8_t* data, size_t len, std::string* error) {
    Reader r{data, len, 0, error};
    auto a = r.array(0);
    if (a && r.pos != len) {
        r.fail("trailing bytes after the array");
        return nullptr;
    }
    return a;
}

} // namespace codec
} // namespace sfs
