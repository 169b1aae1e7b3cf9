#pragma once
// One typed value of an SFSObject entry or SFSArray element.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/sfs/SFSDataType.h"

namespace sfs {

class SFSObject;
class SFSArray;

using BoolArray = std::vector<bool>;
using ByteArray = std::vector<uint8_t>;
using ShortArray = std::vector<int16_t>;
using IntArray = std::vector<int32_t>;
using LongArray = std::vector<int64_t>;
using FloatArray = std::vector<float>;
using DoubleArray = std::vector<double>;
using UtfStringArray = std::vector<std::string>;

class SFSDataWrapper {
public:
    // UTF_STRING and TEXT share std::string, SFS_OBJECT and CLASS share the object pointer:
    // the type tag tells them apart.
    using Value = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, int64_t, float, double, std::string,
                               BoolArray, ByteArray, ShortArray, IntArray, LongArray, FloatArray, DoubleArray,
                               UtfStringArray, boost::shared_ptr<SFSArray>, boost::shared_ptr<SFSObject>>;

    SFSDataWrapper() = default;
    // A value that does not fit the type (say FLOAT with a double) becomes NULL rather than
    // leaving a tag that lies about what is stored.
    template <class T>
    SFSDataWrapper(SFSDataType t, T&& v) : type_(t), value_(std::forward<T>(v)) {
        if (value_.index() != storageIndex(t)) {
            type_ = SFSDataType::NULL_VALUE;
            value_ = std::monostate();
        }
    }

    SFSDataType type() const { return type_; }
    const Value& value() const { return value_; }
    Value& value() { return value_; }

    // Pointer to the stored value when it holds a T, otherwise nullptr.
    template <class T>
    const T* get() const { return std::get_if<T>(&value_); }

    // Any integer width (BYTE, SHORT, INT, LONG) as a 64-bit value; false for other types.
    bool integerValue(int64_t* out) const;
    // Any integer or floating type as a double; false for other types.
    bool numberValue(double* out) const;

private:
    // The alternatives are declared in type-code order; TEXT and CLASS reuse string and object.
    static constexpr size_t storageIndex(SFSDataType t) {
        return t == SFSDataType::TEXT ? 8 : t == SFSDataType::CLASS ? 18 : static_cast<size_t>(t);
    }

    SFSDataType type_ = SFSDataType::NULL_VALUE;
    Value value_;
};

} // namespace sfs
