#include "tools/devserver/DevGameServer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/sfs/Requests.h"
#include "tools/devserver/PlainJson.h"

namespace devserver {

using namespace sfs;
using namespace sfs::testserver;

namespace {

const char* actionName(int a) {
    switch (a) {
    case action::HANDSHAKE: return "handshake";
    case action::LOGIN: return "login";
    case action::LOGOUT: return "logout";
    case action::JOIN_ROOM: return "join room";
    case action::GENERIC_MESSAGE: return "message";
    case action::SET_USER_VARIABLES: return "set user variables";
    case action::LEAVE_ROOM: return "leave room";
    case action::PING_PONG: return "ping";
    default: return nullptr;
    }
}

// A command name is a file name under the replies folder: letters, digits, "_", "-" and inner dots.
bool isSafeCommandName(const std::string& cmd) {
    if (cmd.empty() || cmd.size() > 64 || cmd.front() == '.' || cmd.back() == '.') return false;
    if (cmd.find("..") != std::string::npos) return false;
    return std::all_of(cmd.begin(), cmd.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

bool hasInt(const SFSObject& o, const std::string& key) {
    const SFSDataWrapper* w = o.getData(key);
    int64_t v = 0;
    return w && w->integerValue(&v);
}

// Field `index` of every record (records joined by "!", fields by ","), set to `value` where
// `keep` says so.
std::string rewriteField(const std::string& records, size_t index, const std::string& value,
                         const std::function<bool(const std::vector<std::string>&)>& keep) {
    if (records.empty()) return records;
    std::string out;
    bool first = true;
    for (auto& rec : split(records, '!')) {
        auto f = split(rec, ',');
        if (f.size() > index && keep(f)) f[index] = value;
        std::string joined;
        for (size_t i = 0; i < f.size(); ++i) joined += (i ? "," : "") + f[i];
        out += (first ? "" : "!") + joined;
        first = false;
    }
    return out;
}

} // namespace

DevGameServer::DevGameServer(GameConfig cfg) : cfg_(std::move(cfg)) {}

DevGameServer::~DevGameServer() { server_.reset(); }

int DevGameServer::port() const { return server_ ? server_->port() : 0; }

void DevGameServer::print(const std::string& line) {
    std::lock_guard<std::mutex> lk(printMu_);
    if (cfg_.out) {
        cfg_.out(line);
    } else {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
}

DevGameServer::LoginName DevGameServer::parseLoginName(const std::string& name) {
    LoginName l;
    auto f = split(name, ',');
    for (const auto& part : f)
        if (part.size() > 128) return l;
    if (f.empty() || f[0].empty()) return l;
    if (f.size() == 2) {
        l.account = f[0]; // web account or guest
    } else if (f.size() == 3 && f[2] == "isNew") {
        l.account = f[0];
        l.isNewGuest = true;
    } else if (f.size() == 3 && f[1].empty()) {
        l.account = f[0]; // channel account; f[2] is the channel id
    } else if (f.size() == 4 && !f[2].empty()) {
        l.account = f[0];
        l.guest = f[2];
    } else {
        return l;
    }
    l.valid = true;
    return l;
}

bool DevGameServer::start(std::string* error) {
    const int64_t now = wallSeconds();
    std::string err;
    if (!readFile(cfg_.stateFile, stateText_)) {
        if (error) *error = "cannot read the player state " + cfg_.stateFile;
        return false;
    }
    if (!objectFromJson(stateText_, now, &err)) {
        if (error) *error = "player state " + cfg_.stateFile + ": " + err;
        return false;
    }
    std::string text;
    if (!readFile(cfg_.countryListFile, text) || !(countryList_ = objectFromJson(text, now, &err))) {
        if (error) *error = "country list " + cfg_.countryListFile + ": " + (err.empty() ? "cannot read" : err);
        return false;
    }
    auto list = countryList_->getSFSArray("countries");
    for (size_t i = 0; list && i < list->size(); ++i) {
        auto c = list->getSFSObject(i);
        if (!c || !hasInt(*c, "id")) continue;
        Country k;
        k.id = c->getInt("id");
        k.open = c->getInt("status") == 0 && !c->getBool("is_full");
        k.name = c->getUtfString("name");
        k.capital = c->getInt("capital");
        countries_.push_back(k);
    }
    if (countries_.empty()) {
        if (error) *error = "country list " + cfg_.countryListFile + " names no country";
        return false;
    }

    ServerConfig sc;
    sc.port = cfg_.port;
    sc.zone = cfg_.zone;
    sc.password = cfg_.password;
    sc.rooms.push_back(RoomConfig{1, "World", "chat", 5000, false, true});
    for (const auto& c : countries_)
        sc.rooms.push_back(RoomConfig{100 + c.id, "Country" + std::to_string(c.id), "chat", 5000, false, false});
    try {
        server_ = std::make_unique<LoopbackServer>(sc);
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot listen on 127.0.0.1:") + std::to_string(cfg_.port) + ": " + e.what();
        return false;
    }
    server_->setLoginHandler([this](const LoginAttempt& a) { return onLogin(a); });
    server_->setLoggedInHandler([this](int id, const LoginAttempt& a) { onLoggedIn(id, a); });
    auto logged = [this](LoopbackServer::ExtensionHandler h) {
        return [this, h](const ExtensionCall& c) {
            print("request user=" + std::to_string(c.userId) + " cmd=" + c.cmd + " params=" + describe(*c.params));
            return h(c);
        };
    };
    server_->onExtension("game_user.create_role", logged([this](const ExtensionCall& c) { return onCreateRole(c); }));
    server_->onAnyExtension(logged([this](const ExtensionCall& c) { return onOther(c); }));
    print("game server on 127.0.0.1:" + std::to_string(server_->port()) + " zone " + cfg_.zone);
    return true;
}

LoginResult DevGameServer::onLogin(const LoginAttempt& a) {
    LoginName l = parseLoginName(a.userName);
    if (!l.valid) {
        print("refused login zone=" + a.zone + " user=" + maskLoginName(a.userName) + ": not a login name form");
        return LoginResult::refuse(2, {maskLoginName(a.userName)});
    }
    print("login zone=" + a.zone + " user=" + maskLoginName(a.userName) + (l.isNewGuest ? " (new guest)" : ""));
    pendingBySession_[a.sessionId] = SessionInfo{l};
    LoginResult r = LoginResult::accept();
    // Other players see the account, never the login name with its passwords.
    r.userName = l.account;
    const Role* role = roleOf(l);
    auto info = playerInfo(role);
    r.variables = {SFSUserVariable::newString("nick_name", info->getUtfString("name")),
                   SFSUserVariable::newString("head", info->getUtfString("image")),
                   SFSUserVariable::newInt("country_id", info->getInt("country_id")),
                   SFSUserVariable::newInt("rank", info->getInt("rank")), SFSUserVariable::newInt("bought", 0)};
    return r;
}

void DevGameServer::onLoggedIn(int userId, const LoginAttempt& a) {
    auto it = pendingBySession_.find(a.sessionId);
    if (it == pendingBySession_.end()) return;
    SessionInfo s = it->second;
    pendingBySession_.erase(it);
    // Forget users who have gone.
    auto live = server_->loggedInUsers();
    for (auto u = sessions_.begin(); u != sessions_.end();)
        u = std::find(live.begin(), live.end(), u->first) == live.end() ? sessions_.erase(u) : std::next(u);
    sessions_[userId] = s;

    server_->push(userId, "join_zone", SFSObject::newInstance());
    if (hasRoleFor(s.login)) {
        server_->push(userId, "game_user.info", playerInfo(roleOf(s.login)));
        print("push user=" + std::to_string(userId) + ": join_zone, game_user.info");
    } else {
        server_->push(userId, "game_user.country_list", countryList_);
        print("push user=" + std::to_string(userId) + ": join_zone, game_user.country_list");
    }
}

const DevGameServer::Role* DevGameServer::roleOf(const LoginName& login) {
    auto it = roles_.find(login.account);
    if (it != roles_.end()) return &it->second;
    if (!login.guest.empty()) {
        auto g = roles_.find(login.guest);
        // A web account bound to a guest takes over the guest's role.
        if (g != roles_.end()) return &(roles_[login.account] = g->second);
    }
    return nullptr;
}

bool DevGameServer::hasRoleFor(const LoginName& login) {
    if (roleOf(login)) return true;
    return !login.isNewGuest && !cfg_.unknownAccountsAreNew;
}

SFSObjectPtr DevGameServer::errorReply(const std::string& message) {
    auto r = SFSObject::newInstance();
    r->putUtfString("message", message);
    return r;
}

SFSObjectPtr DevGameServer::playerInfo(const Role* role) {
    std::string err;
    auto info = objectFromJson(stateText_, wallSeconds(), &err);
    if (!info) return SFSObject::newInstance(); // checked at start
    if (!role) return info;
    const Country* country = nullptr;
    for (const auto& c : countries_)
        if (c.id == role->country) country = &c;
    info->putInt("id", role->id);
    info->putUtfString("name", role->nick);
    info->putUtfString("image", role->image);
    info->putUtfString("resume", "");
    info->putInt("rank", 20);
    info->putInt("experience", 0);
    info->putInt("country_id", role->country);
    info->putUtfString("country", country ? country->name : "");
    const std::string capital = std::to_string(country ? country->capital : 0);
    // A new role starts with one manor in its country's capital, and its heroes wait there.
    info->putUtfString("manors", std::to_string(role->id * 10 + 1) + "," + capital + "," + role->nick + ",0,0,1,,0,0,0");
    info->putUtfString("heros", rewriteField(info->getUtfString("heros"), 6, capital, [](const std::vector<std::string>& f) {
                           return f[6] != "0";
                       }));
    return info;
}

SFSObjectPtr DevGameServer::onCreateRole(const ExtensionCall& call) {
    auto sit = sessions_.find(call.userId);
    if (sit == sessions_.end()) return errorReply("未登录");
    const LoginName& login = sit->second.login;
    if (roleOf(login)) return errorReply("该账号已有角色");
    const SFSObject& p = *call.params;

    if (p.getType("nick_name") != SFSDataType::UTF_STRING) return errorReply("请输入昵称");
    std::string nick = p.getUtfString("nick_name");
    if (nick.empty()) return errorReply("请输入昵称");
    if (!isValidUtf8(nick) || utf8Length(nick) > 20 || nick.find_first_of(",!$|\r\n\t") != std::string::npos)
        return errorReply("昵称含有非法字符或过长");
    auto sample = objectFromJson(stateText_, 0, nullptr);
    if (sample && sample->getUtfString("name") == nick) return errorReply("该昵称已被使用");
    for (const auto& kv : roles_)
        if (kv.second.nick == nick) return errorReply("该昵称已被使用");

    Role r;
    r.nick = nick;
    r.sex = hasInt(p, "sex") ? p.getInt("sex") : 1;
    if (r.sex != 0 && r.sex != 1) return errorReply("参数错误：sex");
    int country = hasInt(p, "country") ? p.getInt("country") : -1;
    if (country == -1) {
        // No country chosen: the first open one, as a server would assign.
        for (const auto& c : countries_)
            if (c.open) {
                country = c.id;
                break;
            }
    }
    bool open = false;
    for (const auto& c : countries_) open = open || (c.id == country && c.open);
    if (!open) return errorReply("该国家暂不开放");
    r.country = country;
    r.characters = hasInt(p, "characters") ? p.getInt("characters") : 10;
    if (r.characters < 10 || r.characters > 70 || r.characters % 10 != 0) return errorReply("参数错误：characters");
    r.image = p.getType("image") == SFSDataType::UTF_STRING ? p.getUtfString("image") : "";
    if (r.image.empty() || r.image.size() > 32 || !isSafeCommandName(r.image))
        r.image = r.sex == 1 ? "male1" : "female1";
    r.id = nextRoleId_++;
    roles_[login.account] = r;

    // The reply first, then the state of the new role, as the client expects them.
    server_->push(call.userId, "game_user.create_role", SFSObject::newInstance());
    server_->push(call.userId, "game_user.info", playerInfo(&roles_[login.account]));
    print("role created for " + login.account + ": " + nick + " in country " + std::to_string(country) +
          "; push user=" + std::to_string(call.userId) + ": game_user.info");
    return nullptr;
}

SFSObjectPtr DevGameServer::onOther(const ExtensionCall& call) {
    if (!isSafeCommandName(call.cmd)) {
        eng::log("devgame: refused command name of %zu bytes from user %d", call.cmd.size(), call.userId);
        return errorReply("未知命令");
    }
    std::string path = cfg_.repliesDir + "/" + call.cmd + ".json";
    std::string text;
    // A reply for one value of a request parameter ("country.people@page_no=2.json") comes before
    // the command's own file, which answers every other value.
    bool chosen = false;
    if (call.params)
        for (const std::string& key : call.params->getKeys()) {
            const SFSDataType type = call.params->getType(key);
            std::string value;
            if (type == SFSDataType::INT) value = std::to_string(call.params->getInt(key));
            else if (type == SFSDataType::UTF_STRING) value = call.params->getUtfString(key);
            else if (type == SFSDataType::BOOL) value = call.params->getBool(key) ? "true" : "false";
            else continue;
            const std::string name = call.cmd + "@" + key + "=" + value;
            if (value.empty() || !isSafeCommandName(key) || !isSafeCommandName(value) || name.size() > 128) continue;
            if (readFile(cfg_.repliesDir + "/" + name + ".json", text)) {
                path = cfg_.repliesDir + "/" + name + ".json";
                chosen = true;
                break;
            }
        }
    if (!chosen && !readFile(path, text)) {
        if (call.cmd == "game_user.info") {
            auto sit = sessions_.find(call.userId);
            return playerInfo(sit == sessions_.end() ? nullptr : roleOf(sit->second.login));
        }
        print("unknown command " + call.cmd + ": error reply");
        return errorReply("未知命令：" + call.cmd);
    }
    std::string err;
    auto reply = objectFromJson(text, wallSeconds(), &err);
    if (!reply) {
        eng::log("devgame: canned reply %s: %s", path.c_str(), err.c_str());
        return errorReply("命令 " + call.cmd + " 的预设回复有误");
    }
    return reply;
}

void DevGameServer::poll(std::chrono::steady_clock::time_point now) {
    if (!server_) return;
    auto got = server_->received();
    if (got.size() < printedReceived_) printedReceived_ = 0;
    for (size_t i = printedReceived_; i < got.size(); ++i) {
        const Received& r = got[i];
        if (r.controller != controller::SYSTEM) continue; // extension calls print themselves
        const char* name = actionName(r.action);
        if (!name || r.action == action::HANDSHAKE || r.action == action::LOGIN || r.action == action::PING_PONG)
            continue;
        print(std::string(name) + " user=" + std::to_string(r.userId) + " " + describe(*r.params));
    }
    printedReceived_ = got.size();
    if (got.size() > 1000) {
        server_->clearReceived();
        printedReceived_ = 0;
    }

    if (cfg_.pushEvery <= 0) return;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(cfg_.pushEvery));
    if (!pushClockStarted_) {
        pushClockStarted_ = true;
        nextPush_ = now + interval;
        return;
    }
    if (now < nextPush_) return;
    nextPush_ = now + interval;
    sendPushes();
}

void DevGameServer::sendPushes() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(cfg_.pushesDir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    if (files.empty()) return;
    std::sort(files.begin(), files.end());
    const std::string& file = files[nextPushIndex_++ % files.size()];
    std::string text, err;
    auto msg = readFile(file, text) ? objectFromJson(text, wallSeconds(), &err) : nullptr;
    if (!msg || msg->getType("cmd") != SFSDataType::UTF_STRING || msg->getUtfString("cmd").empty()) {
        eng::log("devgame: push file %s is not {\"cmd\": text, \"params\": object}%s%s", file.c_str(),
                 err.empty() ? "" : ": ", err.c_str());
        return;
    }
    auto params = msg->getSFSObject("params");
    const auto users = server_->loggedInUsers();
    server_->pushAll(msg->getUtfString("cmd"), params ? params : SFSObject::newInstance());
    print("timer push cmd=" + msg->getUtfString("cmd") + " to " + std::to_string(users.size()) + " users");
}

} // namespace devserver
