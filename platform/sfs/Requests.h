#pragma once
// Requests the client sends; each knows its controller, action and parameter object.
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "platform/sfs/Entities.h"

namespace sfs {

class SmartFox;

namespace action {
constexpr int HANDSHAKE = 0;
constexpr int LOGIN = 1;
constexpr int LOGOUT = 2;
constexpr int JOIN_ROOM = 4;
constexpr int GENERIC_MESSAGE = 7;
constexpr int SET_USER_VARIABLES = 12;
constexpr int CALL_EXTENSION = 13;
constexpr int LEAVE_ROOM = 14;
constexpr int PING_PONG = 29;
constexpr int USER_ENTER_ROOM = 1000;
constexpr int USER_COUNT_CHANGE = 1001;
constexpr int USER_LOST = 1002;
constexpr int ROOM_LOST = 1003;
constexpr int USER_EXIT_ROOM = 1004;
constexpr int CLIENT_DISCONNECTION = 1005;
} // namespace action

// Values of "t" in a generic message.
namespace message_type {
constexpr int PUBLIC = 0;
constexpr int PRIVATE = 1;
constexpr int MODERATOR = 2;
constexpr int ADMIN = 3;
} // namespace message_type

class IRequest {
public:
    virtual ~IRequest() = default;
    int getController() const { return controller_; }
    int getAction() const { return action_; }
    // The parameter object to send, or nullptr with *error when the request cannot be sent
    // in the client's present state.
    virtual SFSObjectPtr build(const SmartFox& client, std::string* error) const = 0;
    // Text for the debug log; must not reveal credentials.
    virtual std::string describe() const;

protected:
    IRequest(int c, int a) : controller_(c), action_(a) {}

private:
    int controller_;
    int action_;
};

using RequestPtr = boost::shared_ptr<IRequest>;

// The password is sent as md5(session token + password), or "" when empty.
class LoginRequest : public IRequest {
public:
    LoginRequest(std::string userName, std::string password, std::string zoneName, SFSObjectPtr params = nullptr);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;
    std::string describe() const override;

private:
    std::string user_, password_, zone_;
    SFSObjectPtr params_;
};

class LogoutRequest : public IRequest {
public:
    LogoutRequest();
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;
};

// Without a room the zone extension receives it.
class ExtensionRequest : public IRequest {
public:
    ExtensionRequest(std::string command, SFSObjectPtr params = nullptr, RoomPtr room = nullptr);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;
    std::string describe() const override;

private:
    std::string cmd_;
    SFSObjectPtr params_;
    RoomPtr room_;
};

// Without a room it goes to the last joined room. Needs a joined room and a login.
class PublicMessageRequest : public IRequest {
public:
    PublicMessageRequest(std::string message, SFSObjectPtr params = nullptr, RoomPtr room = nullptr);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;

private:
    std::string message_;
    SFSObjectPtr params_;
    RoomPtr room_;
};

class PrivateMessageRequest : public IRequest {
public:
    PrivateMessageRequest(std::string message, int recipientId, SFSObjectPtr params = nullptr);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;

private:
    std::string message_;
    int recipient_;
    SFSObjectPtr params_;
};

class JoinRoomRequest : public IRequest {
public:
    // roomToLeave: -1 leaves none, 0 (default) lets the server leave the last joined room.
    explicit JoinRoomRequest(std::string roomName, std::string password = "", int roomToLeave = 0);
    explicit JoinRoomRequest(int roomId, std::string password = "", int roomToLeave = 0);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;

private:
    std::string name_;
    int id_ = -1;
    std::string password_;
    int leave_;
};

class LeaveRoomRequest : public IRequest {
public:
    explicit LeaveRoomRequest(RoomPtr room = nullptr);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;

private:
    RoomPtr room_;
};

class SetUserVariablesRequest : public IRequest {
public:
    explicit SetUserVariablesRequest(std::vector<UserVariablePtr> vars);
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;

private:
    std::vector<UserVariablePtr> vars_;
};

class PingPongRequest : public IRequest {
public:
    PingPongRequest();
    SFSObjectPtr build(const SmartFox& client, std::string* error) const override;
};

} // namespace sfs
