/*
 * Turns network callbacks into session state (zone, own user, known users, rooms) and into events
 * for listeners. Each callback becomes an Incoming that onNetwork either queues for processEvents
 * or handles at once; handle updates the state under stateMu_ and returns the events, which
 * dispatch delivers after that lock is released. Requests go the other way: send builds them
 * against the same state and passes them to the network client. In queued mode neither the session
 * state nor the listeners see a message until processEvents is called, while the connection flags
 * change immediately. The queue and the listener list have mutexes of their own.
 */
#include "platform/sfs/SmartFox.h"

#include <boost/make_shared.hpp>

#include "platform/base/Log.h"
#include "platform/sfs/BitSwarmClient.h"

namespace sfs {

namespace {

EventPtr makeEvent(const char* type, EventParams p = {}) { return boost::make_shared<BaseEvent>(type, std::move(p)); }

// Rows of kErrors are matched by code and not by position, so their order is free. Codes must be
// unique, as the search does not stop at the first match and a later row would win.
struct ErrorText {
    int code;
    const char* text;
};

// Our own wording of the server's error codes; {0}, {1} are filled from "ep".
const ErrorText kErrors[] = {
    {0, "Client API version is obsolete: {0}; required: {1}"},
    {1, "Requested zone {0} does not exist"},
    {2, "User name {0} is not recognized"},
    {3, "Wrong password for user {0}"},
    {4, "User {0} is banned"},
    {5, "Zone {0} is full"},
    {6, "User {0} is already logged in zone {1}"},
    {7, "The server is full"},
    {8, "Zone {0} is currently inactive"},
    {9, "User name {0} contains bad words; filtered: {1}"},
    {10, "Guest users are not allowed in zone {0}"},
    {11, "IP address {0} is banned"},
    {12, "A room with the same name already exists: {0}"},
    {13, "Requested group is not available: {0}"},
    {14, "Bad room name length: {0}"},
    {15, "Room name contains bad words: {0}"},
    {16, "Maximum number of rooms reached: {0}"},
    {17, "Too many rooms created by this user: {0}"},
    {18, "Room creation failed: wrong parameter {0}"},
    {19, "User {0} already joined in room"},
    {20, "Room {0} is full"},
    {21, "Wrong password for room {0}"},
    {22, "Requested room does not exist"},
    {23, "Room {0} is locked"},
    {24, "Group {0} is already subscribed"},
    {25, "Group {0} does not exist"},
    {26, "Group {0} is not subscribed"},
    {27, "Group {0} does not exist"},
    {28, "{0}"},
    {29, "Room permission error"},
    {30, "Room {0} has no free player slots"},
    {31, "Room {0} has no free spectator slots"},
    {32, "Room {0} is not a game room"},
    {33, "You are not joined in room {0}"},
    {34, "Insufficient permissions"},
};

} // namespace

// Replaces each {i} by params[i]: code 6 with "bob" and "lobby" gives "User bob is already logged
// in zone lobby". Surplus parameters are ignored and a placeholder without a parameter stays in
// the text.
std::string SmartFox::errorMessage(int code, const std::vector<std::string>& params) {
    std::string text;
    for (const auto& e : kErrors)
        if (e.code == code) text = e.text;
    // A code outside the table, say 99, gives "Server error 99".
    if (text.empty()) text = "Server error " + std::to_string(code);
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string ph = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted text, so a parameter that itself contains its own
        // placeholder cannot make this loop endless.
        for (size_t at = text.find(ph); at != std::string::npos; at = text.find(ph, at + params[i].size()))
            text.replace(at, ph.size(), params[i]);
    }
    return text;
}

// Clients should be owned by a shared pointer, because processEvents takes a reference to itself
// through weak_from_this.
boost::shared_ptr<SmartFox> SmartFox::create(bool debug) { return boost::make_shared<SmartFox>(debug); }

