#include "tests/support/http/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace testsupport {

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = req.method;
        r.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& p : req.params) r.params[p.first] = p.second;
        for (const auto& h : req.headers) r.headers[h.first] = h.second;
        r.body = req.body;
        Reply reply = answer(r);
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback HTTP server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpTestServer::~HttpTestServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::on(const std::string& method, const std::string& path, Reply reply) {
    on(method, path, Handler([reply](const Request&) { return reply; }));
}

void HttpTestServer::onJson(const std::string& path, const std::string& json, int status) {
    Reply r;
    r.status = status;
    r.body = json;
    on("*", path, r);
}

void HttpTestServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mu_);
    handlers_[method + " " + path] = std::move(handler);
}

void HttpTestServer::onSequence(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    auto state = std::make_shared<std::pair<std::vector<Reply>, size_t>>(std::move(replies), 0);
    on(method, path, Handler([state](const Request&) {
           if (state->first.empty()) return Reply{404, "", "text/plain", 0};
           size_t i = std::min(state->second, state->first.size() - 1);
           state->second++;
           return state->first[i];
       }));
}

HttpTestServer::Reply HttpTestServer::answer(const Request& r) {
    Handler h;
    {
        std::lock_guard<std::mutex> lock(mu_);
        requests_.push_back(r);
        auto it = handlers_.find(r.method + " " + r.path);
        if (it == handlers_.end()) it = handlers_.find("* " + r.path);
        if (it != handlers_.end()) h = it->second;
    }
    if (!h) return Reply{404, "not found", "text/plain", 0};
    return h(r);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_.size();
}

HttpTestServer::Request HttpTestServer::lastRequest(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path) return *it;
    return Request{};
}

void HttpTestServer::clear() {
    std::lock_guard<std::mutex> lock(mu_);
    handlers_.clear();
    requests_.clear();
}

int unusedLoopbackPort() {
    // Bind a socket to an ephemeral port, note it, close it: nothing listens there right after.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

} // namespace testsupport
