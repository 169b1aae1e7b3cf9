/*
 * Keeps entries in a vector, so they stay in insertion order, and adds a hash index from key to
 * position once an object outgrows a linear search. The typed putters wrap their argument with a
 * type tag and go through putData, which alone adds entries and so keeps keys unique. The getters
 * go through find and then convert or unwrap the value. Positions in index_ must match entries_
 * after every change, so code that touches one has to update the other. Encoding, dumping and
 * comparing values are left to codec and the detail helpers.
 */
#include "platform/sfs/SFSObject.h"

#include <boost/make_shared.hpp>
#include <cstddef>

#include "platform/sfs/Codec.h"
#include "platform/sfs/SFSDataInternal.h"

namespace sfs {

using namespace detail;

boost::shared_ptr<SFSObject> SFSObject::newInstance() { return boost::make_shared<SFSObject>(); }

boost::shared_ptr<SFSObject> SFSObject::newFromBinaryData(const void* data, size_t len, std::string* error) {
    return codec::decodeObject(static_cast<const uint8_t*>(data), len, error);
}

// An empty index_ means it was not built yet or the object has been emptied; otherwise it covers
// every entry, so a miss in the map is a final answer.
size_t SFSObject::indexOf(const std::string& key) const {
    if (index_.empty()) {
        // Small objects (most of them) are searched in place: cheaper than hashing.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key == key) return i;
        return kNotFound;
    }
    auto it = index_.find(key);
    return it == index_.end() ? kNotFound : it->second;
}

// The pointer goes into entries_, so adding a key, removing one or clearing the object can leave
// it dangling. Use it before the next change.
const SFSDataWrapper* SFSObject::find(const std::string& key) const {
    size_t i = indexOf(key);
    return i == kNotFound ? nullptr : &entries_[i].data;
}

void SFSObject::reserve(size_t n) { entries_.reserve(n); }

// False for an absent key, unlike getType, which reports NULL_VALUE for both cases.
bool SFSObject::isNull(const std::string& key) const {
    const auto* w = find(key);
    return w && w->type() == SFSDataType::NULL_VALUE;
}

bool SFSObject::removeElement(const std::string& key) {
    const size_t at = indexOf(key);
    if (at == kNotFound) return false;
    // Erasing moves every later entry down by one, so the stored positions above it must follow:
    // with position 3 removed, the key indexed at 5 becomes 4. The index stays in use even when
    // the count drops back under the threshold.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    if (!index_.empty()) {
        index_.erase(key);
        for (auto& kv : index_)
            if (kv.second > at) --kv.second;
    }
    return true;
}

void SFSObject::clear() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> SFSObject::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.key);
    return keys;
}

const SFSDataWrapper* SFSObject::getData(const std::string& key) const { return find(key); }

SFSDataType SFSObject::getType(const std::string& key) const {
    const auto* w = find(key);
    return w ? w->type() : SFSDataType::NULL_VALUE;
}

// The lookup must come before the key is moved from. An existing key keeps its place in the order,
// so its indexed position stays right and only the value changes.
void SFSObject::putData(std::string&& key, SFSDataWrapper value) {
    const size_t at = indexOf(key);
    if (at != kNotFound) {
        entries_[at].data = std::move(value);
        return;
    }
    entries_.push_back(Entry{std::move(key), std::move(value)});
    if (!index_.empty()) {
        // The key was moved into the new entry, so the index copies it from there.
        index_.emplace(entries_.back().key, entries_.size() - 1);
    } else if (entries_.size() > kIndexThreshold) {
        // Runs when the 13th key arrives: all 13 positions are indexed in one go, with room
        // reserved for 26. Later keys are added one by one by the branch above.
        index_.reserve(entries_.size() * 2);
        for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
    }
}