SmartFox::SmartFox(bool debug) : debug_(debug) {
    BitSwarmClient::Callbacks cb;
    // The text has two meanings: on success handle stores it as the session token, on failure it
    // becomes the errorMessage of the CONNECTION event.
    cb.onConnect = [this](bool ok, const std::string& text, size_t ct, size_t ms) {
        Incoming in{ok ? Incoming::Connected : Incoming::ConnectFailed, {}, text};
        if (ok) {
            ct_ = ct;
            ms_ = ms;
        }
        onNetwork(std::move(in));
    };
    // The message is moved out of the caller's reference, so its content belongs to the Incoming
    // from here on.
    cb.onMessage = [this](Message& m) {
        Incoming in{Incoming::Received, std::move(m), {}};
        onNetwork(std::move(in));
    };
    cb.onClosed = [this](bool byClient, const std::string& error) {
        // The socket's error text appears only in this log line; the reason given to listeners
        // comes from disconnectReason_.
        if (!byClient) eng::log("sfs: connection lost: %s", error.empty() ? "closed" : error.c_str());
        Incoming in{Incoming::Closed, {}, error, byClient};
        onNetwork(std::move(in));
    };
    // net_ must exist before the keep-alive default is set, since the setter calls straight into
    // it.
    net_ = std::make_unique<BitSwarmClient>(std::move(cb));
    setKeepAliveInterval(60);
}

SmartFox::~SmartFox() {
    // Stop the network thread before anything it could call back into goes away.
    net_.reset();
    removeAllEventListeners();
}

// Fractions work down to a millisecond, so 0.5 becomes 500 ms; zero and negative values are both
// passed on as 0.
void SmartFox::setKeepAliveInterval(double seconds) {
    net_->setKeepAlive(std::chrono::milliseconds(seconds > 0 ? static_cast<long long>(seconds * 1000) : 0));
}

void SmartFox::setMaxIncomingMessageSize(size_t bytes) { net_->setMaxIncoming(bytes); }

void SmartFox::setConnectTimeout(double seconds) {
    net_->setConnectTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

void SmartFox::setClientInfo(std::string apiVersion, std::string clientType) {
    net_->setHandshake(std::move(apiVersion), std::move(clientType));
}

// Nothing checks for duplicates: a function registered twice for a type is called twice for each
// event.
void SmartFox::addEventListener(const std::string& type, EventListenerFn fn, void* context) {
    std::lock_guard<std::mutex> lk(listenerMu_);
    listeners_.push_back(Listener{type, fn, context, nullptr});
}

// Stored with a null context, which is also what removeEventListener has to be given to remove it.
void SmartFox::addEventListener(const std::string& type, EventListener fn) {
    std::lock_guard<std::mutex> lk(listenerMu_);
    listeners_.push_back(Listener{type, nullptr, nullptr, std::move(fn)});
}

// Matches by type and context, not by function, so one call removes all listeners that a context
// has for the type. A null context removes every callable registered for it.
void SmartFox::removeEventListener(const std::string& type, void* context) {
    std::lock_guard<std::mutex> lk(listenerMu_);
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return l.type == type && l.context == context; }),
                     listeners_.end());
}

void SmartFox::removeAllEventListeners() {
    std::lock_guard<std::mutex> lk(listenerMu_);
    listeners_.clear();
}

void SmartFox::connect(const std::string& host, int port) {
    if (connected_ || connecting_) {
        eng::log("sfs: connect ignored, already %s", connected_ ? "connected" : "connecting");
        return;
    }
    // Set before the client starts connecting, because the result may arrive on another thread at
    // once. Setting it afterwards could overwrite the cleared flag and make later connect calls be
    // ignored.
    connecting_ = true;
    debugLog("connecting to " + host + ":" + std::to_string(port));
    net_->connect(host, port);
}

// connecting_ is left alone here; it is cleared when the closed or failed callback comes in.
void SmartFox::disconnect() {
    debugLog("disconnect requested");
    // Asked for by the game: from now on nothing more is sent, whenever the socket really closes.
    connected_ = false;
    net_->disconnect();
}

