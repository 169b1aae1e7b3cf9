/*
 * Turns client actions such as login, joining a room or sending a message into the parameter
 * objects that go out under a controller and action id. The constructors fix that pair of ids and
 * store the arguments; build then checks the client's present state and either fills a fresh
 * SFSObject under short string keys or leaves through refuse. Login state, session token and last
 * joined room are read in build, so a request may be created before the client is ready for it.
 * build is const and leaves the request unchanged.
 */
#include "platform/sfs/Requests.h"

#include "platform/sfs/Md5.h"
#include "platform/sfs/Packet.h"
#include "platform/sfs/SmartFox.h"

namespace sfs {

namespace {
SFSObjectPtr orEmpty(const SFSObjectPtr& p) { return p ? p : SFSObject::newInstance(); }
// Lets a build method record the reason and return in one statement; with a null error pointer the
// reason is dropped.
SFSObjectPtr refuse(std::string* error, const char* why) {
    if (error) *error = why;
    return nullptr;
}
} // namespace

// Gives only the two ids, so a request without its own override keeps its parameters out of the
// text.
std::string IRequest::describe() const {
    return "request " + std::to_string(controller_) + "/" + std::to_string(action_);
}

LoginRequest::LoginRequest(std::string userName, std::string password, std::string zoneName, SFSObjectPtr params)
    : IRequest(controller::SYSTEM, action::LOGIN),
      user_(std::move(userName)),
      password_(std::move(password)),
      zone_(std::move(zoneName)),
      params_(std::move(params)) {}

SFSObjectPtr LoginRequest::build(const SmartFox& client, std::string* error) const {
    if (client.isLoggedIn()) return refuse(error, "already logged in");
    const std::string token = client.getSessionToken();
    // The hash below depends on the token, so a password without one is refused. An empty password
    // is not hashed, so that login passes even before a token exists.
    if (token.empty() && !password_.empty()) return refuse(error, "no session token yet");
    auto p = SFSObject::newInstance();
    p->putUtfString("zn", zone_);
    p->putUtfString("un", user_);
    p->putUtfString("pw", password_.empty() ? std::string() : md5Hex(token + password_));
    if (params_) p->putSFSObject("p", params_);
    return p;
}

// The user name may carry account data: only the zone goes to the log.
std::string LoginRequest::describe() const { return "login to zone " + zone_; }

LogoutRequest::LogoutRequest() : IRequest(controller::SYSTEM, action::LOGOUT) {}

SFSObjectPtr LogoutRequest::build(const SmartFox& client, std::string* error) const {
    if (!client.isLoggedIn()) return refuse(error, "not logged in");
    // An empty object rather than nullptr, because nullptr means refusal.
    return SFSObject::newInstance();
}

// Only the pointers are kept, so changes the caller makes to params before build are still seen by
// it.
ExtensionRequest::ExtensionRequest(std::string command, SFSObjectPtr params, RoomPtr room)
    : IRequest(controller::EXTENSION, action::CALL_EXTENSION),
      cmd_(std::move(command)),
      params_(std::move(params)),
      room_(std::move(room)) {}

SFSObjectPtr ExtensionRequest::build(const SmartFox&, std::string* error) const {
    if (cmd_.empty()) return refuse(error, "extension request without a command");
    auto p = SFSObject::newInstance();
    p->putUtfString("c", cmd_);
    p->putInt("r", room_ ? room_->getId() : -1);
    // "p" is present even without params, unlike in the message requests, which leave the key out.
    p->putSFSObject("p", orEmpty(params_));
    return p;
}

std::string ExtensionRequest::describe() const { return "extension request " + cmd_; }

PublicMessageRequest::PublicMessageRequest(std::string message, SFSObjectPtr params, RoomPtr room)
    : IRequest(controller::SYSTEM, action::GENERIC_MESSAGE),
      message_(std::move(message)),
      params_(std::move(params)),
      room_(std::move(room)) {}

SFSObjectPtr PublicMessageRequest::build(const SmartFox& client, std::string* error) const {
    auto me = client.getMySelf();
    // Checked before the room because me->getId() is needed for the sender field.
    if (!me) return refuse(error, "not logged in");
    // A room passed in wins over the last joined one. If it is not joined the request is refused;
    // there is no fallback to the other room.
    RoomPtr room = room_ ? room_ : client.getLastJoinedRoom();
    if (!room || !room->isJoined()) return refuse(error, "public message to a room not joined");
    if (message_.empty()) return refuse(error, "empty public message");
    auto p = SFSObject::newInstance();
    p->putByte("t", message_type::PUBLIC);
    p->putInt("r", room->getId());
    p->putInt("u", me->getId());
    p->putUtfString("m", message_);
    if (params_) p->putSFSObject("p", params_);
    return p;
}

PrivateMessageRequest::PrivateMessageRequest(std::string message, int recipientId, SFSObjectPtr params)
    : IRequest(controller::SYSTEM, action::GENERIC_MESSAGE),
      message_(std::move(message)),
      recipient_(recipientId),
      params_(std::move(params)) {}

SFSObjectPtr PrivateMessageRequest::build(const SmartFox& client, std::string* error) const {
    if (!client.isLoggedIn()) return refuse(error, "not logged in");
    if (message_.empty()) return refuse(error, "empty private message");
    auto p = SFSObject::newInstance();
    // Shares its action with the public message, so "t" tells the two apart. It carries a
    // recipient id instead of room and sender.
    p->putByte("t", message_type::PRIVATE);
    p->putInt("rc", recipient_);
    p->putUtfString("m", message_);
    if (params_) p->putSFSObject("p", params_);
    return p;
}

JoinRoomRequest::JoinRoomRequest(std::string roomName, std::string password, int roomToLeave)
    : IRequest(controller::SYSTEM, action::JOIN_ROOM),
      name_(std::move(roomName)),
      password_(std::move(password)),
      leave_(roomToLeave) {}

JoinRoomRequest::JoinRoomRequest(int roomId, std::string password, int roomToLeave)
    : IRequest(controller::SYSTEM, action::JOIN_ROOM), id_(roomId), password_(std::move(password)), leave_(roomToLeave) {}

SFSObjectPtr JoinRoomRequest::build(const SmartFox& client, std::string* error) const {
    if (!client.isLoggedIn()) return refuse(error, "not logged in");
    auto p = SFSObject::newInstance();
    // A non-empty name wins over the id. Id 0 is accepted, and the name constructor leaves id_ at
    // -1, so an empty name ends in the refusal.
    if (!name_.empty()) p->putUtfString("n", name_);
    else if (id_ >= 0) p->putInt("i", id_);
    else return refuse(error, "join request without a room");
    if (!password_.empty()) p->putUtfString("p", password_);
    // 0 leaves the key out, while -1 is sent as a value, which keeps the two cases distinct for
    // the server.
    if (leave_ != 0) p->putInt("rl", leave_);
    return p;
}

LeaveRoomRequest::LeaveRoomRequest(RoomPtr room) : IRequest(controller::SYSTEM, action::LEAVE_ROOM), room_(std::move(room)) {}

SFSObjectPtr LeaveRoomRequest::build(const SmartFox& client, std::string* error) const {
    RoomPtr room = room_ ? room_ : client.getLastJoinedRoom();
    // There is no separate login check here; the room's joined state decides.
    if (!room || !room->isJoined()) return refuse(error, "leave request for a room not joined");
    auto p = SFSObject::newInstance();
    p->putInt("r", room->getId());
    return p;
}

SetUserVariablesRequest::SetUserVariablesRequest(std::vector<UserVariablePtr> vars)
    : IRequest(controller::SYSTEM, action::SET_USER_VARIABLES), vars_(std::move(vars)) {}

SFSObjectPtr SetUserVariablesRequest::build(const SmartFox& client, std::string* error) const {
    if (!client.isLoggedIn()) return refuse(error, "not logged in");
    auto vl = SFSArray::newInstance();
    // Null entries are skipped: three variables with one null give two entries. An empty list
    // still builds a request, with an empty "vl".
    for (const auto& v : vars_)
        if (v) vl->addSFSArray(v->toSFSArray());
    auto p = SFSObject::newInstance();
    p->putSFSArray("vl", vl);
    return p;
}

PingPongRequest::PingPongRequest() : IRequest(controller::SYSTEM, action::PING_PONG) {}

// Does not refuse in any client state.
SFSObjectPtr PingPongRequest::build(const SmartFox&, std::string*) const { return SFSObject::newInstance(); }

} // namespace sfs
