#pragma once
// The network layer of SmartFox: socket, framing, handshake and keep-alive on one Asio thread.
#include <boost/asio.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sfs/Packet.h"

namespace sfs {

class BitSwarmClient {
public:
    struct Callbacks {
        // After the handshake: ok with the session token and limits, or the failure text.
        std::function<void(bool ok, const std::string& tokenOrError, size_t ct, size_t ms)> onConnect;
        std::function<void(Message&)> onMessage;
        // The socket is closed. byClient: disconnect() asked for it. error: why, for the log.
        std::function<void(bool byClient, const std::string& error)> onClosed;
    };

    explicit BitSwarmClient(Callbacks cb);
    ~BitSwarmClient();

    // Settings take effect from the next connect (they are handed to the network thread in order).
    void setHandshake(std::string api, std::string clientType);
    void setKeepAlive(std::chrono::milliseconds every);
    void setMaxIncoming(size_t n);
    void setConnectTimeout(std::chrono::milliseconds t);

    void connect(const std::string& host, int port);
    void disconnect();
    // Frames with the handshake's limits; false (with *error) when the message is too large
    // or the codec refuses it. Safe from any thread.
    bool send(int controller, int action, const SFSObjectPtr& params, std::string* error);

private:
    void startRead(unsigned gen);
    void startWrite(unsigned gen);
    void armKeepAlive(unsigned gen);
    void closeSocket(unsigned gen, bool byClient, const std::string& error);
    void handlePayload(unsigned gen, std::string& payload);
    void sendNow(unsigned gen, std::string bytes);

    Callbacks cb_;
    std::string api_ = "1.8.6";
    std::string clientType_ = "C++";
    std::chrono::milliseconds keepAlive_{0};
    std::chrono::milliseconds connectTimeout_{10000};
    size_t maxIncoming_ = 16u << 20;

    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer connectTimer_;
    boost::asio::steady_timer pingTimer_;

    // Network-thread state. gen_ changes with every connect and close, so that handlers of an
    // earlier socket do nothing.
    enum class Phase { Idle, Connecting, Handshaking, Ready };
    unsigned gen_ = 0;
    Phase phase_ = Phase::Idle;
    PacketReader reader_{kDefaultMaxMessageSize};
    uint8_t readBuf_[16384];
    std::deque<std::shared_ptr<std::string>> writeQueue_;
    bool writing_ = false;
    std::chrono::steady_clock::time_point lastSend_;

    std::mutex limitsMu_;
    size_t ct_ = kDefaultCompressionThreshold;
    size_t ms_ = kDefaultMaxMessageSize;

    std::thread thread_;
};

} // namespace sfs
