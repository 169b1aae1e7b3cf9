#include "tests/support/http/HttpTestServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {
struct TlsIdentity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // Both free functions accept null, so an identity that makeIdentity() abandoned halfway by
    // throwing is still released.
    ~TlsIdentity() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// A self-signed certificate for 127.0.0.1, valid for an hour.
void makeIdentity(TlsIdentity& id) {
    id.key = EVP_EC_gen("P-256");
    id.cert = X509_new();
    if (!id.key || !id.cert) throw std::runtime_error("no TLS identity");
    // X.509 versions count from zero: 2 means v3, the version that may carry the extensions added
    // below.
    X509_set_version(id.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(id.cert), 1);
    // Starting a minute in the past keeps the certificate valid at once, even if the clock is read
    // slightly differently.
    X509_gmtime_adj(X509_getm_notBefore(id.cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(id.cert), 3600);
    X509_set_pubkey(id.cert, id.key);
    X509_NAME* name = X509_get_subject_name(id.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equal to subject, signed with its own key: that makes it self-signed.
    X509_set_issuer_name(id.cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, id.cert, id.cert, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, and CA:TRUE lets a test
    // load the same certificate as its trust anchor.
    for (auto [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, "IP:127.0.0.1"},
                              {NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (ext) {
            // X509_add_ext stores a copy, so the extension is still ours to free.
            X509_add_ext(id.cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(id.cert, id.key, EVP_sha256()) == 0) throw std::runtime_error("could not sign");
}
} // namespace

HttpTestServer::HttpTestServer(bool tls) : tls_(tls) {
    if (tls) {
        TlsIdentity id;
        makeIdentity(id);
        // Process id and counter keep parallel test runs and several servers in one process apart:
        // the third TLS server of process 4120 gets a name ending in -4120-2.pem.
        static int counter = 0;
        certPath_ = (std::filesystem::temp_directory_path() /
                     ("vesk-test-cert-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pem"))
                        .string();
        FILE* f = std::fopen(certPath_.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write the certificate");
        PEM_write_X509(f, id.cert);
        std::fclose(f);
        server_ = std::make_unique<httplib::SSLServer>(id.cert, id.key); // the server copies what it needs
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = req.method;
        r.path = req.path;
        // For "/a?x=1&y=2" the raw query is "x=1&y=2"; the parsed pairs go to params, where a
        // repeated name keeps one value.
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
    // Binding happens here rather than on the thread, so port_ is known when the constructor
    // returns and a failure can be thrown to the caller.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback HTTP server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Polls up to 500 times 2 ms, about one second, for the thread to start serving.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpTestServer::~HttpTestServer() {
    // stop() makes the listening call return; the join must follow before members used by that
    // thread go away.
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (!certPath_.empty()) std::remove(certPath_.c_str());
}

std::string HttpTestServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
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

// Scripting the same method and path again replaces the earlier handler, also while the server is
// running.
void HttpTestServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mu_);
    handlers_[method + " " + path] = std::move(handler);
}

void HttpTestServer::onSequence(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    // answer() copies the handler for each call, so the position lives behind a shared pointer
    // that the copies have in common. Two replies A and B are served as A, B, B.
    auto state = std::make_shared<std::pair<std::vector<Reply>, size_t>>(std::move(replies), 0);
    on(method, path, Handler([state](const Request&) {
           if (state->first.empty()) return Reply{404, "", "text/plain", 0};
           size_t i = std::min(state->second, state->first.size() - 1);
           state->second++;
           return state->first[i];
       }));
}

// Records the request before the lookup, so unscripted ones count too. An exact method wins over
// "*". The handler is copied out and called after unlocking, so it may itself call on() or
// requests().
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
    // Searches from the newest request backwards; the method plays no part in the match.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path) return *it;
    return Request{};
}

// Drops the scripts along with the record, so paths answer 404 until scripted again.
void HttpTestServer::clear() {
    std::lock_guard<std::mutex> lock(mu_);
    handlers_.clear();
    requests_.clear();
}

// Falls back to port 1 when no socket can be made or bound. The port is not reserved, so use it
// soon.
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
