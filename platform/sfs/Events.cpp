/*
 * Gives typed access to the named parameters of an event and maps numeric disconnection codes to
 * reason texts. The getters forward to one template, which looks up the key and returns a copy of
 * the value.
 */
#include "platform/sfs/Events.h"

namespace sfs {

namespace {
template <class T>
T pick(const EventParams& p, const std::string& key) {
    auto it = p.find(key);
    if (it == p.end()) return T();
    // The held alternative must match exactly, with no conversion: an int64_t 5 read through
    // getDouble gives 0.0. A caller who must tell a missing key from a zero value has to ask has()
    // first.
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : T();
}
} // namespace

bool BaseEvent::getBool(const std::string& key) const { return pick<bool>(params_, key); }
int64_t BaseEvent::getInt(const std::string& key) const { return pick<int64_t>(params_, key); }
double BaseEvent::getDouble(const std::string& key) const { return pick<double>(params_, key); }
std::string BaseEvent::getString(const std::string& key) const { return pick<std::string>(params_, key); }
SFSObjectPtr BaseEvent::getObject(const std::string& key) const { return pick<SFSObjectPtr>(params_, key); }
SFSArrayPtr BaseEvent::getArray(const std::string& key) const { return pick<SFSArrayPtr>(params_, key); }
UserPtr BaseEvent::getUser(const std::string& key) const { return pick<UserPtr>(params_, key); }
RoomPtr BaseEvent::getRoom(const std::string& key) const { return pick<RoomPtr>(params_, key); }
std::vector<std::string> BaseEvent::getStrings(const std::string& key) const {
    return pick<std::vector<std::string>>(params_, key);
}
std::vector<RoomPtr> BaseEvent::getRooms(const std::string& key) const {
    return pick<std::vector<RoomPtr>>(params_, key);
}

const char* ClientDisconnectionReason::fromCode(int code) {
    switch (code) {
    case 0: return IDLE;
    case 1: return KICK;
    case 2: return BAN;
    case 3: return MANUAL;
    // Codes outside 0 to 3, negative ones included, become UNKNOWN, so the result is never null.
    default: return UNKNOWN;
    }
}

} // namespace sfs