void SFSObject::putNull(const std::string& key) { putData(key, SFSDataWrapper()); }
// The scalar putters rely on the parameter type being exactly the one stored for the tag. Taking
// an int in putShort, for example, would store the INT alternative under SHORT, and the wrapper
// would turn the entry into NULL.
void SFSObject::putBool(const std::string& key, bool v) { putData(key, SFSDataWrapper(SFSDataType::BOOL, v)); }
void SFSObject::putByte(const std::string& key, uint8_t v) { putData(key, SFSDataWrapper(SFSDataType::BYTE, v)); }
void SFSObject::putShort(const std::string& key, int16_t v) { putData(key, SFSDataWrapper(SFSDataType::SHORT, v)); }
void SFSObject::putInt(const std::string& key, int32_t v) { putData(key, SFSDataWrapper(SFSDataType::INT, v)); }
void SFSObject::putLong(const std::string& key, int64_t v) { putData(key, SFSDataWrapper(SFSDataType::LONG, v)); }
void SFSObject::putFloat(const std::string& key, float v) { putData(key, SFSDataWrapper(SFSDataType::FLOAT, v)); }
void SFSObject::putDouble(const std::string& key, double v) { putData(key, SFSDataWrapper(SFSDataType::DOUBLE, v)); }
void SFSObject::putUtfString(const std::string& key, std::string v) {
    putData(key, SFSDataWrapper(SFSDataType::UTF_STRING, std::move(v)));
}
// Stored as the same std::string as UTF_STRING; only the tag differs, and getType and equality by
// type depend on it.
void SFSObject::putText(const std::string& key, std::string v) {
    putData(key, SFSDataWrapper(SFSDataType::TEXT, std::move(v)));
}
void SFSObject::putBoolArray(const std::string& key, BoolArray v) {
    putData(key, SFSDataWrapper(SFSDataType::BOOL_ARRAY, std::move(v)));
}
void SFSObject::putByteArray(const std::string& key, ByteArray v) {
    putData(key, SFSDataWrapper(SFSDataType::BYTE_ARRAY, std::move(v)));
}
void SFSObject::putShortArray(const std::string& key, ShortArray v) {
    putData(key, SFSDataWrapper(SFSDataType::SHORT_ARRAY, std::move(v)));
}
void SFSObject::putIntArray(const std::string& key, IntArray v) {
    putData(key, SFSDataWrapper(SFSDataType::INT_ARRAY, std::move(v)));
}
void SFSObject::putLongArray(const std::string& key, LongArray v) {
    putData(key, SFSDataWrapper(SFSDataType::LONG_ARRAY, std::move(v)));
}
void SFSObject::putFloatArray(const std::string& key, FloatArray v) {
    putData(key, SFSDataWrapper(SFSDataType::FLOAT_ARRAY, std::move(v)));
}
void SFSObject::putDoubleArray(const std::string& key, DoubleArray v) {
    putData(key, SFSDataWrapper(SFSDataType::DOUBLE_ARRAY, std::move(v)));
}
void SFSObject::putUtfStringArray(const std::string& key, UtfStringArray v) {
    putData(key, SFSDataWrapper(SFSDataType::UTF_STRING_ARRAY, std::move(v)));
}
// Only the pointer is stored, so later changes to the array show up in this object too. A null
// pointer keeps the SFS_ARRAY tag, since the wrapper checks which alternative is held and not its
// content.
void SFSObject::putSFSArray(const std::string& key, boost::shared_ptr<SFSArray> v) {
    putData(key, SFSDataWrapper(SFSDataType::SFS_ARRAY, std::move(v)));
}
void SFSObject::putSFSObject(const std::string& key, boost::shared_ptr<SFSObject> v) {
    putData(key, SFSDataWrapper(SFSDataType::SFS_OBJECT, std::move(v)));
}
void SFSObject::putClass(const std::string& key, boost::shared_ptr<SFSObject> v) {
    putData(key, SFSDataWrapper(SFSDataType::CLASS, std::move(v)));
}

