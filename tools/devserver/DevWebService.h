#pragma once
// Stand-in web service for development and tests, on 127.0.0.1: the server list (one server, the
// local game server), web accounts kept in memory, notices, the channel token check and the two
// policy texts of the operator's website. Every reply is JSON; input it cannot read gets a log line
// and an error reply, and the service keeps serving. It prints one line per request, never a
// password.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/devserver/DevForum.h"
#include "tools/devserver/Mutate.h"

struct cJSON;

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

struct WebConfig {
    // 0 takes a free port.
    int port = 8080;
    // Path of the web service's actions and of the website, each ending in "/".
    std::string basePath = "/VeskManager/";
    std::string sitePath = "/";
    // Version record, server record, notices and policy texts.
    std::string dataFile;
    // The forum's boards and posts; empty: "forum.json" beside dataFile, its pictures in
    // "forum_pictures" there.
    std::string forumFile;
    // The game server that the server list names.
    std::string gameHost = "127.0.0.1";
    int gamePort = 9933;
    std::string gameZone = "Vesk";
    // Rewrites every JSON reply (the hostile mode); inactive by default.
    Mutation mutate;
    std::function<void(const std::string&)> out;
};

// Parts of an "http://host:port/path" address; false when it is not of that form.
bool parseHttpAddress(const std::string& url, std::string* host, int* port, std::string* path);

// "a=1&b=x%20y" to its pairs (the first of two equal names wins; "+" is a space). False for a
// malformed percent escape.
bool parseForm(const std::string& text, std::map<std::string, std::string>& out);

class DevWebService {
public:
    explicit DevWebService(WebConfig cfg);
    ~DevWebService();
    DevWebService(const DevWebService&) = delete;
    DevWebService& operator=(const DevWebService&) = delete;

    bool start(std::string* error);
    void stop();
    int port() const { return port_; }

private:
    struct Account {
        std::string salt;
        std::string hash;
        std::string realname;
        bool realSigned = false;
    };
    struct Reply {
        int status = 200;
        std::string body;
    };

    void print(const std::string& line);
    // The forum's addresses (DevForum.h); false for any other.
    void startForum();
    bool answerForum(const std::string& path, const std::map<std::string, std::string>& query,
                     const std::map<std::string, std::string>& form, bool formOk, httplib::Response& res);
    void handle(const httplib::Request& req, httplib::Response& res);
    // The hostile mode's rewriting of a JSON reply; pictures and other bodies pass.
    void mutateReply(const std::string& path, httplib::Response& res) const;
    Reply route(const std::string& method, const std::string& path, const std::map<std::string, std::string>& query,
                const std::map<std::string, std::string>& form, bool formOk);
    Reply account(const std::string& action, const std::map<std::string, std::string>& form, bool formOk);
    Reply serverList();
    Reply noticePage(const std::map<std::string, std::string>& query);
    Reply noticeById(const std::map<std::string, std::string>& query);
    Reply tokenCheck(const std::map<std::string, std::string>& query);
    Reply policy(const char* key);
    bool passwordMatches(const Account& a, const std::string& password) const;
    void setPassword(Account& a, const std::string& password);

    WebConfig cfg_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    cJSON* data_ = nullptr;

    std::mutex mu_; // accounts and printing
    std::map<std::string, Account> accounts_;
    std::unique_ptr<DevForum> forum_;
};

} // namespace devserver
