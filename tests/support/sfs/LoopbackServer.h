#pragma once
// A small game server on 127.0.0.1 speaking the same binary protocol as the client layer, for
// tests and local development. It runs on its own thread; every public operation is safe from
// any thread and from inside its own handlers, and returns once the server has done it (bytes
// to a client are queued for sending by then).
#include <boost/asio.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sfs/Entities.h"
#include "platform/sfs/Packet.h"

namespace sfs {
namespace testserver {

struct RoomConfig {
    int id = 0;
    std::string name;
    std::string group = "default";
    int maxUsers = 500;
    bool isGame = false;
    // Every user who logs in is put in this room.
    bool autoJoin = false;
};

struct LoginAttempt {
    int sessionId = 0;
    std::string zone;
    std::string userName;
    SFSObjectPtr params; // custom "p", or an empty object
};

struct LoginResult {
    // -1 accepts; anything else refuses with this error code.
    int errorCode = -1;
    std::vector<std::string> errorParams;
    // Name the server gives the user; empty keeps the one sent.
    std::string userName;
    // Custom data sent back in the login reply ("p").
    SFSObjectPtr data;
    std::vector<UserVariablePtr> variables;

    static LoginResult accept(SFSObjectPtr data = nullptr) {
        LoginResult r;
        r.data = std::move(data);
        return r;
    }
    static LoginResult refuse(int code, std::vector<std::string> params = {}) {
        LoginResult r;
        r.errorCode = code;
        r.errorParams = std::move(params);
        return r;
    }
};

struct ServerConfig {
    // Port on 127.0.0.1; 0 takes a free one (tests), a fixed one suits a development server.
    int port = 0;
    // Empty accepts any zone; otherwise another zone gets error 1.
    std::string zone;
    // The zone password; an empty one expects an empty "pw". A wrong hash gets error 3.
    std::string password;
    // Fixed session token for every connection; empty makes a random one each time.
    std::string token;
    int compressionThreshold = 1024;
    // Announced in the handshake and enforced on what clients send.
    int maxMessageSize = 500000;
    std::vector<RoomConfig> rooms;
};

// What a client sent, in arrival order.
struct Received {
    int sessionId = 0;
    int userId = -1; // -1 before login
    int controller = 0;
    int action = 0;
    SFSObjectPtr params;
};

struct ExtensionCall {
    int sessionId = 0;
    int userId = -1;
    std::string cmd;
    SFSObjectPtr params;
    int roomId = -1;
};

class LoopbackServer {
public:
    explicit LoopbackServer(ServerConfig cfg = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    int port() const { return port_; }

    // ---- script ----
    // The reply params of an extension command; nullptr sends no reply.
    using ExtensionHandler = std::function<SFSObjectPtr(const ExtensionCall&)>;
    void onExtension(const std::string& cmd, ExtensionHandler h);
    // For commands without their own handler. Without either, no reply is sent.
    void onAnyExtension(ExtensionHandler h);
    // Decides logins that passed the zone and password checks.
    void setLoginHandler(std::function<LoginResult(const LoginAttempt&)> h);
    // Runs on the server thread once a login has been accepted and answered (the user exists), so
    // that a server can open the session with pushes of its own.
    void setLoggedInHandler(std::function<void(int userId, const LoginAttempt&)> h);
    // Refuse every handshake with this error code (e.g. 0, API too old).
    void setHandshakeError(int code, std::vector<std::string> params = {});

    // ---- acts on a logged-in user (false when there is no such connected user) ----
    // An extension response the client did not ask for.
    bool push(int userId, const std::string& cmd, SFSObjectPtr params = nullptr);
    void pushAll(const std::string& cmd, SFSObjectPtr params = nullptr);
    // A moderator message with the reason, then (after delay) the disconnection notice "kick", then close.
    bool kick(int userId, const std::string& reason, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The disconnection notice with the reason code (0 idle, 1 kick, 2 ban, ...) and a close.
    bool disconnectUser(int userId, int reasonCode);
    // Close the socket at once, without any notice.
    bool closeAbruptly(int userId);
    // Any bytes as they are (garbage, hand-made packets).
    bool sendRaw(int userId, const std::string& bytes);
    // Any message, framed with the server's limits.
    bool sendMessage(int userId, int controller, int action, SFSObjectPtr params);
    // The same for a connection that has not logged in (by session id, from received()).
    bool sendRawToSession(int sessionId, const std::string& bytes);

    // ---- users and chat ----
    // A user without a socket, present in the given rooms (announced to users there).
    int addBot(const std::string& name, std::vector<UserVariablePtr> vars = {}, std::vector<int> roomIds = {});
    // Sets variables (a null one deletes) and tells the user and everyone sharing a room.
    bool setUserVariables(int userId, std::vector<UserVariablePtr> vars);
    // A public message from any user (bot or client) to everyone in the room.
    bool sayPublic(int fromUserId, int roomId, const std::string& text, SFSObjectPtr data = nullptr);
    bool sayPrivate(int fromUserId, int toUserId, const std::string& text, SFSObjectPtr data = nullptr);
    bool moderatorMessage(int toUserId, const std::string& text);
    // Adds a room at run time (not announced).
    void addRoom(const RoomConfig& room);
    // Puts a user in a room as the server's own decision (announced; the user gets the room).
    bool joinUserToRoom(int userId, int roomId);
    // The room of that name; -1 when there is none.
    int roomIdByName(const std::string& name) const;

    // ---- observation ----
    std::vector<Received> received() const;
    void clearReceived();
    // Waits (bounded) for a request matching pred, counting those already received.
    bool waitForRequest(const std::function<bool(const Received&)>& pred,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for any condition over the server's state; pred may call the accessors below.
    bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<int> loggedInUsers() const;
    int connectionCount() const;
    // First logged-in client user id, waiting for one (bounded); -1 on time-out.
    int waitForLogin(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<int> usersInRoom(int roomId) const;
    UserPtr user(int userId) const;
    // Session token given to a session in its handshake.
    std::string sessionToken(int sessionId) const;

private:
    struct Session;
    struct Room {
        RoomConfig cfg;
        std::set<int> users;
    };
    struct UserState {
        UserPtr user;
        std::shared_ptr<Session> session; // null for bots
        std::set<int> rooms;
    };

    void runSync(const std::function<void()>& f) const;
    void accept();
    void startRead(const std::shared_ptr<Session>& s);
    void write(const std::shared_ptr<Session>& s, std::string bytes);
    void startWrite(const std::shared_ptr<Session>& s);
    void closeSession(const std::shared_ptr<Session>& s, bool flushFirst);
    void finishClose(const std::shared_ptr<Session>& s);
    void dropSession(const std::shared_ptr<Session>& s);
    void handle(const std::shared_ptr<Session>& s, const Message& m);
    void handleLogin(const std::shared_ptr<Session>& s, const SFSObject& p);
    void handleGeneric(const std::shared_ptr<Session>& s, const SFSObject& p);
    bool sendTo(int userId, int c, int a, const SFSObjectPtr& p);
    void sendToSession(const std::shared_ptr<Session>& s, int c, int a, const SFSObjectPtr& p);
    void sendError(const std::shared_ptr<Session>& s, int action, int code, const std::vector<std::string>& params);
    bool joinRoom(int userId, int roomId, bool announce);
    void leaveRoom(int userId, int roomId);
    void removeUser(int userId);
    SFSArrayPtr roomArray(const Room& r) const;
    void notifyChange();
    std::shared_ptr<Session> sessionOf(int userId) const;

    ServerConfig cfg_;
    int port_ = 0;

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::ip::tcp::acceptor acceptor_;

    // Server-thread state.
    int nextSession_ = 1;
    int nextUser_ = 1;
    std::map<int, std::shared_ptr<Session>> sessions_;
    std::map<int, UserState> users_;
    std::map<int, Room> rooms_;
    std::map<std::string, ExtensionHandler> handlers_;
    ExtensionHandler anyHandler_;
    std::function<LoginResult(const LoginAttempt&)> loginHandler_;
    std::function<void(int, const LoginAttempt&)> loggedInHandler_;
    int handshakeError_ = -1;
    std::vector<std::string> handshakeErrorParams_;

    mutable std::mutex logMu_;
    std::condition_variable logCv_;
    std::vector<Received> received_;
    uint64_t changes_ = 0;

    std::thread thread_;
};

} // namespace testserver
} // namespace sfs
