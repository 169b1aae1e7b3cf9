#pragma once
// A key-to-typed-value map that keeps insertion order (the order it is encoded in).
#include <boost/shared_ptr.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sfs/SFSDataWrapper.h"

namespace sfs {

class SFSObject {
public:
    static boost::shared_ptr<SFSObject> newInstance();
    // Decodes the binary form; nullptr (and *error set when given) on malformed input.
    static boost::shared_ptr<SFSObject> newFromBinaryData(const void* data, size_t len, std::string* error = nullptr);

    size_t size() const { return entries_.size(); }
    bool containsKey(const std::string& key) const { return find(key) != nullptr; }
    // True when the key holds a NULL value.
    bool isNull(const std::string& key) const;
    bool removeElement(const std::string& key);
    void clear();
    // Keys in insertion order.
    std::vector<std::string> getKeys() const;
    // nullptr when the key is absent.
    const SFSDataWrapper* getData(const std::string& key) const;
    // The type of the key's value; NULL_VALUE when absent (containsKey tells the two apart).
    SFSDataType getType(const std::string& key) const;

    // Putting an existing key replaces its value in place.
    void putData(const std::string& key, SFSDataWrapper value) { putData(std::string(key), std::move(value)); }
    void putData(std::string&& key, SFSDataWrapper value);
    void putNull(const std::string& key);
    void putBool(const std::string& key, bool v);
    void putByte(const std::string& key, uint8_t v);
    void putShort(const std::string& key, int16_t v);
    void putInt(const std::string& key, int32_t v);
    void putLong(const std::string& key, int64_t v);
    void putFloat(const std::string& key, float v);
    void putDouble(const std::string& key, double v);
    void putUtfString(const std::string& key, std::string v);
    void putText(const std::string& key, std::string v);
    void putBoolArray(const std::string& key, BoolArray v);
    void putByteArray(const std::string& key, ByteArray v);
    void putShortArray(const std::string& key, ShortArray v);
    void putIntArray(const std::string& key, IntArray v);
    void putLongArray(const std::string& key, LongArray v);
    void putFloatArray(const std::string& key, FloatArray v);
    void putDoubleArray(const std::string& key, DoubleArray v);
    void putUtfStringArray(const std::string& key, UtfStringArray v);
    void putSFSArray(const std::string& key, boost::shared_ptr<SFSArray> v);
    void putSFSObject(const std::string& key, boost::shared_ptr<SFSObject> v);
    // A serialized class: an object with "$C" (class name) and "$F" (fields).
    void putClass(const std::string& key, boost::shared_ptr<SFSObject> v);

    // Getters give a zero / empty value when the key is absent or of an unrelated type.
    // Integer getters accept any integer width (the server's widths are not documented),
    // the floating getters accept any number, the string getters UTF_STRING and TEXT.
    bool getBool(const std::string& key) const;
    uint8_t getByte(const std::string& key) const;
    int16_t getShort(const std::string& key) const;
    int32_t getInt(const std::string& key) const;
    int64_t getLong(const std::string& key) const;
    float getFloat(const std::string& key) const;
    double getDouble(const std::string& key) const;
    const std::string& getUtfString(const std::string& key) const;
    const std::string& getText(const std::string& key) const { return getUtfString(key); }
    const BoolArray& getBoolArray(const std::string& key) const;
    const ByteArray& getByteArray(const std::string& key) const;
    const ShortArray& getShortArray(const std::string& key) const;
    const IntArray& getIntArray(const std::string& key) const;
    const LongArray& getLongArray(const std::string& key) const;
    const FloatArray& getFloatArray(const std::string& key) const;
    const DoubleArray& getDoubleArray(const std::string& key) const;
    const UtfStringArray& getUtfStringArray(const std::string& key) const;
    // nullptr when absent or of another type.
    boost::shared_ptr<SFSArray> getSFSArray(const std::string& key) const;
    boost::shared_ptr<SFSObject> getSFSObject(const std::string& key) const;
    boost::shared_ptr<SFSObject> getClass(const std::string& key) const;

    // Binary form (type byte 0x12, count, entries); empty with *error set when it cannot be
    // encoded (key over 255 bytes, too many entries, string too long, nesting too deep).
    std::string toBinary(std::string* error = nullptr) const;
    // Readable multi-line dump of every entry with its type.
    std::string getDump() const;
    // Hex dump of the binary form, 16 bytes a line.
    std::string getHexDump() const;

    // Deep equality of types and values (NaN equals NaN, key order ignored).
    bool equals(const SFSObject& o) const;

    struct Entry {
        std::string key;
        SFSDataWrapper data;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    void reserve(size_t n);

private:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    size_t indexOf(const std::string& key) const;
    const SFSDataWrapper* find(const std::string& key) const;

    // Objects with more keys than this get a hash index; smaller ones are searched in place.
    static constexpr size_t kIndexThreshold = 12;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

using SFSObjectPtr = boost::shared_ptr<SFSObject>;

} // namespace sfs