// True means the request was handed to the network client, not that the server received or
// accepted it. Every refusal returns false, and all but a null request are logged with their
// reason.
bool SmartFox::send(const RequestPtr& request) {
    if (!request) return false;
    if (!connected_) {
        eng::log("sfs: not connected, request dropped: %s", request->describe().c_str());
        return false;
    }
    std::string err;
    SFSObjectPtr params;
    {
        // build reads session state, so it runs under the lock that handle takes while changing
        // it. The mutex is recursive, which lets build call this class's locking getters. The lock
        // ends before the network send.
        std::lock_guard<std::recursive_mutex> lk(stateMu_);
        params = request->build(*this, &err);
    }
    if (!params) {
        eng::log("sfs: request not sent: %s: %s", request->describe().c_str(), err.c_str());
        return false;
    }
    if (!net_->send(request->getController(), request->getAction(), params, &err)) {
        eng::log("sfs: request not sent: %s: %s", request->describe().c_str(), err.c_str());
        return false;
    }
    debugLog("sent " + request->describe());
    return true;
}

void SmartFox::onNetwork(Incoming in) {
    // Connection flags follow the socket at once, so send() stops queueing to a dead socket.
    if (in.kind == Incoming::Connected) {
        connected_ = true;
        connecting_ = false;
    } else if (in.kind == Incoming::ConnectFailed) {
        connecting_ = false;
    } else if (in.kind == Incoming::Closed) {
        connected_ = false;
        connecting_ = false;
    }
    // In queued mode the work moves to whichever thread calls processEvents; otherwise the state
    // changes and listeners run right here, on the thread that made the callback.
    if (threadSafe_) {
        std::lock_guard<std::mutex> lk(queueMu_);
        queue_.push_back(std::move(in));
        return;
    }
    // handle returns its events by value and has released stateMu_ by then, so listeners run
    // without that lock.
    for (const auto& e : handle(in)) dispatch(e);
}

void SmartFox::processEvents() {
    // A listener may drop the last outside reference to this client: keep it alive meanwhile.
    auto self = weak_from_this().lock();
    // Swapping the queue out keeps the lock short and lets the network add items while listeners
    // run. Whatever arrives meanwhile waits for the next call, so a busy connection cannot keep
    // this loop going.
    std::deque<Incoming> batch;
    {
        std::lock_guard<std::mutex> lk(queueMu_);
        batch.swap(queue_);
    }
    for (auto& in : batch)
        for (const auto& e : handle(in)) dispatch(e);
}

// Counts incoming items, not events: one item can give no event at all, or several, as when a lost
// user was in more than one room.
size_t SmartFox::getQueuedEventCount() const {
    std::lock_guard<std::mutex> lk(queueMu_);
    return queue_.size();
}

void SmartFox::dispatch(const EventPtr& e) {
    if (debug_) debugLog("event " + e->getType());
    // Matching listeners are copied so that they run without listenerMu_, which is not recursive:
    // a listener that adds or removes listeners would otherwise block on it. A listener removed
    // during a dispatch may still get the current event, so its context has to outlive that
    // dispatch; one added during it waits for the next event.
    std::vector<Listener> ls;
    {
        std::lock_guard<std::mutex> lk(listenerMu_);
        for (const auto& l : listeners_)
            if (l.type == e->getType()) ls.push_back(l);
    }
    for (const auto& l : ls) {
        if (l.fn) l.fn(l.context, e);
        else if (l.callable) l.callable(e);
    }
}

void SmartFox::debugLog(const std::string& line) const {
    if (debug_) eng::log("sfs: %s", line.c_str());
}

// Forgets what belongs to a login. The token and the disconnect reason belong to the connection
// and are handled separately, so they survive a logout. Callers hold stateMu_.
void SmartFox::resetSession() {
    zone_.clear();
    mySelf_.reset();
    lastJoined_.reset();
    rooms_.clear();
    users_.clear();
}

