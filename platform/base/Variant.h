#pragma once
// Variant values: every request's parameters, every reply and every plist pass through these.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Variant;
using VariantList = std::vector<Variant>;
using VariantMap = std::map<std::string, Variant>;
using VariantIntMap = std::map<int, Variant>;

class Variant {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    Variant() = default;
    Variant(unsigned char v);
    Variant(int v);
    Variant(unsigned int v);
    Variant(long v);
    Variant(long long v);
    Variant(float v);
    Variant(double v);
    Variant(bool v);
    Variant(const char* v);
    Variant(std::string v);
    Variant(VariantList v);
    Variant(VariantMap v);
    Variant(VariantIntMap v);

    Variant(const Variant& o);
    Variant(Variant&& o) noexcept;
    Variant& operator=(const Variant& o);
    Variant& operator=(Variant&& o) noexcept;
    ~Variant();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    bool isNumber() const;

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    long long asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    // The stored text itself, without a copy; nullptr unless the value is a STRING.
    const std::string* textIf() const { return type_ == Type::STRING ? &str_ : nullptr; }

    // Read-only views; an empty shared one for any other kind.
    const VariantList& asList() const;
    const VariantMap& asMap() const;
    const VariantIntMap& asIntKeyMap() const;

    // Mutable views; turn the value into that kind first when it is another.
    VariantList& list();
    VariantMap& map();
    VariantIntMap& intKeyMap();

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    std::string description(int indent = 0) const;

private:
    void clear();
    void copyFrom(const Variant& o);

    Type type_ = Type::NONE;
    union {
        long long i_ = 0;
        unsigned int u_;
        float f_;
        double d_;
        bool b_;
        unsigned char byte_;
    };
    std::string str_;
    std::unique_ptr<VariantList> list_;
    std::unique_ptr<VariantMap> map_;
    std::unique_ptr<VariantIntMap> intMap_;
};

const char* variantTypeName(Variant::Type t);

// Lookups for reply handling: an absent key is told from an empty value.
const Variant* vfind(const VariantMap& m, const std::string& key);
int vInt(const VariantMap& m, const std::string& key, int def = 0);
long long vInt64(const VariantMap& m, const std::string& key, long long def = 0);
double vDouble(const VariantMap& m, const std::string& key, double def = 0.0);
bool vBool(const VariantMap& m, const std::string& key, bool def = false);
std::string vString(const VariantMap& m, const std::string& key, const std::string& def = "");
const VariantMap& vMap(const VariantMap& m, const std::string& key);
const VariantList& vList(const VariantMap& m, const std::string& key);

} // namespace eng
