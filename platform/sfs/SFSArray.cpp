/*
 * Implements the typed list: the adders wrap a value with its type tag and append it through
 * addData, and the getters look it up through getElementAt and convert it with the helpers in
 * detail. A bad index or an unsuitable type therefore ends in zero, false, an empty value or a
 * null pointer instead of an error. The binary form is left to the codec, while dumps and element
 * comparison use the detail functions, which call back into this class for nested arrays.
 */
#include "platform/sfs/SFSArray.h"

#include <boost/make_shared.hpp>

#include "platform/sfs/Codec.h"
#include "platform/sfs/SFSDataInternal.h"

namespace sfs {

using namespace detail;

boost::shared_ptr<SFSArray> SFSArray::newInstance() { return boost::make_shared<SFSArray>(); }

boost::shared_ptr<SFSArray> SFSArray::newFromBinaryData(const void* data, size_t len, std::string* error) {
    return codec::decodeArray(static_cast<const uint8_t*>(data), len, error);
}

// False when the index is out of range, although getType gives NULL_VALUE there. An object or
// array element holding a null pointer is not null in this sense either, since its tag differs.
bool SFSArray::isNull(size_t index) const {
    return index < items_.size() && items_[index].type() == SFSDataType::NULL_VALUE;
}

// Later elements move down by one, so a loop that removes while counting up must not advance after
// a removal.
bool SFSArray::removeElementAt(size_t index) {
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// The pointer goes straight into the vector, so adding, removing or clearing elements can leave it
// dangling.
const SFSDataWrapper* SFSArray::getElementAt(size_t index) const {
    return index < items_.size() ? &items_[index] : nullptr;
}

SFSDataType SFSArray::getType(size_t index) const {
    return index < items_.size() ? items_[index].type() : SFSDataType::NULL_VALUE;
}

void SFSArray::addNull() { addData(SFSDataWrapper()); }
// In these adders the tag and the C++ type of the value must agree, because
// SFSDataWrapper::integerValue picks the variant alternative by the tag alone.
void SFSArray::addBool(bool v) { addData(SFSDataWrapper(SFSDataType::BOOL, v)); }
void SFSArray::addByte(uint8_t v) { addData(SFSDataWrapper(SFSDataType::BYTE, v)); }
void SFSArray::addShort(int16_t v) { addData(SFSDataWrapper(SFSDataType::SHORT, v)); }
void SFSArray::addInt(int32_t v) { addData(SFSDataWrapper(SFSDataType::INT, v)); }
void SFSArray::addLong(int64_t v) { addData(SFSDataWrapper(SFSDataType::LONG, v)); }
void SFSArray::addFloat(float v) { addData(SFSDataWrapper(SFSDataType::FLOAT, v)); }
void SFSArray::addDouble(double v) { addData(SFSDataWrapper(SFSDataType::DOUBLE, v)); }
void SFSArray::addUtfString(std::string v) { addData(SFSDataWrapper(SFSDataType::UTF_STRING, std::move(v))); }
// Stored as std::string like addUtfString; only the tag differs, and getUtfString reads both.
void SFSArray::addText(std::string v) { addData(SFSDataWrapper(SFSDataType::TEXT, std::move(v))); }
void SFSArray::addBoolArray(BoolArray v) { addData(SFSDataWrapper(SFSDataType::BOOL_ARRAY, std::move(v))); }
void SFSArray::addByteArray(ByteArray v) { addData(SFSDataWrapper(SFSDataType::BYTE_ARRAY, std::move(v))); }
void SFSArray::addShortArray(ShortArray v) { addData(SFSDataWrapper(SFSDataType::SHORT_ARRAY, std::move(v))); }
void SFSArray::addIntArray(IntArray v) { addData(SFSDataWrapper(SFSDataType::INT_ARRAY, std::move(v))); }
void SFSArray::addLongArray(LongArray v) { addData(SFSDataWrapper(SFSDataType::LONG_ARRAY, std::move(v))); }
void SFSArray::addFloatArray(FloatArray v) { addData(SFSDataWrapper(SFSDataType::FLOAT_ARRAY, std::move(v))); }
void SFSArray::addDoubleArray(DoubleArray v) { addData(SFSDataWrapper(SFSDataType::DOUBLE_ARRAY, std::move(v))); }
void SFSArray::addUtfStringArray(UtfStringArray v) {
    addData(SFSDataWrapper(SFSDataType::UTF_STRING_ARRAY, std::move(v)));
}
// The nested array is shared, not copied. It must not contain this array, directly or deeper down,
// or dumping would recurse without end.
void SFSArray::addSFSArray(boost::shared_ptr<SFSArray> v) { addData(SFSDataWrapper(SFSDataType::SFS_ARRAY, std::move(v))); }
void SFSArray::addSFSObject(boost::shared_ptr<SFSObject> v) {
    addData(SFSDataWrapper(SFSDataType::SFS_OBJECT, std::move(v)));
}
// Same pointer type as addSFSObject, so the tag alone keeps the two apart: getSFSObject returns
// null for a CLASS element.
void SFSArray::addClass(boost::shared_ptr<SFSObject> v) { addData(SFSDataWrapper(SFSDataType::CLASS, std::move(v))); }

// Accepts only a real BOOL; an INT of 1 reads as false.
bool SFSArray::getBool(size_t i) const {
    const auto* w = getElementAt(i);
    const bool* b = w ? w->get<bool>() : nullptr;
    return b && *b;
}
// Narrowing keeps the low 8 bits: a stored INT of 300 reads as 300 - 256 = 44.
uint8_t SFSArray::getByte(size_t i) const { return static_cast<uint8_t>(asInteger(getElementAt(i))); }
int16_t SFSArray::getShort(size_t i) const { return static_cast<int16_t>(asInteger(getElementAt(i))); }
int32_t SFSArray::getInt(size_t i) const {
    // Keeps the low 32 bits, so a LONG of 4294967295 reads as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(asInteger(getElementAt(i))));
}
int64_t SFSArray::getLong(size_t i) const { return asInteger(getElementAt(i)); }
// A float has 24 bits of precision, so an INT of 16777217 reads as 16777216.
float SFSArray::getFloat(size_t i) const { return static_cast<float>(asNumber(getElementAt(i))); }
double SFSArray::getDouble(size_t i) const { return asNumber(getElementAt(i)); }
const std::string& SFSArray::getUtfString(size_t i) const { return asString(getElementAt(i)); }
const BoolArray& SFSArray::getBoolArray(size_t i) const { return asRef<BoolArray>(getElementAt(i)); }
const ByteArray& SFSArray::getByteArray(size_t i) const { return asRef<ByteArray>(getElementAt(i)); }
const ShortArray& SFSArray::getShortArray(size_t i) const { return asRef<ShortArray>(getElementAt(i)); }
// No conversion between array kinds: a SHORT_ARRAY read here gives the empty IntArray.
const IntArray& SFSArray::getIntArray(size_t i) const { return asRef<IntArray>(getElementAt(i)); }
const LongArray& SFSArray::getLongArray(size_t i) const { return asRef<LongArray>(getElementAt(i)); }
const FloatArray& SFSArray::getFloatArray(size_t i) const { return asRef<FloatArray>(getElementAt(i)); }
const DoubleArray& SFSArray::getDoubleArray(size_t i) const { return asRef<DoubleArray>(getElementAt(i)); }
const UtfStringArray& SFSArray::getUtfStringArray(size_t i) const { return asRef<UtfStringArray>(getElementAt(i)); }
boost::shared_ptr<SFSArray> SFSArray::getSFSArray(size_t i) const {
    return asPtr<boost::shared_ptr<SFSArray>>(getElementAt(i), SFSDataType::SFS_ARRAY);
}
boost::shared_ptr<SFSObject> SFSArray::getSFSObject(size_t i) const {
    return asPtr<boost::shared_ptr<SFSObject>>(getElementAt(i), SFSDataType::SFS_OBJECT);
}
boost::shared_ptr<SFSObject> SFSArray::getClass(size_t i) const {
    return asPtr<boost::shared_ptr<SFSObject>>(getElementAt(i), SFSDataType::CLASS);
}

std::string SFSArray::toBinary(std::string* error) const {
    std::string out;
    // Encoding may stop halfway, so the partial bytes are dropped and a failure returns an empty
    // string.
    if (!codec::encodeArray(*this, out, error)) out.clear();
    return out;
}

std::string SFSArray::getDump() const {
    std::string out;
    dumpArray(*this, 0, out);
    return out;
}

// Discards the encoding error; a failed encoding gives an empty dump.
std::string SFSArray::getHexDump() const { return hexDump(toBinary()); }

bool SFSArray::equals(const SFSArray& o) const {
    // Equal sizes also keep o.items_[i] in range below. Order matters: [1, 2] differs from [2, 1].
    if (size() != o.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!valueEquals(items_[i], o.items_[i])) return false;
    return true;
}

} // namespace sfs
