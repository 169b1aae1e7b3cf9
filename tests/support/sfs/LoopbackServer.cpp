#include "tests/support/sfs/LoopbackServer.h"

#include <boost/make_shared.hpp>
#include <deque>
#include <future>
#include <random>

#include "platform/base/Log.h"
#include "platform/sfs/Md5.h"
#include "platform/sfs/Requests.h"

namespace sfs {
namespace testserver {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// State of one connection, kept alive by the shared pointers that its pending callbacks hold. The
// timer takes its executor from the socket member, so socket must stay declared before timer.
struct LoopbackServer::Session {
    Session(int i, tcp::socket s, size_t maxMessage)
        : id(i), socket(std::move(s)), reader(maxMessage), timer(socket.get_executor()) {}
    int id;
    tcp::socket socket;
    // Collects bytes across reads, since a message may arrive in pieces or several may share one
    // read.
    PacketReader reader;
    // Serves both the delay of a kick and the grace period of finishClose(); setting it for one
    // cancels the other.
    asio::steady_timer timer;
    uint8_t buf[16384];
    // Outgoing packets in order; the front one stays here until its write has completed.
    std::deque<std::shared_ptr<std::string>> queue;
    bool writing = false;
    // Set once an orderly close has begun: nothing more is queued and further requests are
    // ignored, but reading goes on so the peer's own close is noticed.
    bool closeAfterFlush = false;
    // Set by dropSession(); callbacks that arrive later check it and do nothing.
    bool closed = false;
    std::string token;
    // -1 while nobody is logged in on this connection, before login and again after logout.
    int userId = -1;
};

namespace {
std::string randomToken() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string t;
    // Each draw gives one hex digit from its low four bits, so a token has 32 digits.
    for (int i = 0; i < 32; ++i) t.push_back(hex[rng() % 16]);
    return t;
}
} // namespace

LoopbackServer::LoopbackServer(ServerConfig cfg)
    : cfg_(std::move(cfg)), work_(asio::make_work_guard(io_)), acceptor_(io_) {
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(cfg_.port));
    acceptor_.open(ep.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(ep);
    acceptor_.listen();
    // Read back from the socket because a configured port of 0 lets the system pick one.
    port_ = acceptor_.local_endpoint().port();
    for (const auto& r : cfg_.rooms) rooms_[r.id] = Room{r, {}};
    // Rooms are filled and the first accept is queued before the thread starts, so no handover is
    // needed here.
    accept();
    // The work guard keeps run() from returning when nothing is pending; runSync() would otherwise
    // wait forever for its task.
    thread_ = std::thread([this] { io_.run(); });
}

LoopbackServer::~LoopbackServer() {
    work_.reset();
    // Stops the loop without draining it. Only after the join may this thread touch sockets and
    // maps that belong to the io thread.
    io_.stop();
    if (thread_.joinable()) thread_.join();
    error_code ignored;
    acceptor_.close(ignored);
    for (auto& kv : sessions_) kv.second->socket.close(ignored);
    sessions_.clear();
    users_.clear();
}

// Runs f on the io thread and waits for it. Called on that thread already, as when a handler uses
// a public operation or kick() calls moderatorMessage(), it runs f directly, since waiting for a
// task queued behind itself would never end. The wait also keeps the caller's locals, captured by
// reference, alive while f uses them.
void LoopbackServer::runSync(const std::function<void()>& f) const {
    auto& io = const_cast<asio::io_context&>(io_);
    if (io.get_executor().running_in_this_thread()) {
        f();
        return;
    }
    std::promise<void> done;
    asio::post(io, [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

// Wakes waitUntil(). The counter changes under the mutex, so a waiter cannot miss the step between
// checking it and going to sleep.
void LoopbackServer::notifyChange() {
    {
        std::lock_guard<std::mutex> lk(logMu_);
        ++changes_;
    }
    logCv_.notify_all();
}

void LoopbackServer::accept() {
    acceptor_.async_accept([this](const error_code& ec, tcp::socket sock) {
        // An error ends the chain of accepts; only a successful one queues the next.
        if (ec) return;
        error_code ignored;
        sock.set_option(tcp::no_delay(true), ignored);
        auto s = std::make_shared<Session>(nextSession_++, std::move(sock), static_cast<size_t>(cfg_.maxMessageSize));
        sessions_[s->id] = s;
        notifyChange();
        startRead(s);
        accept();
    });
}

// Reads once, handles every complete message in those bytes, then queues the next read, so a
// session has one read pending at a time. An error, which includes the peer closing, drops the
// session.
void LoopbackServer::startRead(const std::shared_ptr<Session>& s) {
    s->socket.async_read_some(asio::buffer(s->buf), [this, s](const error_code& ec, size_t n) {
        if (s->closed) return;
        if (ec) return dropSession(s);
        bool ok = s->reader.feed(s->buf, n, [&](std::string& payload) {
            // A single read can hold several messages; those after a close or a decoding failure
            // are skipped.
            if (s->closed || s->closeAfterFlush) return;
            Message m;
            std::string err;
            if (!decodeMessage(payload, m, &err)) {
                eng::log("loopback: session %d sent a bad message: %s", s->id, err.c_str());
                return closeSession(s, false);
            }
            {
                // Logged before handling, with the user id of that moment, so a login request
                // shows -1. A test woken by this entry may run before handle() has had its effect.
                std::lock_guard<std::mutex> lk(logMu_);
                received_.push_back(Received{s->id, s->userId, m.controller, m.action, m.params});
                ++changes_;
            }
            logCv_.notify_all();
            handle(s, m);
        });
        if (s->closed) return;
        if (!ok) {
            eng::log("loopback: session %d framing error: %s", s->id, s->reader.error().c_str());
            return closeSession(s, false);
        }
        startRead(s);
    });
}

// Queues bytes and starts the write chain if it is idle. Bytes for a closing session are discarded
// silently.
void LoopbackServer::write(const std::shared_ptr<Session>& s, std::string bytes) {
    if (s->closed || s->closeAfterFlush) return;
    s->queue.push_back(std::make_shared<std::string>(std::move(bytes)));
    if (!s->writing) startWrite(s);
}

// Sends the front packet and calls itself on completion until the queue is empty. One write at a
// time matters: overlapping ones could mix their bytes on the wire. The lambda holds buf so the
// memory outlives the operation.
void LoopbackServer::startWrite(const std::shared_ptr<Session>& s) {
    if (s->queue.empty()) {
        s->writing = false;
        if (s->closeAfterFlush) finishClose(s);
        return;
    }
    s->writing = true;
    auto buf = s->queue.front();
    asio::async_write(s->socket, asio::buffer(*buf), [this, s, buf](const error_code& ec, size_t) {
        if (s->closed) return;
        if (ec) return dropSession(s);
        s->queue.pop_front();
        startWrite(s);
    });
}

// With flushFirst, packets already queued still go out: if a write is running, startWrite()
// finishes the close when the queue empties. Without it the connection is dropped at once.
void LoopbackServer::closeSession(const std::shared_ptr<Session>& s, bool flushFirst) {
    if (s->closed) return;
    if (flushFirst) {
        if (s->closeAfterFlush) return;
        s->closeAfterFlush = true;
        if (!s->writing) finishClose(s);
        return;
    }
    dropSession(s);
}

// Half-close after the last bytes, so that the peer reads them all before it sees the end
// (closing with unread input would reset the connection and could lose them). The session goes
// when the peer closes its side, or after a grace period.
void LoopbackServer::finishClose(const std::shared_ptr<Session>& s) {
    error_code ignored;
    s->socket.shutdown(tcp::socket::shutdown_send, ignored);
    // Setting the timer anew cancels a delayed kick still waiting on it; that callback gets an
    // error and does nothing.
    s->timer.expires_after(std::chrono::seconds(2));
    s->timer.async_wait([this, s](const error_code& ec) {
        if (!ec) dropSession(s);
    });
}

// The one place where a session ends. closed is set first, so a second call returns early and
// callbacks of the cancelled operations stay idle. The user then leaves its rooms, and the others
// there are told.
void LoopbackServer::dropSession(const std::shared_ptr<Session>& s) {
    if (s->closed) return;
    s->closed = true;
    error_code ignored;
    s->timer.cancel(ignored);
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    if (s->userId >= 0) removeUser(s->userId);
    sessions_.erase(s->id);
    notifyChange();
}

// Null for an unknown user, a bot or a dropped connection, so senders can loop over room members
// without telling them apart.
std::shared_ptr<LoopbackServer::Session> LoopbackServer::sessionOf(int userId) const {
    auto it = users_.find(userId);
    if (it == users_.end() || !it->second.session || it->second.session->closed) return nullptr;
    return it->second.session;
}

// Encodes and queues one message; one that cannot be encoded is logged and skipped while the
// session stays open.
void LoopbackServer::sendToSession(const std::shared_ptr<Session>& s, int c, int a, const SFSObjectPtr& p) {
    std::string bytes, err;
    // The server has no limit of its own for what it sends: the client enforces its own.
    if (!encodeMessage(c, a, p, static_cast<size_t>(cfg_.compressionThreshold), SIZE_MAX, bytes, &err)) {
        eng::log("loopback: cannot encode %d/%d: %s", c, a, err.c_str());
        return;
    }
    write(s, std::move(bytes));
}

bool LoopbackServer::sendTo(int userId, int c, int a, const SFSObjectPtr& p) {
    auto s = sessionOf(userId);
    if (!s) return false;
    sendToSession(s, c, a, p);
    return true;
}

// Answers on the action that failed, with the code in "ec" and its text parameters in "ep".
void LoopbackServer::sendError(const std::shared_ptr<Session>& s, int act, int code,
                               const std::vector<std::string>& params) {
    auto p = SFSObject::newInstance();
    p->putShort("ec", static_cast<int16_t>(code));
    p->putUtfStringArray("ep", params);
    sendToSession(s, controller::SYSTEM, act, p);
}

// The user count is taken from the member set at this moment, so build the array after changing
// membership.
SFSArrayPtr LoopbackServer::roomArray(const Room& r) const {
    SFSRoom room(r.cfg.id, r.cfg.name, r.cfg.group);
    room.setGame(r.cfg.isGame);
    room.setMaxUsers(r.cfg.maxUsers);
    room.setUserCount(static_cast<int>(r.users.size()));
    return room.toSFSArray();
}

// ---- requests ----

void LoopbackServer::handle(const std::shared_ptr<Session>& s, const Message& m) {
    const SFSObject& p = *m.params;
    if (m.controller == controller::EXTENSION && m.action == action::CALL_EXTENSION) {
        if (s->userId < 0) return; // extensions need a login
        ExtensionCall call{s->id, s->userId, p.getUtfString("c"), p.getSFSObject("p"), p.getInt("r")};
        if (!call.params) call.params = SFSObject::newInstance();
        // A handler for this command comes before the catch-all; with neither, the call gets no
        // answer. The copy keeps the function alive if it replaces its own registration while
        // running.
        auto it = handlers_.find(call.cmd);
        ExtensionHandler h = it != handlers_.end() ? it->second : anyHandler_;
        if (!h) return;
        // Runs on the io thread, so a handler that blocks holds up all connections. It may also
        // drop the session, hence the check before replying; a null reply sends nothing.
        SFSObjectPtr reply = h(call);
        if (reply && !s->closed) {
            auto out = SFSObject::newInstance();
            out->putUtfString("c", call.cmd);
            out->putSFSObject("p", reply);
            sendToSession(s, controller::EXTENSION, action::CALL_EXTENSION, out);
        }
        return;
    }
    if (m.controller != controller::SYSTEM) return;
    switch (m.action) {
    case action::HANDSHAKE: {
        // A negative code means that handshakes succeed.
        if (handshakeError_ >= 0) {
            sendError(s, action::HANDSHAKE, handshakeError_, handshakeErrorParams_);
            return;
        }
        // A configured token makes the password hash predictable for a test. It is kept in the
        // session because handleLogin() needs it.
        s->token = cfg_.token.empty() ? randomToken() : cfg_.token;
        auto r = SFSObject::newInstance();
        r->putUtfString("tk", s->token);
        r->putInt("ct", cfg_.compressionThreshold);
        r->putInt("ms", cfg_.maxMessageSize);
        sendToSession(s, controller::SYSTEM, action::HANDSHAKE, r);
        return;
    }
    case action::LOGIN: handleLogin(s, p); return;
    case action::LOGOUT: {
        if (s->userId < 0) return;
        int id = s->userId;
        removeUser(id);
        s->userId = -1;
        auto r = SFSObject::newInstance();
        r->putUtfString("zn", cfg_.zone);
        sendToSession(s, controller::SYSTEM, action::LOGOUT, r);
        notifyChange();
        return;
    }
    case action::JOIN_ROOM: {
        if (s->userId < 0) return;
        int roomId = -1;
        if (p.containsKey("n")) {
            // Names are compared across all rooms; if two share one, the last visited is joined.
            for (const auto& kv : rooms_)
                if (kv.second.cfg.name == p.getUtfString("n")) roomId = kv.first;
        } else if (p.containsKey("i")) {
            roomId = rooms_.count(p.getInt("i")) ? p.getInt("i") : -1;
        }
        if (roomId < 0) return sendError(s, action::JOIN_ROOM, 22, {});
        auto& room = rooms_[roomId];
        if (room.users.count(s->userId)) return sendError(s, action::JOIN_ROOM, 19, {users_[s->userId].user->getName()});
        if (static_cast<int>(room.users.size()) >= room.cfg.maxUsers) return sendError(s, action::JOIN_ROOM, 20, {room.cfg.name});
        // The old room is left only after the checks above have passed, so a refused join leaves
        // the user where it was.
        if (p.containsKey("rl") && p.getInt("rl") > 0) leaveRoom(s->userId, p.getInt("rl"));
        joinRoom(s->userId, roomId, true);
        return;
    }
    case action::LEAVE_ROOM:
        if (s->userId >= 0) leaveRoom(s->userId, p.getInt("r"));
        return;
    case action::GENERIC_MESSAGE: handleGeneric(s, p); return;
    case action::SET_USER_VARIABLES: {
        if (s->userId < 0) return;
        std::vector<UserVariablePtr> vars;
        if (auto vl = p.getSFSArray("vl")) {
            for (size_t i = 0; i < vl->size(); ++i) {
                auto va = vl->getSFSArray(i);
                if (auto v = va ? SFSUserVariable::fromSFSArray(*va) : nullptr) vars.push_back(v);
            }
        }
        setUserVariables(s->userId, vars);
        return;
    }
    case action::PING_PONG: sendToSession(s, controller::SYSTEM, action::PING_PONG, SFSObject::newInstance()); return;
    default: return;
    }
}

// Checks in order: already logged in, zone, password, then the test's login handler. Each refusal
// sends an error and keeps the connection, so the client can try again.
void LoopbackServer::handleLogin(const std::shared_ptr<Session>& s, const SFSObject& p) {
    const std::string zone = p.getUtfString("zn");
    const std::string name = p.getUtfString("un");
    if (s->userId >= 0) return sendError(s, action::LOGIN, 6, {name, zone});
    if (!cfg_.zone.empty() && zone != cfg_.zone) return sendError(s, action::LOGIN, 1, {zone});
    // The client must send the MD5 of session token plus password in hex; with no password
    // configured, the field must be empty.
    const std::string expected = cfg_.password.empty() ? std::string() : md5Hex(s->token + cfg_.password);
    if (p.getUtfString("pw") != expected) return sendError(s, action::LOGIN, 3, {name});
    LoginAttempt attempt{s->id, zone, name, p.getSFSObject("p")};
    if (!attempt.params) attempt.params = SFSObject::newInstance();
    LoginResult res = loginHandler_ ? loginHandler_(attempt) : LoginResult::accept();
    // The login handler may have dropped this session through a public operation.
    if (s->closed) return;
    if (res.errorCode >= 0) return sendError(s, action::LOGIN, res.errorCode, res.errorParams);

    // The user is registered before the reply goes out, and the reply precedes the automatic
    // joins, so the client knows its own id first. Room counts in the reply therefore do not
    // include this user yet.
    const int id = nextUser_++;
    auto user = boost::make_shared<SFSUser>(id, res.userName.empty() ? name : res.userName);
    user->setPrivilegeId(1);
    user->setVariables(res.variables);
    users_[id] = UserState{user, s, {}};
    s->userId = id;

    auto r = SFSObject::newInstance();
    r->putUtfString("zn", zone);
    r->putUtfString("un", user->getName());
    r->putInt("id", id);
    r->putShort("pi", 1);
    auto rl = SFSArray::newInstance();
    for (const auto& kv : rooms_) rl->addSFSArray(roomArray(kv.second));
    r->putSFSArray("rl", rl);
    r->putShort("rs", 0);
    r->putSFSObject("p", res.data ? res.data : SFSObject::newInstance());
    sendToSession(s, controller::SYSTEM, action::LOGIN, r);
    for (const auto& kv : rooms_)
        if (kv.second.cfg.autoJoin) joinRoom(id, kv.first, true);
    notifyChange();
    if (loggedInHandler_) loggedInHandler_(id, attempt);
}

void LoopbackServer::handleGeneric(const std::shared_ptr<Session>& s, const SFSObject& p) {
    if (s->userId < 0) return;
    const int t = p.getInt("t");
    SFSObjectPtr data = p.getSFSObject("p");
    // The sender is always the session's own user; an id in the message is not consulted.
    if (t == message_type::PUBLIC) {
        int roomId = p.getInt("r");
        auto it = rooms_.find(roomId);
        // Only members may speak in a room.
        if (it == rooms_.end() || !it->second.users.count(s->userId)) return;
        sayPublic(s->userId, roomId, p.getUtfString("m"), data);
    } else if (t == message_type::PRIVATE) {
        sayPrivate(s->userId, p.getInt("rc"), p.getUtfString("m"), data);
    }
}

// Adds a user to a room and tells both sides. Existing members hear of it before the insertion, so
// the newcomer gets no notice about itself; its own reply is built afterwards, so the count
// includes it while the user list "ul" leaves it out. Returns false for an unknown room or user,
// or for a member already there.
bool LoopbackServer::joinRoom(int userId, int roomId, bool announce) {
    auto rit = rooms_.find(roomId);
    auto uit = users_.find(userId);
    if (rit == rooms_.end() || uit == users_.end()) return false;
    Room& room = rit->second;
    if (room.users.count(userId)) return false;
    if (announce) {
        auto enter = SFSObject::newInstance();
        enter->putInt("r", roomId);
        enter->putSFSArray("u", uit->second.user->toSFSArray());
        for (int other : room.users) sendTo(other, controller::SYSTEM, action::USER_ENTER_ROOM, enter);
    }
    room.users.insert(userId);
    uit->second.rooms.insert(roomId);
    if (uit->second.session) {
        auto r = SFSObject::newInstance();
        r->putSFSArray("r", roomArray(room));
        auto ul = SFSArray::newInstance();
        for (int other : room.users)
            if (other != userId) ul->addSFSArray(users_[other].user->toSFSArray());
        r->putSFSArray("ul", ul);
        sendToSession(uit->second.session, controller::SYSTEM, action::JOIN_ROOM, r);
    }
    notifyChange();
    return true;
}

// Messages go out before the erase, while the leaver is still a member. An unknown room or a user
// who is not in it is ignored.
void LoopbackServer::leaveRoom(int userId, int roomId) {
    auto rit = rooms_.find(roomId);
    if (rit == rooms_.end() || !rit->second.users.count(userId)) return;
    auto exit = SFSObject::newInstance();
    exit->putInt("r", roomId);
    exit->putInt("u", userId);
    // Everyone in the room hears of it, the leaver included.
    for (int member : rit->second.users) sendTo(member, controller::SYSTEM, action::USER_EXIT_ROOM, exit);
    rit->second.users.erase(userId);
    auto uit = users_.find(userId);
    if (uit != users_.end()) uit->second.rooms.erase(roomId);
    notifyChange();
}

// Unlike leaveRoom(), erases the user from each room first, so only those who remain are told.
// Used for logout and for lost connections; an unknown id does nothing.
void LoopbackServer::removeUser(int userId) {
    auto uit = users_.find(userId);
    if (uit == users_.end()) return;
    std::set<int> rooms = uit->second.rooms;
    for (int r : rooms) {
        auto rit = rooms_.find(r);
        if (rit == rooms_.end()) continue;
        rit->second.users.erase(userId);
        auto exit = SFSObject::newInstance();
        exit->putInt("r", r);
        exit->putInt("u", userId);
        for (int member : rit->second.users) sendTo(member, controller::SYSTEM, action::USER_EXIT_ROOM, exit);
    }
    users_.erase(uit);
    notifyChange();
}

// ---- public operations ----

void LoopbackServer::onExtension(const std::string& cmd, ExtensionHandler h) {
    runSync([&] { handlers_[cmd] = std::move(h); });
}

void LoopbackServer::onAnyExtension(ExtensionHandler h) {
    runSync([&] { anyHandler_ = std::move(h); });
}

void LoopbackServer::setLoginHandler(std::function<LoginResult(const LoginAttempt&)> h) {
    runSync([&] { loginHandler_ = std::move(h); });
}

void LoopbackServer::setLoggedInHandler(std::function<void(int, const LoginAttempt&)> h) {
    runSync([&] { loggedInHandler_ = std::move(h); });
}

void LoopbackServer::setHandshakeError(int code, std::vector<std::string> params) {
    runSync([&] {
        handshakeError_ = code;
        handshakeErrorParams_ = std::move(params);
    });
}

// Sends an extension message the client did not ask for. False means no open session, as with
// bots; null params become an empty object.
bool LoopbackServer::push(int userId, const std::string& cmd, SFSObjectPtr params) {
    bool ok = false;
    runSync([&] {
        auto out = SFSObject::newInstance();
        out->putUtfString("c", cmd);
        out->putSFSObject("p", params ? params : SFSObject::newInstance());
        ok = sendTo(userId, controller::EXTENSION, action::CALL_EXTENSION, out);
    });
    return ok;
}

void LoopbackServer::pushAll(const std::string& cmd, SFSObjectPtr params) {
    runSync([&] {
        for (const auto& kv : users_)
            if (kv.second.session) push(kv.first, cmd, params);
    });
}

// Sends the moderator text at once, then after the delay the disconnection notice and an orderly
// close. Until then the user stays logged in and its requests are served. True means a session was
// found, not that the kick is complete.
bool LoopbackServer::kick(int userId, const std::string& reason, std::chrono::milliseconds delay) {
    bool ok = false;
    runSync([&] {
        auto s = sessionOf(userId);
        if (!s) return;
        ok = true;
        moderatorMessage(userId, reason);
        auto finish = [this, s] {
            // The connection may have ended during the delay.
            if (s->closed) return;
            auto p = SFSObject::newInstance();
            p->putByte("dr", 1);
            sendToSession(s, controller::SYSTEM, action::CLIENT_DISCONNECTION, p);
            closeSession(s, true);
        };
        if (delay.count() <= 0) return finish();
        s->timer.expires_after(delay);
        s->timer.async_wait([finish](const error_code& ec) {
            if (!ec) finish();
        });
    });
    return ok;
}

// Sends the given reason and closes after flushing, without the moderator text or delay of kick().
bool LoopbackServer::disconnectUser(int userId, int reasonCode) {
    bool ok = false;
    runSync([&] {
        auto s = sessionOf(userId);
        if (!s) return;
        ok = true;
        auto p = SFSObject::newInstance();
        p->putByte("dr", static_cast<uint8_t>(reasonCode));
        sendToSession(s, controller::SYSTEM, action::CLIENT_DISCONNECTION, p);
        closeSession(s, true);
    });
    return ok;
}

// Drops the connection with no notice and without flushing, so queued packets may be lost.
bool LoopbackServer::closeAbruptly(int userId) {
    bool ok = false;
    runSync([&] {
        auto s = sessionOf(userId);
        if (!s) return;
        ok = true;
        dropSession(s);
    });
    return ok;
}

// Writes the bytes as they are, past the encoder, so a test can send broken or split packets. True
// means the session exists, not that the bytes arrived.
bool LoopbackServer::sendRaw(int userId, const std::string& bytes) {
    bool ok = false;
    runSync([&] {
        auto s = sessionOf(userId);
        if (!s) return;
        ok = true;
        write(s, bytes);
    });
    return ok;
}

// Addresses the connection rather than the user, so it also works before login.
bool LoopbackServer::sendRawToSession(int sessionId, const std::string& bytes) {
    bool ok = false;
    runSync([&] {
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end()) return;
        ok = true;
        write(it->second, bytes);
    });
    return ok;
}

bool LoopbackServer::sendMessage(int userId, int c, int a, SFSObjectPtr params) {
    bool ok = false;
    runSync([&] { ok = sendTo(userId, c, a, params ? params : SFSObject::newInstance()); });
    return ok;
}

// Adds a user without a connection. It takes its id from the same counter as real logins and
// appears in rooms, but sends to it are skipped and loggedInUsers() leaves it out. Room ids that
// do not exist are passed over.
int LoopbackServer::addBot(const std::string& name, std::vector<UserVariablePtr> vars, std::vector<int> roomIds) {
    int id = -1;
    runSync([&] {
        id = nextUser_++;
        auto user = boost::make_shared<SFSUser>(id, name);
        user->setPrivilegeId(1);
        user->setVariables(vars);
        users_[id] = UserState{user, nullptr, {}};
        for (int r : roomIds) joinRoom(id, r, true);
    });
    return id;
}

bool LoopbackServer::setUserVariables(int userId, std::vector<UserVariablePtr> vars) {
    bool ok = false;
    runSync([&] {
        auto uit = users_.find(userId);
        if (uit == users_.end()) return;
        ok = true;
        uit->second.user->setVariables(vars);
        auto p = SFSObject::newInstance();
        p->putInt("u", userId);
        auto vl = SFSArray::newInstance();
        for (const auto& v : vars)
            if (v) vl->addSFSArray(v->toSFSArray());
        p->putSFSArray("vl", vl);
        // A set, so nobody is told twice: if users 5 and 7 share two rooms, a change by 5 reaches
        // each once. Starting with the user itself covers one who is in no room.
        std::set<int> told{userId};
        for (int r : uit->second.rooms)
            for (int member : rooms_[r].users) told.insert(member);
        for (int member : told) sendTo(member, controller::SYSTEM, action::SET_USER_VARIABLES, p);
        notifyChange();
    });
    return ok;
}

// Requires an existing room and user but not membership, which handleGeneric() checks for clients;
// a test may thus let an outsider speak.
bool LoopbackServer::sayPublic(int fromUserId, int roomId, const std::string& text, SFSObjectPtr data) {
    bool ok = false;
    runSync([&] {
        auto rit = rooms_.find(roomId);
        if (rit == rooms_.end() || !users_.count(fromUserId)) return;
        ok = true;
        auto p = SFSObject::newInstance();
        p->putByte("t", message_type::PUBLIC);
        p->putInt("r", roomId);
        p->putInt("u", fromUserId);
        p->putUtfString("m", text);
        if (data) p->putSFSObject("p", data);
        // The sender hears its own message too.
        for (int member : rit->second.users) sendTo(member, controller::SYSTEM, action::GENERIC_MESSAGE, p);
    });
    return ok;
}

bool LoopbackServer::sayPrivate(int fromUserId, int toUserId, const std::string& text, SFSObjectPtr data) {
    bool ok = false;
    runSync([&] {
        auto from = users_.find(fromUserId);
        if (from == users_.end() || !users_.count(toUserId)) return;
        ok = true;
        auto p = SFSObject::newInstance();
        p->putByte("t", message_type::PRIVATE);
        p->putInt("u", fromUserId);
        p->putUtfString("m", text);
        if (data) p->putSFSObject("p", data);
        p->putSFSArray("sd", from->second.user->toSFSArray());
        sendTo(toUserId, controller::SYSTEM, action::GENERIC_MESSAGE, p);
        // The sender gets an echo, except when writing to itself, where the first send was enough.
        if (fromUserId != toUserId) sendTo(fromUserId, controller::SYSTEM, action::GENERIC_MESSAGE, p);
    });
    return ok;
}

bool LoopbackServer::moderatorMessage(int toUserId, const std::string& text) {
    bool ok = false;
    runSync([&] {
        auto p = SFSObject::newInstance();
        p->putByte("t", message_type::MODERATOR);
        // A made-up sender that is never entered in users_; its id -1 cannot clash with a real
        // user.
        SFSUser server(-1, "Server");
        server.setPrivilegeId(3);
        p->putSFSArray("sd", server.toSFSArray());
        p->putUtfString("m", text);
        ok = sendTo(toUserId, controller::SYSTEM, action::GENERIC_MESSAGE, p);
    });
    return ok;
}

// Use an id that is still free: an existing room would be replaced and its members forgotten.
// Clients are not told, and autoJoin takes effect for later logins only.
void LoopbackServer::addRoom(const RoomConfig& room) {
    runSync([&] { rooms_[room.id] = Room{room, {}}; });
}

bool LoopbackServer::joinUserToRoom(int userId, int roomId) {
    bool ok = false;
    runSync([&] { ok = joinRoom(userId, roomId, true); });
    return ok;
}

int LoopbackServer::roomIdByName(const std::string& name) const {
    int id = -1;
    runSync([&] {
        for (const auto& kv : rooms_)
            if (kv.second.cfg.name == name) id = kv.first;
    });
    return id;
}

std::vector<Received> LoopbackServer::received() const {
    std::lock_guard<std::mutex> lk(logMu_);
    return received_;
}

void LoopbackServer::clearReceived() {
    std::lock_guard<std::mutex> lk(logMu_);
    received_.clear();
}

// Searches the whole log, so a request that came earlier satisfies it at once; call
// clearReceived() first to wait for a new one. The predicate runs with the log mutex held and must
// not call received() or clearReceived().
bool LoopbackServer::waitForRequest(const std::function<bool(const Received&)>& pred, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lk(logMu_);
    return logCv_.wait_for(lk, timeout, [&] {
        for (const auto& r : received_)
            if (pred(r)) return true;
        return false;
    });
}

bool LoopbackServer::waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lk(logMu_);
            // Noted before the predicate runs. If the counter goes from 7 to 8 while it is being
            // evaluated, the wait below sees a difference and checks again instead of sleeping
            // through the change.
            seen = changes_;
        }
        if (pred()) return true;
        std::unique_lock<std::mutex> lk(logMu_);
        if (!logCv_.wait_until(lk, deadline, [&] { return changes_ != seen; })) return pred();
    }
}

