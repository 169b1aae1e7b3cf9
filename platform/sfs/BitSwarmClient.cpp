#include "platform/sfs/BitSwarmClient.h"

#include "platform/sfs/Requests.h"

namespace sfs {

namespace asio = boost::asio;
using boost::system::error_code;

BitSwarmClient::BitSwarmClient(Callbacks cb)
    : cb_(std::move(cb)),
      work_(asio::make_work_guard(io_)),
      socket_(io_),
      resolver_(io_),
      connectTimer_(io_),
      pingTimer_(io_) {
    thread_ = std::thread([this] { io_.run(); });
}

BitSwarmClient::~BitSwarmClient() {
    // The owner is going away: no callback may run any more, so stop rather than close politely.
    work_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
    error_code ignored;
    socket_.close(ignored);
}

void BitSwarmClient::setHandshake(std::string api, std::string clientType) {
    asio::post(io_, [this, api = std::move(api), cl = std::move(clientType)]() mutable {
        api_ = std::move(api);
        clientType_ = std::move(cl);
    });
}

void BitSwarmClient::setKeepAlive(std::chrono::milliseconds every) {
    asio::post(io_, [this, every] { keepAlive_ = every; });
}

void BitSwarmClient::setMaxIncoming(size_t n) {
    asio::post(io_, [this, n] { maxIncoming_ = n; });
}

void BitSwarmClient::setConnectTimeout(std::chrono::milliseconds t) {
    asio::post(io_, [this, t] { connectTimeout_ = t; });
}

void BitSwarmClient::connect(const std::string& host, int port) {
    asio::post(io_, [this, host, port] {
        if (phase_ != Phase::Idle) return;
        const unsigned gen = ++gen_;
        phase_ = Phase::Connecting;
        reader_ = PacketReader(maxIncoming_);
        writeQueue_.clear();
        writing_ = false;
        {
            std::lock_guard<std::mutex> lk(limitsMu_);
            ct_ = kDefaultCompressionThreshold;
            ms_ = kDefaultMaxMessageSize;
        }
        connectTimer_.expires_after(connectTimeout_);
        connectTimer_.async_wait([this, gen](const error_code& ec) {
            if (ec || gen != gen_ || phase_ == Phase::Ready) return;
            closeSocket(gen, false, "connection timed out");
        });
        resolver_.async_resolve(
            host, std::to_string(port),
            [this, gen](const error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
                if (gen != gen_) return;
                if (ec) return closeSocket(gen, false, "cannot resolve the host: " + ec.message());
                asio::async_connect(socket_, results,
                                    [this, gen](const error_code& ec2, const asio::ip::tcp::endpoint&) {
                                        if (gen != gen_) return;
                                        if (ec2) return closeSocket(gen, false, ec2.message());
                                        error_code ignored;
                                        socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
                                        phase_ = Phase::Handshaking;
                                        startRead(gen);
                                        auto p = SFSObject::newInstance();
                                        p->putUtfString("api", api_);
                                        p->putUtfString("cl", clientType_);
                                        p->putBool("bin", true);
                                        std::string bytes, err;
                                        if (!encodeMessage(controller::SYSTEM, action::HANDSHAKE, p,
                                                           kDefaultCompressionThreshold, kDefaultMaxMessageSize,
                                                           bytes, &err))
                                            return closeSocket(gen, false, err);
                                        sendNow(gen, std::move(bytes));
                                    });
            });
    });
}

void BitSwarmClient::disconnect() {
    asio::post(io_, [this] {
        if (phase_ != Phase::Idle) closeSocket(gen_, true, "");
    });
}

bool BitSwarmClient::send(int c, int a, const SFSObjectPtr& params, std::string* error) {
    size_t ct, ms;
    {
        std::lock_guard<std::mutex> lk(limitsMu_);
        ct = ct_;
        ms = ms_;
    }
    std::string bytes;
    if (!encodeMessage(c, a, params, ct, ms, bytes, error)) return false;
    asio::post(io_, [this, b = std::move(bytes)]() mutable {
        if (phase_ == Phase::Ready) sendNow(gen_, std::move(b));
    });
    return true;
}

void BitSwarmClient::sendNow(unsigned gen, std::string bytes) {
    writeQueue_.push_back(std::make_shared<std::string>(std::move(bytes)));
    lastSend_ = std::chrono::steady_clock::now();
    if (!writing_) startWrite(gen);
}

void BitSwarmClient::startWrite(unsigned gen) {
    writing_ = true;
    auto buf = writeQueue_.front();
    asio::async_write(socket_, asio::buffer(*buf), [this, gen, buf](const error_code& ec, size_t) {
        if (gen != gen_) return;
        if (ec) return closeSocket(gen, false, "write failed: " + ec.message());
        writeQueue_.pop_front();
        writing_ = false;
        if (!writeQueue_.empty()) startWrite(gen);
    });
}

void BitSwarmClient::startRead(unsigned gen) {
    socket_.async_read_some(asio::buffer(readBuf_), [this, gen](const error_code& ec, size_t n) {
        if (gen != gen_) return;
        if (ec) return closeSocket(gen, false, ec == asio::error::eof ? "closed by the server" : ec.message());
        bool ok = reader_.feed(readBuf_, n, [this, gen](std::string& payload) { handlePayload(gen, payload); });
        if (gen != gen_) return; // a payload closed the connection
        if (!ok) return closeSocket(gen, false, "framing error: " + reader_.error());
        startRead(gen);
    });
}

void BitSwarmClient::handlePayload(unsigned gen, std::string& payload) {
    if (gen != gen_) return;
    Message m;
    std::string err;
    if (!decodeMessage(payload, m, &err)) return closeSocket(gen, false, "decode error: " + err);
    if (phase_ == Phase::Handshaking) {
        if (m.controller != controller::SYSTEM || m.action != action::HANDSHAKE) return; // nothing else is valid yet
        const SFSObject& p = *m.params;
        if (p.containsKey("ec")) {
            std::vector<std::string> ep = p.getUtfStringArray("ep");
            std::string text = "handshake refused, error " + std::to_string(p.getInt("ec"));
            for (const auto& s : ep) text += " " + s;
            return closeSocket(gen, false, text);
        }
        if (p.getType("tk") != SFSDataType::UTF_STRING) return closeSocket(gen, false, "handshake without a token");
        size_t ct = p.containsKey("ct") ? static_cast<size_t>(std::max<int64_t>(0, p.getLong("ct")))
                                        : kDefaultCompressionThreshold;
        size_t ms = p.containsKey("ms") && p.getLong("ms") > 0 ? static_cast<size_t>(p.getLong("ms"))
                                                                : kDefaultMaxMessageSize;
        {
            std::lock_guard<std::mutex> lk(limitsMu_);
            ct_ = ct;
            ms_ = ms;
        }
        phase_ = Phase::Ready;
        error_code ignored;
        connectTimer_.cancel(ignored);
        armKeepAlive(gen);
        cb_.onConnect(true, p.getUtfString("tk"), ct, ms);
        return;
    }
    if (phase_ == Phase::Ready) cb_.onMessage(m);
}

void BitSwarmClient::armKeepAlive(unsigned gen) {
    if (keepAlive_.count() <= 0) return;
    pingTimer_.expires_at(lastSend_ + keepAlive_);
    pingTimer_.async_wait([this, gen](const error_code& ec) {
        if (ec || gen != gen_ || phase_ != Phase::Ready) return;
        if (std::chrono::steady_clock::now() >= lastSend_ + keepAlive_) {
            std::string bytes;
            if (encodeMessage(controller::SYSTEM, action::PING_PONG, SFSObject::newInstance(), ct_, ms_, bytes,
                              nullptr))
                sendNow(gen, std::move(bytes));
        }
        armKeepAlive(gen);
    });
}

void BitSwarmClient::closeSocket(unsigned gen, bool byClient, const std::string& error) {
    if (gen != gen_ || phase_ == Phase::Idle) return;
    const bool wasReady = phase_ == Phase::Ready;
    phase_ = Phase::Idle;
    ++gen_;
    error_code ignored;
    resolver_.cancel();
    connectTimer_.cancel(ignored);
    pingTimer_.cancel(ignored);
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    writeQueue_.clear();
    writing_ = false;
    if (wasReady || byClient) cb_.onClosed(byClient, error);
    else cb_.onConnect(false, error.empty() ? "connection closed during the handshake" : error, 0, 0);
}

} // namespace sfs
