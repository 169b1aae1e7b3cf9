/*
 * Sends one newline-ended request over a fresh loopback TCP connection and reads one reply line
 * back. Failures go through a single lambda that fills *error, and the socket is closed before the
 * reply is judged.
 */
#include "platform/app/ControlLine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

bool askControlPort(int port, const std::string& request, std::string* reply, std::string* error, int timeoutMs) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (port <= 0 || port > 65535) return fail("no control port");
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The limit
    // holds for each send or receive, not for the whole exchange.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const std::string where = "the control port 127.0.0.1:" + std::to_string(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Read errno before close(), which may overwrite it.
        const std::string why = std::strerror(errno);
        ::close(fd);
        return fail("cannot reach " + where + ": " + why);
    }
    const std::string line = request + "\n";
    // MSG_NOSIGNAL makes a closed peer a failed send instead of a SIGPIPE.
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        ::close(fd);
        return fail("cannot send to " + where);
    }
    std::string got;
    char buf[256];
    // A reply may arrive in pieces; the size cap ends the loop when no line end comes.
    while (got.find('\n') == std::string::npos && got.size() < 4096) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    size_t nl = got.find('\n');
    if (nl == std::string::npos) return fail("no answer from " + where);
    got.resize(nl);
    // Filled for an error line too.
    if (reply) *reply = got;
    if (got.compare(0, 3, "ok:") != 0) return fail(got);
    return true;
}

} // namespace eng