std::vector<int> LoopbackServer::loggedInUsers() const {
    std::vector<int> out;
    runSync([&] {
        for (const auto& kv : users_)
            if (kv.second.session) out.push_back(kv.first);
    });
    return out;
}

// Counts connections not logged in yet, and those still in the grace period of a close.
int LoopbackServer::connectionCount() const {
    int n = 0;
    runSync([&] { n = static_cast<int>(sessions_.size()); });
    return n;
}

// Returns at once if a client is logged in already, and -1 on time-out. Since the query runs as
// its own task on the io thread, the login reply and automatic joins have been queued by the time
// an id is returned.
int LoopbackServer::waitForLogin(std::chrono::milliseconds timeout) {
    int id = -1;
    waitUntil(
        [&] {
            auto users = loggedInUsers();
            if (users.empty()) return false;
            id = users.front();
            return true;
        },
        timeout);
    return id;
}

std::vector<int> LoopbackServer::usersInRoom(int roomId) const {
    std::vector<int> out;
    runSync([&] {
        auto it = rooms_.find(roomId);
        if (it != rooms_.end()) out.assign(it->second.users.begin(), it->second.users.end());
    });
    return out;
}

// Null for an unknown id. Bots are found too.
UserPtr LoopbackServer::user(int userId) const {
    UserPtr u;
    runSync([&] {
        auto it = users_.find(userId);
        if (it != users_.end()) u = it->second.user;
    });
    return u;
}

// Empty until the handshake has given the session a token, and for an unknown session.
std::string LoopbackServer::sessionToken(int sessionId) const {
    std::string t;
    runSync([&] {
        auto it = sessions_.find(sessionId);
        if (it != sessions_.end()) t = it->second->token;
    });
    return t;
}

} // namespace testserver
} // namespace sfs
