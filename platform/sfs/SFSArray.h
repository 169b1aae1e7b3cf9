/*
 * Declares a growable list whose elements each carry their own type, used as a value inside other
 * arrays and objects and as the root of a binary message. Elements go in through the add methods,
 * which end in addData, and come out by index through lenient getters. Getters that return a
 * reference point into the list or at a shared empty value, so the result should not be kept
 * across a change to the list.
 */
#pragma once
// An ordered list of typed values.
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "platform/sfs/SFSDataWrapper.h"

namespace sfs {

class SFSArray {
public:
    static boost::shared_ptr<SFSArray> newInstance();
    // Decodes the binary form; nullptr (and *error set when given) on malformed input.
    static boost::shared_ptr<SFSArray> newFromBinaryData(const void* data, size_t len, std::string* error = nullptr);

    size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }
    // Only sets capacity; size() stays the same and no index becomes valid.
    void reserve(size_t n) { items_.reserve(n); }
    bool isNull(size_t index) const;
    bool removeElementAt(size_t index);
    // nullptr when the index is out of range.
    const SFSDataWrapper* getElementAt(size_t index) const;
    // NULL_VALUE when out of range.
    SFSDataType getType(size_t index) const;

    // Taken by value and moved, so a temporary wrapper is stored without copying its contents.
    void addData(SFSDataWrapper value) { items_.push_back(std::move(value)); }
    void addNull();
    void addBool(bool v);
    void addByte(uint8_t v);
    void addShort(int16_t v);
    void addInt(int32_t v);
    void addLong(int64_t v);
    void addFloat(float v);
    void addDouble(double v);
    void addUtfString(std::string v);
    void addText(std::string v);
    void addBoolArray(BoolArray v);
    void addByteArray(ByteArray v);
    void addShortArray(ShortArray v);
    void addIntArray(IntArray v);
    void addLongArray(LongArray v);
    void addFloatArray(FloatArray v);
    void addDoubleArray(DoubleArray v);
    void addUtfStringArray(UtfStringArray v);
    void addSFSArray(boost::shared_ptr<SFSArray> v);
    void addSFSObject(boost::shared_ptr<SFSObject> v);
    void addClass(boost::shared_ptr<SFSObject> v);

    // Same leniency as the SFSObject getters; zero / empty out of range.
    bool getBool(size_t i) const;
    uint8_t getByte(size_t i) const;
    int16_t getShort(size_t i) const;
    int32_t getInt(size_t i) const;
    int64_t getLong(size_t i) const;
    float getFloat(size_t i) const;
    double getDouble(size_t i) const;
    const std::string& getUtfString(size_t i) const;
    // UTF_STRING and TEXT elements are both read by getUtfString, so either getter works for
    // either type.
    const std::string& getText(size_t i) const { return getUtfString(i); }
    const BoolArray& getBoolArray(size_t i) const;
    const ByteArray& getByteArray(size_t i) const;
    const ShortArray& getShortArray(size_t i) const;
    const IntArray& getIntArray(size_t i) const;
    const LongArray& getLongArray(size_t i) const;
    const FloatArray& getFloatArray(size_t i) const;
    const DoubleArray& getDoubleArray(size_t i) const;
    const UtfStringArray& getUtfStringArray(size_t i) const;
    // Null for a bad index, another type or a stored null pointer; callers must test before use.
    // The result shares the nested array, so editing it changes this one too.
    boost::shared_ptr<SFSArray> getSFSArray(size_t i) const;
    boost::shared_ptr<SFSObject> getSFSObject(size_t i) const;
    boost::shared_ptr<SFSObject> getClass(size_t i) const;

    // An empty result signals failure; pass error to learn the reason.
    std::string toBinary(std::string* error = nullptr) const;
    std::string getDump() const;
    std::string getHexDump() const;
    bool equals(const SFSArray& o) const;

    // Gives the dump code every element in order, without an index check per access.
    const std::vector<SFSDataWrapper>& items() const { return items_; }

private:
    // Position in the vector is the element's index.
    std::vector<SFSDataWrapper> items_;
};

using SFSArrayPtr = boost::shared_ptr<SFSArray>;

} // namespace sfs