// Updates the state and collects the resulting events without calling any listener; the caller
// dispatches them once the lock is gone.
std::vector<EventPtr> SmartFox::handle(Incoming& in) {
    std::vector<EventPtr> out;
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    switch (in.kind) {
    case Incoming::Connected:
        token_ = in.text;
        // A reason left from an earlier connection must not be reported for this one.
        disconnectReason_.clear();
        resetSession();
        out.push_back(makeEvent(SFSEvent::CONNECTION, {{"success", true}}));
        break;
    case Incoming::ConnectFailed:
        eng::log("sfs: connection failed: %s", in.text.c_str());
        out.push_back(makeEvent(SFSEvent::CONNECTION, {{"success", false}, {"errorMessage", in.text}}));
        break;
    case Incoming::Closed: {
        // A close asked for by the client is always MANUAL. Otherwise the reason is the one saved
        // from an earlier CLIENT_DISCONNECTION notice, or UNKNOWN if none came. It is copied
        // because the member is cleared next.
        std::string reason = in.byClient ? ClientDisconnectionReason::MANUAL
                                         : (disconnectReason_.empty() ? ClientDisconnectionReason::UNKNOWN
                                                                      : disconnectReason_);
        disconnectReason_.clear();
        token_.clear();
        resetSession();
        out.push_back(makeEvent(in.byClient ? BitSwarmEvent::DISCONNECT : SFSEvent::CONNECTION_LOST,
                                {{"reason", reason}}));
        break;
    }
    case Incoming::Received:
        handleMessage(in.msg, out);
        break;
    }
    return out;
}

// Keeps a single object per user id: a known user is updated in place, so rooms and listeners
// holding the pointer see the new data. The own user lives only in mySelf_ and is not added to
// users_. Returns null when the array does not describe a user.
UserPtr SmartFox::mergeUser(const SFSArray& a) {
    auto fresh = SFSUser::fromSFSArray(a);
    if (!fresh) return nullptr;
    if (mySelf_ && fresh->getId() == mySelf_->getId()) {
        mySelf_->updateFrom(*fresh);
        return mySelf_;
    }
    auto it = users_.find(fresh->getId());
    if (it != users_.end()) {
        it->second->updateFrom(*fresh);
        return it->second;
    }
    users_[fresh->getId()] = fresh;
    return fresh;
}

UserPtr SmartFox::userOrPlaceholder(int id) {
    if (mySelf_ && mySelf_->getId() == id) return mySelf_;
    auto it = users_.find(id);
    if (it != users_.end()) return it->second;
    // Not known locally: a bare user with the id, not kept.
    return boost::make_shared<SFSUser>(id, "");
}

