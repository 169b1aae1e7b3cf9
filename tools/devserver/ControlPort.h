#pragma once
// A line-based control socket on 127.0.0.1 for scripts and tests: one request line in, one reply
// line out ("ok: ..." or "error: ..."), then the connection closes. It never listens elsewhere.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace devserver {

class ControlPort {
public:
    // Answers one request line (without its line end) with one reply line.
    using Handler = std::function<std::string(const std::string& line)>;

    explicit ControlPort(Handler handler);
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;

    // Listens on 127.0.0.1:port (0 takes a free one); false with *error when it cannot.
    bool start(int port, std::string* error);
    int port() const { return port_; }

    // Longest request line taken; a longer one is refused.
    static constexpr size_t kMaxLine = 512;

private:
    void serve();
    void answer(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace devserver
