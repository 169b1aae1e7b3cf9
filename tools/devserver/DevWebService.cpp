/*
 * Answers HTTP requests on the loopback address from one JSON document that start() loads and
 * checks, plus an account map held in memory. handle() decodes the target and body itself, prints
 * a line, offers the request to the forum and otherwise lets route() choose the handler;
 * mutateReply() has the last word on the body. The document is not modified after start(), so
 * handlers read it without a lock, while accounts and printing share mu_. Listening begins only
 * once the data is checked, and stop() joins that thread before the data is freed.
 */
#include "tools/devserver/DevWebService.h"

#include <ctime>
#include <cstdlib>

#include <cjson/cJSON.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"
#include "tools/devserver/PlainJson.h"

namespace devserver {

namespace {

// Why 127.0.0.1:port cannot be listened on, as the system says it ("Address already in use").
std::string whyNotListening(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::strerror(errno);
    int yes = 1;
    // Same option as the server's own socket gets in start(), so this trial bind fails for the
    // same reasons.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Stays as the answer when the trial succeeds after all, for instance because the port was
    // freed in the meantime.
    std::string why = "the port cannot be bound";
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) why = std::strerror(errno);
    else if (::listen(fd, 1) != 0) why = std::strerror(errno);
    ::close(fd);
    return why;
}

// Takes ownership: the whole tree is freed here, so a caller may pass only a tree of its own,
// never a part of data_. A null tree or a failed print gives the text "null".
std::string printJson(cJSON* j) {
    char* s = cJSON_PrintUnformatted(j);
    std::string out = s ? s : "null";
    cJSON_free(s);
    cJSON_Delete(j);
    return out;
}

// In this service 0 means done and 1 refused. An empty message leaves its key out, so success is
// {"res":0}.
std::string resReply(int res, const std::string& message = std::string()) {
    cJSON* o = cJSON_CreateObject();
    cJSON_AddNumberToObject(o, "res", res);
    if (!message.empty()) cJSON_AddStringToObject(o, "message", message.c_str());
    return printJson(o);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding, so "+" becomes a space; handle() uses it for the path as well. When it returns
// false, out holds what was decoded up to the bad escape.
bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must exist: "%41" has size 3 and passes at i = 0, "%4" has size 2
            // and fails.
            if (i + 2 >= in.size()) return false;
            int h = hexValue(in[i + 1]), l = hexValue(in[i + 2]);
            if (h < 0 || l < 0) return false;
            // "%4a" gives 4 * 16 + 10 = 74, the letter J.
            out += static_cast<char>(h * 16 + l);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

// A whole decimal integer within int.
bool toInt(const std::string& s, int* out) {
    // Eleven characters are enough for the longest int, "-2147483648".
    if (s.empty() || s.size() > 11) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The range test matters where long is wider than int: "2147483648" parses without an error
    // there but does not fit.
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool isValidEmail(const std::string& e) {
    if (e.size() < 5 || e.size() > 64 || !std::isalnum(static_cast<unsigned char>(e[0])) || e.back() == '.') return false;
    size_t at = e.find('@');
    if (at == std::string::npos || e.find('@', at + 1) != std::string::npos) return false;
    // The search for a dot starts at the "@", so "a.b@cd" is refused; "a@.bc" is refused too, as
    // its domain would start with the dot.
    if (e.find('.', at) == std::string::npos || at + 1 >= e.size() || e[at + 1] == '.') return false;
    for (unsigned char c : e)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@') return false;
    return true;
}

// Counts bytes, not characters, so a password in UTF-8 reaches 16 sooner.
bool isValidPassword(const std::string& p) { return p.size() >= 6 && p.size() <= 16; }

std::string sha256Hex(const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high half first: the 32 bytes of the digest become 64 characters.
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string fieldsForLog(const std::map<std::string, std::string>& m) {
    std::string out;
    for (const auto& kv : m) {
        out += " " + kv.first + "=";
        // Masking comes before the cut, so no part of a masked value reaches the output.
        std::string v = isSecretKey(kv.first) ? "***" : kv.second;
        if (v.size() > 80) v = v.substr(0, 80) + "...";
        // Control characters, line breaks among them, become "?" so that a decoded value cannot
        // start a new line in the output.
        for (char& c : v)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        out += v;
    }
    return out;
}

const std::string* find(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace

// With host part "h:81" and path "/x" it yields "h", 81 and "/x/". The path always ends in "/",
// which lets callers append an action directly. path and port may already be overwritten when the
// result is false.
bool parseHttpAddress(const std::string& url, std::string* host, int* port, std::string* path) {
    static const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    size_t hostStart = scheme.size();
    size_t slash = url.find('/', hostStart);
    std::string hostPort = url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    *path = slash == std::string::npos ? "/" : url.substr(slash);
    if (path->back() != '/') *path += '/';
    size_t colon = hostPort.rfind(':');
    *port = 80;
    if (colon != std::string::npos) {
        // toInt() writes straight into *port, replacing the default of 80; an empty port, as in
        // "h:", is refused.
        if (!toInt(hostPort.substr(colon + 1), port) || *port <= 0 || *port > 65535) return false;
        hostPort = hostPort.substr(0, colon);
    }
    *host = hostPort;
    return !host->empty();
}

bool parseForm(const std::string& text, std::map<std::string, std::string>& out) {
    for (const auto& pair : split(text, '&')) {
        if (pair.empty()) continue; // "a=1&&b=2" as the notice page sends it
        size_t eq = pair.find('=');
        std::string key, value;
        // Without "=" eq is npos, so substr takes the whole pair as the key and the value stays
        // empty.
        if (!percentDecode(pair.substr(0, eq), key)) return false;
        if (eq != std::string::npos && !percentDecode(pair.substr(eq + 1), value)) return false;
        // emplace does not overwrite, which is what makes the first of two equal names win. Pairs
        // read before a malformed one remain in out.
        out.emplace(key, value);
    }
    return true;
}

DevWebService::DevWebService(WebConfig cfg) : cfg_(std::move(cfg)) {}

// stop() has to come first: it joins the listening thread, and until then a handler may still be
// reading data_.
DevWebService::~DevWebService() {
    stop();
    cJSON_Delete(data_);
}

// Takes mu_, which is not recursive, so it must not be called while mu_ is held, as it is in most
// of account(). cfg_.out runs under the lock too and must not lead back here.
void DevWebService::print(const std::string& line) {
    std::lock_guard<std::mutex> lk(mu_);
    if (cfg_.out) {
        cfg_.out(line);
    } else {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
}

// Checks the document, then loads the forum, then binds, and starts the thread last, so each
// failure is reported to the caller before anything is served. error may be null.
bool DevWebService::start(std::string* error) {
    std::string text;
    if (!readFile(cfg_.dataFile, text)) {
        if (error) *error = "cannot read " + cfg_.dataFile;
        return false;
    }
    data_ = cJSON_ParseWithLength(text.data(), text.size());
    if (!data_ || !cJSON_IsObject(data_)) {
        if (error) *error = cfg_.dataFile + " is not a JSON object";
        return false;
    }
    // Checked once here because serverList() and policy() look these objects up without testing
    // for them.
    for (const char* key : {"version", "server", "contract", "privacy"}) {
        if (!cJSON_IsObject(cJSON_GetObjectItemCaseSensitive(data_, key))) {
            if (error) *error = cfg_.dataFile + " lacks the object \"" + key + "\"";
            return false;
        }
    }
    // The notice handlers read notices->child directly, so a missing list has to stop the service
    // here.
    if (!cJSON_IsArray(cJSON_GetObjectItemCaseSensitive(data_, "notices"))) {
        if (error) *error = cfg_.dataFile + " lacks the array \"notices\"";
        return false;
    }

    startForum();
    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(64 * 1024);
    server_->set_read_timeout(5, 0);
    auto h = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    // One catch-all handler for both methods; the library matches no paths, route() does. Handlers
    // have to be registered before listening starts.
    server_->Get(".*", h);
    server_->Post(".*", h);
    // Requests the library refuses itself (bad request lines, oversized bodies, other methods).
    server_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                          httplib::Response& res) {
        // The library also calls this for error statuses set by handle(), such as the 404 from
        // route(). Those already have a body, which is kept.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        eng::log("devweb: refused %s %s: HTTP %d", req.method.c_str(), req.path.c_str(), res.status);
        res.set_content(resReply(1, "bad request"), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        eng::log("devweb: failure while answering %s", req.path.c_str());
        res.status = 500;
        res.set_content(resReply(1, "internal error"), "application/json");
    });
    // The library would also share the port with another listener (SO_REUSEPORT), so a second service on
    // a taken port would answer half the requests: reusing the address of a closed one is all it may do.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    });
    if (cfg_.port == 0) {
        // The system picks the port; the result is the number chosen, or negative on failure.
        // port() is how a caller learns it.
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            if (error) *error = "cannot bind 127.0.0.1";
            return false;
        }
    } else {
        if (!server_->bind_to_port("127.0.0.1", cfg_.port)) {
            // bind_to_port() tells only success or failure, so whyNotListening() repeats the
            // attempt to get the system's text.
            if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(cfg_.port) + ": " + whyNotListening(cfg_.port);
            return false;
        }
        port_ = cfg_.port;
    }
    // Blocks in its own thread until stop(). The port is already bound at this point, so a bind
    // error cannot get lost in the thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    print("web service on http://127.0.0.1:" + std::to_string(port_) + cfg_.basePath + " (website " + cfg_.sitePath +
          ")");
    return true;
}

void DevWebService::startForum() {
    // "data/web.json" gives "data/". Without a slash npos + 1 wraps to 0, so dir is empty and the
    // names are relative to the working directory.
    const std::string dir = cfg_.dataFile.substr(0, cfg_.dataFile.find_last_of('/') + 1);
    forum_ = std::make_unique<DevForum>();
    std::string error;
    // A forum that fails to load does not stop the service: forum_ is reset and answerForum() then
    // declines every request.
    if (!forum_->load(cfg_.forumFile.empty() ? dir + "forum.json" : cfg_.forumFile, dir + "forum_pictures", &error)) {
        print("no forum: " + error);
        forum_.reset();
        return;
    }
    // The check locks mu_ itself, so the forum must not be asked while mu_ is held; handle() calls
    // it without the lock.
    forum_->setAccountCheck([this](const std::string& account) {
        std::lock_guard<std::mutex> lk(mu_);
        return accounts_.count(account) > 0;
    });
}

bool DevWebService::answerForum(const std::string& path, const std::map<std::string, std::string>& query,
                                const std::map<std::string, std::string>& form, bool formOk, httplib::Response& res) {
    const std::string& base = cfg_.basePath;
    DevForum::Answer a;
    // The forum sees the path without basePath. On false res is untouched and handle() goes on to
    // route().
    if (!forum_ || path.compare(0, base.size(), base) != 0 || !forum_->answer(path.substr(base.size()), query, form, formOk, &a))
        return false;
    res.status = a.status;
    res.set_content(a.body, a.contentType);
    return true;
}

// Stopping the server makes listen_after_bind() return, which lets the join finish. Both tests
// allow a call before start() or a second one, as when the destructor follows an explicit stop().
void DevWebService::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Runs on the library's worker threads, several at once, so whatever it changes in the object
// needs mu_.
void DevWebService::handle(const httplib::Request& req, httplib::Response& res) {
    const std::string& target = req.target;
    size_t q = target.find('?');
    std::string path;
    std::map<std::string, std::string> query, form;
    // Works on the raw target so that a bad escape is noticed and answered with 400. A path that
    // fails to decode leaves the query unread.
    bool queryOk = percentDecode(target.substr(0, q), path) && (q == std::string::npos || parseForm(target.substr(q + 1), query));
    // A bad body is not refused here: formOk travels on, and the handlers that read the form
    // decide.
    bool formOk = parseForm(req.body, form);
    std::map<std::string, std::string> all = query;
    // insert keeps existing keys, so where both have a name the printed line shows the query's
    // value. The handlers still get the two maps separately.
    all.insert(form.begin(), form.end());
    print(req.method + " " + path + fieldsForLog(all));
    if (queryOk && answerForum(path, query, form, formOk, res)) {
        mutateReply(path, res);
        return;
    }

    Reply r;
    if (!queryOk) {
        eng::log("devweb: malformed address %s %s", req.method.c_str(), path.c_str());
        r = {400, resReply(1, "malformed address")};
    } else {
        r = route(req.method, path, query, form, formOk);
    }
    res.status = r.status;
    res.set_content(r.body, "application/json; charset=utf-8");
    mutateReply(path, res);
}

void DevWebService::mutateReply(const std::string& path, httplib::Response& res) const {
    // Picks by content type, because forum answers can be something other than JSON.
    if (!cfg_.mutate.active() || res.get_header_value("Content-Type").find("json") == std::string::npos) return;
    // The path is the salt, so int-scatter hits different values on different addresses but the
    // same ones each time an address is asked.
    res.body = cfg_.mutate.applyJson(res.body, path);
}

DevWebService::Reply DevWebService::route(const std::string& method, const std::string& path,
                                          const std::map<std::string, std::string>& query,
                                          const std::map<std::string, std::string>& form, bool formOk) {
    (void)method;
    const std::string& base = cfg_.basePath;
    // An unknown action under basePath falls through to the website's names below and then to the
    // 404, since sitePath may be a prefix of basePath, as the defaults are.
    if (path.compare(0, base.size(), base) == 0) {
        const std::string action = path.substr(base.size());
        if (action == "interface/serverList!showServerList") return serverList();
        // 16 is the length of "gameUserManager!"; the rest is the action. Only the body's fields
        // are handed on, so an account field in the address is not seen.
        if (action.compare(0, 16, "gameUserManager!") == 0) return account(action.substr(16), form, formOk);
        if (action == "NoticeAction_pageNoticeTitle.action") return noticePage(query);
        if (action == "NoticeAction_findById.action") return noticeById(query);
        if (action == "QKValidtoken.servlet") return tokenCheck(query);
    }
    const std::string& site = cfg_.sitePath;
    if (path == site + "reg/contract.json") return policy("contract");
    if (path == site + "reg/privacy.json") return policy("privacy");
    eng::log("devweb: no such address %s", path.c_str());
    return {404, resReply(1, "no such address")};
}

// The salt goes before the password, in the same order as in setPassword(); changing one alone
// would make every login fail.
bool DevWebService::passwordMatches(const Account& a, const std::string& password) const {
    return sha256Hex(a.salt + password) == a.hash;
}

void DevWebService::setPassword(Account& a, const std::string& password) {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1) {
        for (auto& b : salt) b = static_cast<unsigned char>(std::rand());
    }
    // The salt is raw bytes and may contain zeros, hence the explicit length. It must be stored
    // before the next line hashes with it.
    a.salt.assign(reinterpret_cast<const char*>(salt), sizeof salt);
    a.hash = sha256Hex(a.salt + password);
}

// A refusal is a normal reply with status 200 and res 1 plus a text; only an unknown action gives
// 404.
DevWebService::Reply DevWebService::account(const std::string& action, const std::map<std::string, std::string>& form,
                                            bool formOk) {
    if (!formOk) {
        eng::log("devweb: %s: the form body is not percent-encoded pairs", action.c_str());
        return {200, resReply(1, "请求格式有误")};
    }
    auto field = [&](const char* k) {
        const std::string* v = find(form, k);
        return v ? *v : std::string();
    };
    const std::string email = field("email");
    const std::string password = field("password");
    // Comes before the action is looked at, so an unknown action with a bad address gets this
    // message and not the 404.
    if (!isValidEmail(email)) return {200, resReply(1, "邮箱格式不正确")};

    // Held to the end, so that looking an account up and changing it is one step: two
    // registrations for one address cannot both find it free.
    std::lock_guard<std::mutex> lk(mu_);
    auto it = accounts_.find(email);
    if (action == "login") {
        if (it == accounts_.end() || !passwordMatches(it->second, password)) return {200, resReply(1, "账号或密码错误")};
        return {200, resReply(0)};
    }
    if (action == "register") {
        if (!isValidPassword(password)) return {200, resReply(1, "密码长度须为6到16位")};
        if (it != accounts_.end()) return {200, resReply(1, "该邮箱已注册")};
        // operator[] creates the entry; the test above guarantees that it is new.
        setPassword(accounts_[email], password);
        return {200, resReply(0)};
    }
    if (action == "delusr") {
        if (it == accounts_.end() || !passwordMatches(it->second, password)) return {200, resReply(1, "账号或密码错误")};
        accounts_.erase(it);
        return {200, resReply(0)};
    }
    if (action == "realsign") {
        if (it == accounts_.end()) return {200, resReply(1, "账号不存在")};
        const std::string realname = field("realname"), idcode = field("idcode");
        // The limit is in bytes: 60 bytes hold 20 Chinese characters in UTF-8.
        if (realname.empty() || realname.size() > 60) return {200, resReply(1, "请填写真实姓名")};
        // Digits throughout, except that an 18-character number may end in X. Index 17 does not
        // exist in the 15-character form, so that one has to be all digits.
        bool idOk = idcode.size() == 18 || idcode.size() == 15;
        for (size_t i = 0; idOk && i < idcode.size(); ++i)
            idOk = std::isdigit(static_cast<unsigned char>(idcode[i])) ||
                   (i == 17 && (idcode[i] == 'X' || idcode[i] == 'x'));
        if (!idOk) return {200, resReply(1, "身份证号码格式不正确")};
        it->second.realname = realname; // the id number itself is not kept
        it->second.realSigned = true;
        return {200, resReply(0)};
    }
    if (action == "modify") {
        if (it == accounts_.end() || !passwordMatches(it->second, password)) return {200, resReply(1, "账号或密码错误")};
        const std::string fresh = field("newPassword");
        if (!isValidPassword(fresh)) return {200, resReply(1, "新密码长度须为6到16位")};
        // Salt and hash are both replaced, so the old password stops matching at once.
        setPassword(it->second, fresh);
        return {200, resReply(0)};
    }
    if (action == "forget") {
        if (it == accounts_.end()) return {200, resReply(1, "账号不存在")};
        // A real service mails a reset link; the stand-in only says so.
        return {200, resReply(0)};
    }
    eng::log("devweb: unknown account action %s", action.c_str());
    return {404, resReply(1, "no such action")};
}

// Builds an array of two records, version first and server second, from copies of the document's
// objects with some fields filled in at run time.
DevWebService::Reply DevWebService::serverList() {
    cJSON* version = cJSON_Duplicate(cJSON_GetObjectItemCaseSensitive(data_, "version"), 1);
    // The newest updateDate of all notices: 100, 300 and 200 give 300. Entries without a numeric
    // date are passed over, and with none the value is 0.
    double newest = 0;
    const cJSON* notices = cJSON_GetObjectItemCaseSensitive(data_, "notices");
    for (const cJSON* n = notices->child; n; n = n->next) {
        const cJSON* d = cJSON_GetObjectItemCaseSensitive(n, "updateDate");
        if (cJSON_IsNumber(d) && d->valuedouble > newest) newest = d->valuedouble;
    }
    // Adding does not replace in cJSON: without the deletion a value from the file would stay
    // beside the new one under the same name.
    cJSON_DeleteItemFromObjectCaseSensitive(version, "noticeNewDate");
    cJSON_AddNumberToObject(version, "noticeNewDate", newest);
    cJSON* server = cJSON_Duplicate(cJSON_GetObjectItemCaseSensitive(data_, "server"), 1);
    for (const char* k : {"ip", "port", "extension"}) cJSON_DeleteItemFromObjectCaseSensitive(server, k);
    cJSON_AddStringToObject(server, "ip", cfg_.gameHost.c_str());
    cJSON_AddNumberToObject(server, "port", cfg_.gamePort);
    cJSON_AddStringToObject(server, "extension", cfg_.gameZone.c_str());
    // An opening time given as a clock token ("{now-N}") keeps the server's age the same whatever the
    // day, so the days since opening agree with the game server's replies.
    if (const cJSON* begin = cJSON_GetObjectItemCaseSensitive(server, "beginTime"); cJSON_IsString(begin)) {
        // Filled into a string of its own first, because replacing the item frees the one begin
        // points to. A numeric beginTime is left as it is.
        const std::string filled = fillTokens(begin->valuestring, Tokens::clock(static_cast<int64_t>(std::time(nullptr))));
        cJSON_ReplaceItemInObjectCaseSensitive(server, "beginTime", cJSON_CreateNumber(std::strtod(filled.c_str(), nullptr)));
    }
    cJSON* list = cJSON_CreateArray();
    // The array takes over both copies, so printJson() frees them with it.
    cJSON_AddItemToArray(list, version);
    cJSON_AddItemToArray(list, server);
    return {200, printJson(list)};
}

// start is a page number counted from 1 and limit the rows per page. A page past the end is no
// error: rows is empty and totalCount still tells the full number.
DevWebService::Reply DevWebService::noticePage(const std::map<std::string, std::string>& query) {
    int start = 0, limit = 0;
    const std::string* s = find(query, "start");
    const std::string* l = find(query, "limit");
    if (!s || !l || !toInt(*s, &start) || !toInt(*l, &limit) || start < 1 || limit < 1 || limit > 100) {
        eng::log("devweb: notice page needs start >= 1 and limit 1..100");
        return {400, resReply(1, "start and limit must be whole numbers (start from 1, limit up to 100)")};
    }
    const cJSON* notices = cJSON_GetObjectItemCaseSensitive(data_, "notices");
    const int total = cJSON_GetArraySize(notices);
    cJSON* rows = cJSON_CreateArray();
    // Page 2 with limit 10 starts at index 10 and covers 10 to 19. The cast comes before the
    // multiplication so that a large page number does not overflow int.
    const long first = static_cast<long>(start - 1) * limit;
    int index = 0;
    for (const cJSON* n = notices->child; n; n = n->next, ++index) {
        if (index < first || index >= first + limit) continue;
        cJSON* row = cJSON_CreateObject();
        for (const char* k : {"id", "title", "createDate", "isShow"}) {
            const cJSON* v = cJSON_GetObjectItemCaseSensitive(n, k);
            // A copy is needed, since a cJSON item belongs to one tree and this one stays in
            // data_. A key the notice lacks is left out of the row.
            if (v) cJSON_AddItemToObject(row, k, cJSON_Duplicate(v, 1));
        }
        cJSON_AddItemToArray(rows, row);
    }
    cJSON* page = cJSON_CreateObject();
    cJSON_AddItemToObject(page, "rows", rows);
    cJSON_AddNumberToObject(page, "totalCount", total);
    return {200, printJson(page)};
}

DevWebService::Reply DevWebService::noticeById(const std::map<std::string, std::string>& query) {
    int id = 0;
    const std::string* s = find(query, "id");
    if (!s || !toInt(*s, &id)) {
        eng::log("devweb: notice content needs a whole-number id");
        return {400, resReply(1, "id must be a whole number")};
    }
    const cJSON* notices = cJSON_GetObjectItemCaseSensitive(data_, "notices");
    for (const cJSON* n = notices->child; n; n = n->next) {
        const cJSON* nid = cJSON_GetObjectItemCaseSensitive(n, "id");
        // cJSON keeps numbers as double, which holds every int exactly, so the comparison is
        // exact. The first notice with the id is used.
        if (!cJSON_IsNumber(nid) || nid->valuedouble != id) continue;
        cJSON* out = cJSON_CreateObject();
        for (const char* k : {"content", "updateDate"}) {
            const cJSON* v = cJSON_GetObjectItemCaseSensitive(n, k);
            if (v) cJSON_AddItemToObject(out, k, cJSON_Duplicate(v, 1));
        }
        return {200, printJson(out)};
    }
    return {404, resReply(1, "公告不存在")};
}

// The status is 200 both ways; the caller tells the outcome by the key, account_id or error_mes.
DevWebService::Reply DevWebService::tokenCheck(const std::map<std::string, std::string>& query) {
    const std::string* sid = find(query, "sid");
    const std::string* uid = find(query, "uid");
    cJSON* out = cJSON_CreateObject();
    // The stand-in cannot ask a channel; any non-empty token is taken as valid for its user id.
    if (!sid || !uid || sid->empty() || uid->empty() || uid->size() > 64) {
        eng::log("devweb: token check without sid or uid");
        cJSON_AddStringToObject(out, "error_mes", "登录验证失败，请重新登录");
    } else {
        cJSON_AddStringToObject(out, "account_id", uid->c_str());
    }
    return {200, printJson(out)};
}

// key must be one of the objects start() checked. It is duplicated because printJson() deletes
// what it prints.
DevWebService::Reply DevWebService::policy(const char* key) {
    return {200, printJson(cJSON_Duplicate(cJSON_GetObjectItemCaseSensitive(data_, key), 1))};
}

} // namespace devserver