// Routes by controller first, then by action. Runs under the lock taken by handle, and adds events
// to out instead of sending them.
void SmartFox::handleMessage(const Message& m, std::vector<EventPtr>& out) {
    const SFSObject& p = *m.params;
    if (m.controller == controller::EXTENSION) {
        if (m.action != action::CALL_EXTENSION) return;
        // Listeners get an empty object when the server sent no parameters, so "params" is never
        // null.
        EventParams ep{{"cmd", p.getUtfString("c")}, {"params", p.getSFSObject("p") ? p.getSFSObject("p") : SFSObject::newInstance()}};
        // "sourceRoom" exists in the event only when the server named a room; listeners have to
        // check for it.
        if (p.containsKey("r")) ep["sourceRoom"] = static_cast<int64_t>(p.getInt("r"));
        out.push_back(makeEvent(SFSEvent::EXTENSION_RESPONSE, std::move(ep)));
        return;
    }
    if (m.controller != controller::SYSTEM) {
        debugLog("message of unknown controller " + std::to_string(m.controller) + " ignored");
        return;
    }
    // Shared by the replies that can fail: "ec" is the code and "ep" fills the text, so code 20
    // with "Lobby" reads "Room Lobby is full".
    auto errorOf = [&](const char* type) {
        int code = p.getShort("ec");
        std::vector<std::string> ep = p.getUtfStringArray("ep");
        out.push_back(makeEvent(type, {{"errorCode", static_cast<int64_t>(code)},
                                       {"errorMessage", errorMessage(code, ep)}}));
    };
    switch (m.action) {
    case action::LOGIN: {
        // The presence of "ec" marks a failed login, and the session is then left as it was.
        if (p.containsKey("ec")) return errorOf(SFSEvent::LOGIN_ERROR);
        // Rooms and users of a previous login would otherwise mix with the list filled in below.
        resetSession();
        zone_ = p.getUtfString("zn");
        mySelf_ = boost::make_shared<SFSUser>(p.getInt("id"), p.getUtfString("un"), true);
        mySelf_->setPrivilegeId(p.getShort("pi"));
        if (auto rl = p.getSFSArray("rl")) {
            for (size_t i = 0; i < rl->size(); ++i) {
                auto ra = rl->getSFSArray(i);
                // Entries that are not a valid room are skipped, and the rest of the list is still
                // used.
                auto r = ra ? SFSRoom::fromSFSArray(*ra) : nullptr;
                if (r) rooms_[r->getId()] = r;
            }
        }
        auto data = p.getSFSObject("p");
        out.push_back(makeEvent(SFSEvent::LOGIN, {{"user", mySelf_},
                                                  {"zone", zone_},
                                                  {"data", data ? data : SFSObject::newInstance()}}));
        return;
    }
    case action::LOGOUT: {
        // Taken before the reset, which empties zone_. The server's own zone name wins when
        // present.
        std::string zone = p.containsKey("zn") ? p.getUtfString("zn") : zone_;
        resetSession();
        out.push_back(makeEvent(SFSEvent::LOGOUT, {{"zone", zone}}));
        return;
    }
    case action::JOIN_ROOM: {
        if (p.containsKey("ec")) return errorOf(SFSEvent::ROOM_JOIN_ERROR);
        auto ra = p.getSFSArray("r");
        auto fresh = ra ? SFSRoom::fromSFSArray(*ra) : nullptr;
        if (!fresh) {
            eng::log("sfs: room join reply without a valid room");
            return;
        }
        RoomPtr room;
        auto it = rooms_.find(fresh->getId());
        // A room already known keeps its object and takes over the new data, so pointers the game
        // holds stay current.
        if (it != rooms_.end()) {
            room = it->second;
            room->updateFrom(*fresh);
        } else {
            room = fresh;
            rooms_[room->getId()] = room;
        }
        // The reply carries the full user list, so the old members go first; otherwise users who
        // had left would remain.
        room->clearUsers();
        if (auto ul = p.getSFSArray("ul")) {
            for (size_t i = 0; i < ul->size(); ++i) {
                auto ua = ul->getSFSArray(i);
                if (auto u = ua ? mergeUser(*ua) : nullptr) room->addUser(u);
            }
        }
        // Added separately, so the room contains the own user whether or not "ul" lists it.
        if (mySelf_) room->addUser(mySelf_);
        room->setJoined(true);
        lastJoined_ = room;
        out.push_back(makeEvent(SFSEvent::ROOM_JOIN, {{"room", room}}));
        return;
    }
    case action::GENERIC_MESSAGE:
        handleGenericMessage(p, out);
        return;
    case action::SET_USER_VARIABLES: {
        // For an unknown user the variables are set on a temporary object: they reach the
        // listeners through the event but are not remembered.
        UserPtr user = userOrPlaceholder(p.getInt("u"));
        std::vector<std::string> changed;
        if (auto vl = p.getSFSArray("vl")) {
            for (size_t i = 0; i < vl->size(); ++i) {
                auto va = vl->getSFSArray(i);
                if (auto v = va ? SFSUserVariable::fromSFSArray(*va) : nullptr) {
                    user->setVariable(v);
                    changed.push_back(v->getName());
                }
            }
        }
        out.push_back(makeEvent(SFSEvent::USER_VARIABLES_UPDATE, {{"user", user}, {"changedVars", changed}}));
        return;
    }
    case action::USER_ENTER_ROOM: {
        auto room = getRoomById(p.getInt("r"));
        auto ua = p.getSFSArray("u");
        // The user is merged before the room is checked, so it becomes known even when the room is
        // not and no event follows.
        auto user = ua ? mergeUser(*ua) : nullptr;
        if (!room || !user) return;
        room->addUser(user);
        out.push_back(makeEvent(SFSEvent::USER_ENTER_ROOM, {{"user", user}, {"room", room}}));
        return;
    }
    case action::USER_COUNT_CHANGE: {
        auto room = getRoomById(p.getInt("r"));
        if (!room) return;
        room->setUserCount(p.getShort("uc"));
        // Without "sc" the room keeps its earlier spectator count, and the event reports that one.
        if (p.containsKey("sc")) room->setSpectatorCount(p.getShort("sc"));
        out.push_back(makeEvent(SFSEvent::USER_COUNT_CHANGE, {{"room", room},
                                                               {"uCount", static_cast<int64_t>(room->getUserCount())},
                                                               {"sCount", static_cast<int64_t>(room->getSpectatorCount())}}));
        return;
    }
    // Gives one USER_EXIT_ROOM for each room the user was in, then forgets the user. The own user
    // is not in users_, so a notice with its id is ignored.
    case action::USER_LOST: {
        int id = p.getInt("u");
        auto it = users_.find(id);
        if (it == users_.end()) return;
        UserPtr user = it->second;
        for (auto& kv : rooms_) {
            if (kv.second->getUserById(id)) {
                kv.second->removeUser(id);
                out.push_back(makeEvent(SFSEvent::USER_EXIT_ROOM, {{"user", user}, {"room", kv.second}}));
            }
        }
        users_.erase(it);
        return;
    }
    case action::ROOM_LOST: {
        auto it = rooms_.find(p.getInt("r"));
        if (it == rooms_.end()) return;
        // Holds the room across the erase, since the iterator is invalid afterwards and the event
        // still needs the room.
        RoomPtr room = it->second;
        rooms_.erase(it);
        if (lastJoined_ == room) lastJoined_.reset();
        room->setJoined(false);
        out.push_back(makeEvent(SFSEvent::ROOM_REMOVE, {{"room", room}}));
        return;
    }
    case action::USER_EXIT_ROOM: {
        auto room = getRoomById(p.getInt("r"));
        if (!room) return;
        UserPtr user = userOrPlaceholder(p.getInt("u"));
        // Only the membership ends here; the user stays in users_ until USER_LOST or a session
        // reset.
        room->removeUser(user->getId());
        if (user->isItMe()) {
            // Must come before the search below, which would otherwise pick the room just left.
            room->setJoined(false);
            room->clearUsers();
            if (lastJoined_ == room) {
                lastJoined_.reset();
                // Falls back to a room that is still joined. With several, the last in the map's
                // iteration order is taken, not the most recently joined; with none, lastJoined_
                // stays null.
                for (auto& kv : rooms_)
                    if (kv.second->isJoined()) lastJoined_ = kv.second;
            }
        }
        out.push_back(makeEvent(SFSEvent::USER_EXIT_ROOM, {{"user", user}, {"room", room}}));
        return;
    }
    case action::CLIENT_DISCONNECTION:
        // Sends no event of its own: the reason is kept until the socket closes and then goes out
        // with CONNECTION_LOST.
        disconnectReason_ = ClientDisconnectionReason::fromCode(p.getInt("dr"));
        debugLog("server disconnection notice: " + disconnectReason_);
        return;
    case action::PING_PONG:
        out.push_back(makeEvent(SFSEvent::PING_PONG));
        return;
    default:
        debugLog("system message " + std::to_string(m.action) + " ignored");
        return;
    }
}

