#pragma once
// Events the client hands to its listeners, with named parameters.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/sfs/Entities.h"

namespace sfs {

using EventParam = std::variant<bool, int64_t, double, std::string, SFSObjectPtr, SFSArrayPtr, UserPtr, RoomPtr,
                                std::vector<std::string>, std::vector<RoomPtr>>;
using EventParams = std::map<std::string, EventParam>;

class BaseEvent {
public:
    BaseEvent(std::string type, EventParams params) : type_(std::move(type)), params_(std::move(params)) {}
    virtual ~BaseEvent() = default;

    const std::string& getType() const { return type_; }
    const EventParams& getParams() const { return params_; }
    bool has(const std::string& key) const { return params_.count(key) != 0; }

    // Zero / empty / nullptr when the parameter is absent or of another kind.
    bool getBool(const std::string& key) const;
    int64_t getInt(const std::string& key) const;
    double getDouble(const std::string& key) const;
    std::string getString(const std::string& key) const;
    SFSObjectPtr getObject(const std::string& key) const;
    SFSArrayPtr getArray(const std::string& key) const;
    UserPtr getUser(const std::string& key) const;
    RoomPtr getRoom(const std::string& key) const;
    std::vector<std::string> getStrings(const std::string& key) const;
    std::vector<RoomPtr> getRooms(const std::string& key) const;

private:
    std::string type_;
    EventParams params_;
};

using EventPtr = boost::shared_ptr<BaseEvent>;

// Event types of the client (parameters in brackets).
struct SFSEvent {
    static constexpr const char* CONNECTION = "connection";            // success, [errorMessage]
    static constexpr const char* CONNECTION_LOST = "connectionLost";   // reason: idle|kick|ban|unknown
    static constexpr const char* LOGIN = "login";                      // user, zone, data
    static constexpr const char* LOGIN_ERROR = "loginError";           // errorCode, errorMessage
    static constexpr const char* LOGOUT = "logout";                    // zone
    static constexpr const char* ROOM_JOIN = "roomJoin";               // room
    static constexpr const char* ROOM_JOIN_ERROR = "roomJoinError";    // errorCode, errorMessage
    static constexpr const char* ROOM_REMOVE = "roomRemove";           // room
    static constexpr const char* USER_ENTER_ROOM = "userEnterRoom";    // user, room
    static constexpr const char* USER_EXIT_ROOM = "userExitRoom";      // user, room
    static constexpr const char* USER_COUNT_CHANGE = "userCountChange"; // room, uCount, sCount
    static constexpr const char* USER_VARIABLES_UPDATE = "userVariablesUpdate"; // user, changedVars
    static constexpr const char* PUBLIC_MESSAGE = "publicMessage";     // sender, message, room, data
    static constexpr const char* PRIVATE_MESSAGE = "privateMessage";   // sender, message, data
    static constexpr const char* MODERATOR_MESSAGE = "moderatorMessage"; // sender, message, data
    static constexpr const char* ADMIN_MESSAGE = "adminMessage";       // sender, message, data
    static constexpr const char* EXTENSION_RESPONSE = "extensionResponse"; // cmd, params, [sourceRoom]
    static constexpr const char* PING_PONG = "pingPong";               // lagValue (ms)
};

// Notices of the network layer.
struct BitSwarmEvent {
    // The connection was closed by this client (disconnect()); reason "manual". A connection
    // ended any other way is reported as SFSEvent::CONNECTION_LOST instead, never both.
    static constexpr const char* DISCONNECT = "disconnect";
};

// Reason texts of CONNECTION_LOST / DISCONNECT.
struct ClientDisconnectionReason {
    static constexpr const char* IDLE = "idle";
    static constexpr const char* KICK = "kick";
    static constexpr const char* BAN = "ban";
    static constexpr const char* MANUAL = "manual";
    static constexpr const char* UNKNOWN = "unknown";
    // The code of the server's disconnection notice as its text.
    static const char* fromCode(int code);
};

// A listener is a function with a context pointer (for static member handlers) or any callable.
using EventListenerFn = void (*)(void* context, EventPtr event);
using EventListener = std::function<void(const EventPtr&)>;

} // namespace sfs
