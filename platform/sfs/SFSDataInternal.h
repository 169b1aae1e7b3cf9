/*
 * Offers lenient reads of a wrapped value, plus dumping and comparison, so that the object and
 * array classes treat missing or mismatched values alike.
 */
#pragma once
// Helpers shared by SFSObject.cpp, SFSArray.cpp and SFSData.cpp; not part of the API.
#include <string>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

namespace sfs {
namespace detail {

const std::string& emptyString();
int64_t asInteger(const SFSDataWrapper* w);
double asNumber(const SFSDataWrapper* w);
const std::string& asString(const SFSDataWrapper* w);

template <class T>
const T& asRef(const SFSDataWrapper* w) {
    // One static per type, so the returned reference stays valid after the call.
    static const T empty{};
    if (!w) return empty;
    const T* p = w->get<T>();
    return p ? *p : empty;
}

// Checks the tag as well, because SFS_OBJECT and CLASS hold the same pointer type.
template <class T>
T asPtr(const SFSDataWrapper* w, SFSDataType want) {
    if (!w || w->type() != want) return T();
    const T* p = w->get<T>();
    return p ? *p : T();
}

void dumpValue(const SFSDataWrapper& w, int indent, std::string& out);
void dumpObject(const SFSObject& o, int indent, std::string& out);
void dumpArray(const SFSArray& a, int indent, std::string& out);
std::string hexDump(const std::string& bytes);
bool valueEquals(const SFSDataWrapper& a, const SFSDataWrapper& b);

} // namespace detail
} // namespace sfs