// Covers public, private, moderator and admin messages, told apart by "t". A missing "p" becomes
// an empty object, so "data" is never null for listeners.
void SmartFox::handleGenericMessage(const SFSObject& p, std::vector<EventPtr>& out) {
    const int t = p.getInt("t");
    auto data = p.getSFSObject("p");
    if (!data) data = SFSObject::newInstance();
    const std::string& text = p.getUtfString("m");
    // The sender's description, when the server sends one, is the freshest.
    UserPtr sender;
    // Types from MODERATOR up get a standalone user that does not enter users_; lower types update
    // the known user. If the description is missing or invalid, sender stays null and each case
    // below supplies its own fallback.
    if (auto sd = p.getSFSArray("sd")) sender = t >= message_type::MODERATOR ? SFSUser::fromSFSArray(*sd) : mergeUser(*sd);
    switch (t) {
    case message_type::PUBLIC: {
        auto room = getRoomById(p.getInt("r"));
        if (!room) {
            debugLog("public message for an unknown room ignored");
            return;
        }
        if (!sender) sender = userOrPlaceholder(p.getInt("u"));
        out.push_back(makeEvent(SFSEvent::PUBLIC_MESSAGE,
                                {{"sender", sender}, {"message", text}, {"room", room}, {"data", data}}));
        return;
    }
    case message_type::PRIVATE:
        if (!sender) sender = userOrPlaceholder(p.getInt("u"));
        out.push_back(makeEvent(SFSEvent::PRIVATE_MESSAGE, {{"sender", sender}, {"message", text}, {"data", data}}));
        return;
    case message_type::MODERATOR:
    case message_type::ADMIN:
        // These senders are not looked up by id; a nameless user with id -1 stands in so that
        // listeners need no null check.
        if (!sender) sender = boost::make_shared<SFSUser>(-1, "");
        out.push_back(makeEvent(t == message_type::MODERATOR ? SFSEvent::MODERATOR_MESSAGE : SFSEvent::ADMIN_MESSAGE,
                                {{"sender", sender}, {"message", text}, {"data", data}}));
        return;
    default:
        debugLog("message of type " + std::to_string(t) + " ignored");
        return;
    }
}

