/*
 * Runs a small accept loop on a thread of its own: serve waits for a connection, and answer reads
 * one line, calls the handler and sends its reply before the next peer is accepted. The handler
 * therefore runs on this thread, beside the owner's own threads, and a slow handler holds up later
 * requests and the destructor.
 */
#include "tools/devserver/ControlPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devserver {

ControlPort::ControlPort(Handler handler) : handler_(std::move(handler)) {}

ControlPort::~ControlPort() {
    // The thread still polls listenFd_ until it sees the flag, so the socket is closed only after
    // the join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool ControlPort::start(int port, std::string* error) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        if (error) *error = std::string("control port: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
        if (error) *error = "control port: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // With port 0 the system picks the number, so it is read back from the bound socket.
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void ControlPort::serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The wait ends after 100 ms at the latest, so that an idle thread notices stop_ soon.
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        answer(fd);
        ::close(fd);
    }
}

void ControlPort::answer(int fd) {
    // A slow or silent peer cannot hold the port for long.
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    std::string line;
    char buf[256];
    bool complete = false;
    while (!complete && line.size() <= kMaxLine) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
        complete = line.find('\n') != std::string::npos;
    }
    std::string reply;
    size_t nl = line.find('\n');
    if (nl == std::string::npos && line.size() > kMaxLine) {
        reply = "error: request longer than " + std::to_string(kMaxLine) + " bytes";
    } else {
        // A peer that stops sending without a line end still has its text, possibly empty, handled
        // as a request.
        if (nl != std::string::npos) line.resize(nl);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        reply = handler_(line);
    }
    reply += '\n';
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace devserver