// Only a real BOOL counts: an INT of 1 reads as false.
bool SFSObject::getBool(const std::string& key) const {
    const auto* w = find(key);
    const bool* b = w ? w->get<bool>() : nullptr;
    return b && *b;
}
// The narrower integer getters keep the low bits instead of clamping: a stored 300 reads as 44
// here.
uint8_t SFSObject::getByte(const std::string& key) const { return static_cast<uint8_t>(asInteger(find(key))); }
int16_t SFSObject::getShort(const std::string& key) const { return static_cast<int16_t>(asInteger(find(key))); }
int32_t SFSObject::getInt(const std::string& key) const {
    // Going through uint32_t keeps the low 32 bits, so a LONG of 4294967295 reads as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(asInteger(find(key))));
}
int64_t SFSObject::getLong(const std::string& key) const { return asInteger(find(key)); }
float SFSObject::getFloat(const std::string& key) const { return static_cast<float>(asNumber(find(key))); }
double SFSObject::getDouble(const std::string& key) const { return asNumber(find(key)); }
const std::string& SFSObject::getUtfString(const std::string& key) const { return asString(find(key)); }
const BoolArray& SFSObject::getBoolArray(const std::string& key) const { return asRef<BoolArray>(find(key)); }
const ByteArray& SFSObject::getByteArray(const std::string& key) const { return asRef<ByteArray>(find(key)); }
const ShortArray& SFSObject::getShortArray(const std::string& key) const { return asRef<ShortArray>(find(key)); }
const IntArray& SFSObject::getIntArray(const std::string& key) const { return asRef<IntArray>(find(key)); }
const LongArray& SFSObject::getLongArray(const std::string& key) const { return asRef<LongArray>(find(key)); }
const FloatArray& SFSObject::getFloatArray(const std::string& key) const { return asRef<FloatArray>(find(key)); }
const DoubleArray& SFSObject::getDoubleArray(const std::string& key) const {
    return asRef<DoubleArray>(find(key));
}
const UtfStringArray& SFSObject::getUtfStringArray(const std::string& key) const {
    return asRef<UtfStringArray>(find(key));
}
boost::shared_ptr<SFSArray> SFSObject::getSFSArray(const std::string& key) const {
    // The expected tag is passed along with the pointer type because SFS_OBJECT and CLASS share
    // one storage type, which alone could not separate getSFSObject from getClass.
    return asPtr<boost::shared_ptr<SFSArray>>(find(key), SFSDataType::SFS_ARRAY);
}
boost::shared_ptr<SFSObject> SFSObject::getSFSObject(const std::string& key) const {
    return asPtr<boost::shared_ptr<SFSObject>>(find(key), SFSDataType::SFS_OBJECT);
}
boost::shared_ptr<SFSObject> SFSObject::getClass(const std::string& key) const {
    return asPtr<boost::shared_ptr<SFSObject>>(find(key), SFSDataType::CLASS);
}

std::string SFSObject::toBinary(std::string* error) const {
    std::string out;
    // A failed encoding may have written part of the output, so it is dropped. Empty therefore
    // means failure, as even an object with no entries has its type byte and count.
    if (!codec::encodeObject(*this, out, error)) out.clear();
    return out;
}

std::string SFSObject::getDump() const {
    std::string out;
    dumpObject(*this, 0, out);
    return out;
}

// The encoding error is not passed on; call toBinary to learn why an object cannot be encoded.
std::string SFSObject::getHexDump() const { return hexDump(toBinary()); }

bool SFSObject::equals(const SFSObject& o) const {
    // Equal sizes plus every key of this object found in the other are enough, because keys are
    // unique: {a, b} against {a, c} fails at b.
    if (size() != o.size()) return false;
    for (const auto& e : entries_) {
        const auto* w = o.find(e.key);
        if (!w || !valueEquals(e.data, *w)) return false;
    }
    return true;
}

} // namespace sfs
