#pragma once
// The game-server client: one TCP connection speaking the SFS2X binary protocol, with its own
// network thread. In thread-safe mode (the default) everything the network thread learns is
// queued, and the client's state changes and listeners run only inside processEvents(), on the
// caller's thread.
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sfs/Events.h"
#include "platform/sfs/Packet.h"
#include "platform/sfs/Requests.h"

namespace sfs {

class BitSwarmClient;

class SmartFox : public boost::enable_shared_from_this<SmartFox> {
public:
    // debug: log every request and event (never credentials).
    explicit SmartFox(bool debug = false);
    ~SmartFox();
    SmartFox(const SmartFox&) = delete;
    SmartFox& operator=(const SmartFox&) = delete;

    static boost::shared_ptr<SmartFox> create(bool debug = false);

    // ---- configuration (before connect) ----
    void setThreadSafeMode(bool on) { threadSafe_ = on; }
    bool getThreadSafeMode() const { return threadSafe_; }
    void setDebug(bool on) { debug_ = on; }
    bool getDebug() const { return debug_; }
    // A PingPong request goes out whenever nothing was sent for this long; 0 switches it off.
    void setKeepAliveInterval(double seconds);
    // Largest packet accepted from the server, compressed and inflated (default 16 MiB).
    void setMaxIncomingMessageSize(size_t bytes);
    void setConnectTimeout(double seconds);
    // Client identification sent in the handshake.
    void setClientInfo(std::string apiVersion, std::string clientType);

    // ---- listeners ----
    void addEventListener(const std::string& type, EventListenerFn fn, void* context);
    void addEventListener(const std::string& type, EventListener fn);
    void removeEventListener(const std::string& type, void* context);
    void removeAllEventListeners();

    // ---- connection ----
    // Asynchronous: SFSEvent::CONNECTION reports the result after the handshake.
    void connect(const std::string& host, int port);
    // Closes the connection; BitSwarmEvent::DISCONNECT follows (reason "manual").
    void disconnect();
    bool isConnected() const { return connected_; }
    bool isConnecting() const { return connecting_; }
    // Delivers queued events to the listeners (thread-safe mode); a no-op otherwise.
    void processEvents();
    // Events waiting for processEvents().
    size_t getQueuedEventCount() const;

    // Sends when connected; otherwise (or when the request cannot be built) logs and drops it.
    // Returns whether it was handed to the network thread.
    bool send(const RequestPtr& request);

    // ---- session state ----
    std::string getSessionToken() const;
    std::string getCurrentZone() const;
    UserPtr getMySelf() const;
    bool isLoggedIn() const { return getMySelf() != nullptr; }
    RoomPtr getRoomByName(const std::string& name) const;
    RoomPtr getRoomById(int id) const;
    std::vector<RoomPtr> getRoomList() const;
    std::vector<RoomPtr> getJoinedRooms() const;
    RoomPtr getLastJoinedRoom() const;
    UserPtr getUserById(int id) const;
    // Limits announced by the server in the handshake.
    size_t getCompressionThreshold() const { return ct_; }
    size_t getMaxMessageSize() const { return ms_; }

    // Text of a server error code with its parameters filled in.
    static std::string errorMessage(int code, const std::vector<std::string>& params);

private:
    // What the network thread hands over, in order.
    struct Incoming {
        enum Kind { Connected, ConnectFailed, Received, Closed } kind;
        Message msg;
        std::string text; // error text, or close reason
        bool byClient = false;
    };
    struct Listener {
        std::string type;
        EventListenerFn fn = nullptr;
        void* context = nullptr;
        EventListener callable;
    };

    void onNetwork(Incoming in);
    std::vector<EventPtr> handle(Incoming& in);
    void handleMessage(const Message& m, std::vector<EventPtr>& out);
    void handleGenericMessage(const SFSObject& p, std::vector<EventPtr>& out);
    void dispatch(const EventPtr& e);
    void resetSession();
    UserPtr mergeUser(const SFSArray& a);
    UserPtr userOrPlaceholder(int id);
    void debugLog(const std::string& line) const;

    std::atomic<bool> threadSafe_{true};
    std::atomic<bool> debug_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> connecting_{false};

    mutable std::mutex queueMu_;
    std::deque<Incoming> queue_;

    std::mutex listenerMu_;
    std::vector<Listener> listeners_;

    // Session state: touched only where events are handled (processEvents, or the network
    // thread when thread-safe mode is off).
    mutable std::recursive_mutex stateMu_;
    std::string token_;
    std::string zone_;
    UserPtr mySelf_;
    RoomPtr lastJoined_;
    std::map<int, RoomPtr> rooms_;
    std::map<int, UserPtr> users_;
    std::string disconnectReason_;
    std::atomic<size_t> ct_{kDefaultCompressionThreshold};
    std::atomic<size_t> ms_{kDefaultMaxMessageSize};

    std::unique_ptr<BitSwarmClient> net_;
};

using SmartFoxPtr = boost::shared_ptr<SmartFox>;

} // namespace sfs