// Returned as a copy, because handle may replace the token on another thread as soon as the lock
// is released.
std::string SmartFox::getSessionToken() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    return token_;
}

std::string SmartFox::getCurrentZone() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    return zone_;
}

// Null before a login and after a logout or close. The lock covers only taking the pointer; the
// user object itself is shared and updated in place by mergeUser.
UserPtr SmartFox::getMySelf() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    return mySelf_;
}

RoomPtr SmartFox::getLastJoinedRoom() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    return lastJoined_;
}

// Compares the names one by one and returns the first match, or null; getRoomById uses the map key
// instead.
RoomPtr SmartFox::getRoomByName(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    for (const auto& kv : rooms_)
        if (kv.second->getName() == name) return kv.second;
    return nullptr;
}

// Also called from the message handlers while they hold stateMu_, which works only because the
// mutex is recursive.
RoomPtr SmartFox::getRoomById(int id) const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : it->second;
}

// A snapshot: rooms added or removed later do not change the returned list, but the room objects
// in it are the shared ones.
std::vector<RoomPtr> SmartFox::getRoomList() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    std::vector<RoomPtr> out;
    for (const auto& kv : rooms_) out.push_back(kv.second);
    return out;
}

std::vector<RoomPtr> SmartFox::getJoinedRooms() const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    std::vector<RoomPtr> out;
    for (const auto& kv : rooms_)
        if (kv.second->isJoined()) out.push_back(kv.second);
    return out;
}

UserPtr SmartFox::getUserById(int id) const {
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    // The own user is checked separately because it is not kept in users_.
    if (mySelf_ && mySelf_->getId() == id) return mySelf_;
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : it->second;
}

} // namespace sfs
