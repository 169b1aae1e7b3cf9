#pragma once
// A web service on the loopback interface for tests: scripted replies per method and path, and a record
// of every request it received. Runs on its own thread; starts on a free port in the constructor.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string path;  // without the query
        std::string query; // raw text after "?"
        std::map<std::string, std::string> params; // query and form parameters
        std::map<std::string, std::string> headers;
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        int delayMs = 0; // answer late (time-outs, requests in flight)
    };
    using Handler = std::function<Reply(const Request&)>;

    // tls: HTTPS with a fresh self-signed certificate for 127.0.0.1 (see certificatePath()).
    explicit HttpTestServer(bool tls = false);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>" ("https://" with TLS)
    std::string url(const std::string& path) const;
    // PEM file of the server's certificate, to trust it as a CA; empty without TLS.
    const std::string& certificatePath() const { return certPath_; }

    // The same reply every time ("*" as method: any method). Unscripted paths answer 404.
    void on(const std::string& method, const std::string& path, Reply reply);
    void onJson(const std::string& path, const std::string& json, int status = 200);
    void on(const std::string& method, const std::string& path, Handler handler);
    // Replies served in turn for one path; the last one repeats.
    void onSequence(const std::string& method, const std::string& path, std::vector<Reply> replies);

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // The last request for a path; empty Request when there was none.
    Request lastRequest(const std::string& path) const;
    void clear();

private:
    Reply answer(const Request& r);
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::string certPath_;
    mutable std::mutex mu_;
    std::map<std::string, Handler> handlers_; // "METHOD path"
    std::vector<Request> requests_;
};

// A port on the loopback interface with nothing listening (for refused connections).
int unusedLoopbackPort();

} // namespace testsupport
