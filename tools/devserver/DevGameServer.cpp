/*
 * Plays the game server on the loopback address: it accepts logins, keeps the roles made during
 * the run in memory, and answers most commands from JSON files. start checks the sample files,
 * then sets up rooms, handlers, chat players, the timer thread and the optional control port.
 * Commands without a handler of their own go to onOther, which chooses a case, takes its next
 * step, sends the messages and then changes the world values that later texts are filled from.
 * Pushes also come from the control port and from poll. Locks guard the tokens, the world and the
 * delayed pushes.
 */
#include "tools/devserver/DevGameServer.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/sfs/Requests.h"
#include "tools/devserver/ControlPort.h"
#include "tools/devserver/PlainJson.h"

namespace devserver {

using namespace sfs;
using namespace sfs::testserver;

namespace {

// The command of a push that is a chat line of another player.
const char* const kSayCmd = "$say";
// Army<id> rooms have ids from here on.

const char* actionName(int a) {
    // Null stands for an action without a name here, and poll leaves such messages out of its
    // output.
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
    // "game_user.info" passes; ".x", "x." and "a..b" do not, and a slash is not in the allowed
    // set, so a path built from the name stays inside its folder. The same rule serves push names,
    // "$as" and a new role's image.
    if (cmd.empty() || cmd.size() > 64 || cmd.front() == '.' || cmd.back() == '.') return false;
    if (cmd.find("..") != std::string::npos) return false;
    return std::all_of(cmd.begin(), cmd.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a three-byte Chinese
    // character followed by "a" counts as 2. The result is meaningful only for text that
    // isValidUtf8 has accepted.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length of the sequence: 0xE5 shifted right by 4 is 14, so three
        // bytes are expected. Zero marks a byte that cannot start a sequence, such as a stray
        // continuation byte; a sequence cut off by the end of the text is refused as well.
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
    // A missing member and one that is not an integer both give false, which lets callers put
    // their default in place of a getInt on the wrong type.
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
        // The size is tested first, so keep may read the field at index without a check of its
        // own. With index 1 and value "x", "1,a!2,b" becomes "1,x!2,x"; a record too short for the
        // index passes through unchanged.
        if (f.size() > index && keep(f)) f[index] = value;
        std::string joined;
        for (size_t i = 0; i < f.size(); ++i) joined += (i ? "," : "") + f[i];
        out += (first ? "" : "!") + joined;
        first = false;
    }
    return out;
}

int64_t wallMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

std::shared_ptr<cJSON> share(const cJSON* j) {
    // A deep copy, since the parsed file is deleted as soon as its command has been handled, while
    // a delayed push may still need its part. Sharing lets copies of a message use one tree.
    return std::shared_ptr<cJSON>(cJSON_Duplicate(j, true), [](cJSON* p) { cJSON_Delete(p); });
}

// A key of the file's own forms ("$reply" and so on) rather than of the reply params.
bool isFormKey(const cJSON* c) { return c->string && c->string[0] == '$'; }

bool hasFormKey(const cJSON* o) {
    for (const cJSON* c = o->child; c; c = c->next)
        if (isFormKey(c)) return true;
    return false;
}

// {"cmd": NAME, "params": {...}, "delay": SECONDS}, params and delay optional.
template <class Outgoing>
bool parseMessage(const cJSON* m, Outgoing* out, std::string* error) {
    // The comma operator first stores the message and then yields false as the result. The parsers
    // here all report errors in this way, so error must not be null.
    if (!cJSON_IsObject(m)) return *error = "a push is not an object", false;
    const cJSON* cmd = cJSON_GetObjectItemCaseSensitive(m, "cmd");
    const cJSON* say = cJSON_GetObjectItemCaseSensitive(m, "say");
    if (say && cmd) return *error = "a push has either \"cmd\" or \"say\"", false;
    if (say) {
        // A chat line of one of the other players: {"from", "text"} and "room" unless private.
        auto text = [&](const char* key) {
            const cJSON* v = cJSON_GetObjectItemCaseSensitive(say, key);
            return cJSON_IsString(v) && v->valuestring && *v->valuestring;
        };
        if (!cJSON_IsObject(say) || !text("from") || !text("text") ||
            (cJSON_GetObjectItemCaseSensitive(say, "room") && !text("room")))
            return *error = "\"say\" is not {\"from\": text, \"text\": text} with an optional \"room\" text", false;
        // The marker makes deliver treat the message as a chat line; its params are then the whole
        // "say" object with the speaker, the text and perhaps the room.
        out->cmd = kSayCmd;
        out->params = share(say);
    } else if (!cJSON_IsString(cmd) || !cmd->valuestring || !*cmd->valuestring) {
        return *error = "a push has no \"cmd\" text", false;
    } else {
        out->cmd = cmd->valuestring;
    }
    const cJSON* params = out->cmd == kSayCmd ? nullptr : cJSON_GetObjectItemCaseSensitive(m, "params");
    if (params && !cJSON_IsObject(params)) return *error = "\"params\" of push " + out->cmd + " is not an object", false;
    if (params) out->params = share(params);
    const cJSON* delay = cJSON_GetObjectItemCaseSensitive(m, "delay");
    // The test for a finite number comes before the range, because a NaN would pass both
    // comparisons.
    if (delay && (!cJSON_IsNumber(delay) || !std::isfinite(delay->valuedouble) || delay->valuedouble < 0 ||
                  delay->valuedouble > 3600))
        return *error = "\"delay\" of push " + out->cmd + " is not a number of seconds from 0 to 3600", false;
    out->delay = delay ? delay->valuedouble : 0;
    // Unknown keys are refused so that a slip shows up: a misspelt "delay" gives an error rather
    // than a push that goes out at once.
    for (const cJSON* c = m->child; c; c = c->next)
        if (!c->string || (std::strcmp(c->string, "cmd") && std::strcmp(c->string, "params") && std::strcmp(c->string, "delay") &&
                           std::strcmp(c->string, "say")))
            return *error = std::string("push ") + out->cmd + " has an unknown key \"" + (c->string ? c->string : "") + "\"", false;
    return true;
}

template <class Outgoing>
bool parseMessages(const cJSON* list, std::vector<Outgoing>* out, std::string* error) {
    if (!cJSON_IsArray(list)) return *error = "\"$pushes\" is not an array", false;
    // Stops at the first bad push and may leave the earlier ones in the list, so callers drop the
    // list on false. The push mark is what later lets fill apply the changes meant for pushes.
    for (const cJSON* m = list->child; m; m = m->next) {
        Outgoing o;
        if (!parseMessage(m, &o, error)) return false;
        o.push = true;
        out->push_back(std::move(o));
    }
    return true;
}

// Declared ahead because parseStep uses it before its definition in the second unnamed namespace.
bool validListChange(const cJSON* w, std::string* error);
} // namespace

DevGameServer::DevGameServer(GameConfig cfg) : cfg_(std::move(cfg)) {}

DevGameServer::~DevGameServer() {
    // The order matters: the control port's thread and the timer thread both send through server_,
    // so both must have ended before the server goes.
    control_.reset();
    {
        // The flag is set under the lock so that timerLoop cannot test it, miss the notification
        // and then wait with nobody left to wake it.
        std::lock_guard<std::mutex> lk(timerMu_);
        timerStop_ = true;
        timerCv_.notify_all();
    }
    // When start failed before it reached the timer, there is no thread to join.
    if (timer_.joinable()) timer_.join();
    server_.reset();
}

int DevGameServer::port() const { return server_ ? server_->port() : 0; }

void DevGameServer::print(const std::string& line) {
    // Lines come from the timer, the control port and the server's handlers, so the lock keeps
    // them whole. Flushing shows each line at once even when the output goes to a pipe.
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
    // A part longer than 128 bytes makes the whole name invalid; nothing has been filled in by
    // then.
    for (const auto& part : f)
        if (part.size() > 128) return l;
    if (f.empty() || f[0].empty()) return l;
    // The number of fields and the empty ones decide the form: "a,x" is a web account or guest,
    // "a,x,isNew" a new guest, "a,,5" a channel account, and "a,x,g,y" account a bound to guest g.
    // As "isNew" is tested first, "a,,isNew" is a new guest. Anything else stays invalid.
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
    // The player state and the new roles are checked here but kept as text, because their clock
    // and world tokens have to be filled afresh each time they are sent. The first failure ends
    // the start with its reason in *error.
    const int64_t now = wallSeconds();
    std::string err;
    // The state files take the clock and world tokens only; any other token is a slip worth a line.
    auto checked = [&](const std::string& text, const std::string& file) {
        // The empty world map gives the world tokens the values of a run in which nothing has
        // changed yet. The tokens point at these locals, so they must not leave the lambda.
        std::vector<std::string> unknown;
        const std::map<std::string, std::string> fresh;
        Tokens t = Tokens::clock(now);
        t.world = &fresh;
        t.unknown = &unknown;
        auto o = objectFromJson(text, t, &err);
        for (const auto& token : unknown)
            eng::log("devgame: %s: unknown token %s left as it stands", file.c_str(), token.c_str());
        return o != nullptr;
    };
    if (!readFile(cfg_.stateFile, stateText_)) {
        if (error) *error = "cannot read the player state " + cfg_.stateFile;
        return false;
    }
    if (!checked(stateText_, cfg_.stateFile)) {
        if (error) *error = "player state " + cfg_.stateFile + ": " + err;
        return false;
    }
    // The new roles are optional: a file that is not named or cannot be read is passed over, while
    // one that is read but does not parse stops the start.
    if (!cfg_.newRolesFile.empty() && readFile(cfg_.newRolesFile, newRolesText_) &&
        !checked(newRolesText_, cfg_.newRolesFile)) {
        if (error) *error = "new roles " + cfg_.newRolesFile + ": " + err;
        return false;
    }
    if (!loadGuide(error)) return false;
    std::string text;
    // Unlike the player state, the list is kept as a parsed object, so its clock tokens hold the
    // time of the start.
    if (!readFile(cfg_.countryListFile, text) || !(countryList_ = objectFromJson(text, now, &err))) {
        if (error) *error = "country list " + cfg_.countryListFile + ": " + (err.empty() ? "cannot read" : err);
        return false;
    }
    auto list = countryList_->getSFSArray("countries");
    for (size_t i = 0; list && i < list->size(); ++i) {
        auto c = list->getSFSObject(i);
        // An entry without a whole-number id is left out of the countries that can be chosen and
        // gets no room, though it stays in the list sent to players.
        if (!c || !hasInt(*c, "id")) continue;
        Country k;
        k.id = c->getInt("id");
        // Open means status 0 and not full; onCreateRole accepts no other country.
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
    // Room ids in order: the names carry the country and army ids, which may be any number.
    int nextRoom = 1;
    sc.rooms.push_back(RoomConfig{nextRoom++, "World", "chat", 5000, false, true});
    for (const auto& c : countries_)
        sc.rooms.push_back(RoomConfig{nextRoom++, "Country" + std::to_string(c.id), "chat", 5000, false, false});
    // The sample player's army group has its room (as the state is sent, mutated or not).
    if (auto state = playerInfo(nullptr); state && hasInt(*state, "army_group_id")) {
        // An id of 0 or less means no group and gives no room.
        const int army = state->getInt("army_group_id");
        if (army > 0)
            sc.rooms.push_back(RoomConfig{nextRoom++, "Army" + std::to_string(army), "chat", 5000, false, false});
    }
    try {
        // The server reports a port it cannot take by throwing; this turns it into the false and
        // the text that start promises.
        server_ = std::make_unique<LoopbackServer>(sc);
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot listen on 127.0.0.1:") + std::to_string(cfg_.port) + ": " + e.what();
        return false;
    }
    server_->setLoginHandler([this](const LoginAttempt& a) { return onLogin(a); });
    server_->setLoggedInHandler([this](int id, const LoginAttempt& a) { onLoggedIn(id, a); });
    // Prints a request before its handler runs, so that the line stands above those of the pushes
    // the request causes.
    auto logged = [this](LoopbackServer::ExtensionHandler h) {
        return [this, h](const ExtensionCall& c) {
            print("request user=" + std::to_string(c.userId) + " cmd=" + c.cmd + " params=" + describe(*c.params));
            return h(c);
        };
    };
    // These three commands have handlers of their own. The last two hand back to onOther for
    // players without a guided role, so canned files still serve them.
    server_->onExtension("game_user.create_role", logged([this](const ExtensionCall& c) { return onCreateRole(c); }));
    server_->onExtension("game_user.submit_fresh_code",
                         logged([this](const ExtensionCall& c) { return onSubmitFreshCode(c); }));
    server_->onExtension("game_user.quit_guide", logged([this](const ExtensionCall& c) { return onQuitGuide(c); }));
    server_->onAnyExtension(logged([this](const ExtensionCall& c) { return onOther(c); }));
    // Needs server_ for the room names and the bots, and comes before the timer thread because
    // deliver looks speakers up in chatPlayers_.
    addChatPlayers();
    timer_ = std::thread([this] { timerLoop(); });
    print("game server on 127.0.0.1:" + std::to_string(server_->port()) + " zone " + cfg_.zone);
    // A negative number means no control port, and 0 takes a free one. It starts last because its
    // requests send through the server; if it cannot listen, the whole start fails.
    if (cfg_.controlPort >= 0) {
        control_ = std::make_unique<ControlPort>([this](const std::string& line) { return control(line); });
        if (!control_->start(cfg_.controlPort, error)) {
            control_.reset();
            return false;
        }
        print("control port on 127.0.0.1:" + std::to_string(control_->port()) + " (push NAME)");
    }
    return true;
}

LoginResult DevGameServer::onLogin(const LoginAttempt& a) {
    LoginName l = parseLoginName(a.userName);
    if (!l.valid) {
        // Only the masked form is printed, as the login name carries passwords.
        print("refused login zone=" + a.zone + " user=" + maskLoginName(a.userName) + ": not a login name form");
        return LoginResult::refuse(2, {maskLoginName(a.userName)});
    }
    print("login zone=" + a.zone + " user=" + maskLoginName(a.userName) + (l.isNewGuest ? " (new guest)" : ""));
    // The user id is not at hand yet, so the parsed name waits under the session id until
    // onLoggedIn can file it under the user.
    pendingBySession_[a.sessionId] = SessionInfo{l};
    LoginResult r = LoginResult::accept();
    // Other players see the account, never the login name with its passwords.
    r.userName = l.account;
    // A null role is no refusal: playerInfo then gives the sample player's state, and the chat
    // variables come from that.
    const Role* role = roleOf(l);
    r.variables = chatVariables(*playerInfo(role));
    return r;
}

void DevGameServer::onLoggedIn(int userId, const LoginAttempt& a) {
    auto it = pendingBySession_.find(a.sessionId);
    if (it == pendingBySession_.end()) return;
    // Copied before the erase, which ends the life of the entry the iterator points at.
    SessionInfo s = it->second;
    pendingBySession_.erase(it);
    // Forget users who have gone.
    auto live = server_->loggedInUsers();
    // erase returns the next entry, so the loop goes on from there and does not step an iterator
    // that is no longer valid.
    for (auto u = sessions_.begin(); u != sessions_.end();)
        u = std::find(live.begin(), live.end(), u->first) == live.end() ? sessions_.erase(u) : std::next(u);
    sessions_[userId] = s;

    // Goes out ahead of either state below, so the client hears of the zone before the player's
    // data or the country list.
    server_->push(userId, "join_zone", SFSObject::newInstance());
    if (hasRoleFor(s.login)) {
        auto info = playerInfo(roleOf(s.login));
        // The tokens and rooms are settled before the state is sent, so a command the client sends
        // on receiving it already finds them in place.
        rememberTokens(userId, *info);
        joinOwnRooms(userId, *info);
        server_->push(userId, "game_user.info", info);
        print("push user=" + std::to_string(userId) + ": join_zone, game_user.info");
    } else {
        // No role yet: the client gets the countries to choose from, and its tokens and rooms wait
        // until onCreateRole.
        server_->push(userId, "game_user.country_list", mutated(countryList_, "game_user.country_list", true));
        print("push user=" + std::to_string(userId) + ": join_zone, game_user.country_list");
    }
}

const DevGameServer::Role* DevGameServer::roleOf(const LoginName& login) {
    // Looks first under the account and then under the guest it is bound to. Null means no role
    // was made in this run; hasRoleFor decides whether that is a new player or the sample one.
    auto it = roles_.find(login.account);
    if (it != roles_.end()) return &it->second;
    if (!login.guest.empty()) {
        // The role is copied to the account, so later guide progress on one of the two does not
        // show on the other. The returned pointer leads into roles_.
        auto g = roles_.find(login.guest);
        // A web account bound to a guest takes over the guest's role.
        if (g != roles_.end()) return &(roles_[login.account] = g->second);
    }
    return nullptr;
}

bool DevGameServer::hasRoleFor(const LoginName& login) {
    if (roleOf(login)) return true;
    // An account unknown to this run is taken for the sample player, unless it is a new guest or
    // the configuration treats unknown accounts as new.
    return !login.isNewGuest && !cfg_.unknownAccountsAreNew;
}

SFSObjectPtr DevGameServer::errorReply(const std::string& message) {
    auto r = SFSObject::newInstance();
    r->putUtfString("message", message);
    return r;
}

SFSObjectPtr DevGameServer::playerInfo(const Role* role) {
    // The state is built first and then, if so configured, altered as a whole. Chat variables,
    // tokens and rooms are taken from this result, so they agree with what the client is sent.
    auto info = plainPlayerInfo(role);
    return cfg_.mutateState.active() ? cfg_.mutateState.apply(*info) : info;
}

SFSObjectPtr DevGameServer::plainPlayerInfo(const Role* role) {
    std::string err;
    // The sample's state says what the run did (a hero recruited) through the world's tokens.
    std::map<std::string, std::string> world;
    {
        // Copied so that the lock is not held while the text is parsed; the tokens then point at
        // this copy.
        std::lock_guard<std::mutex> lk(tokensMu_);
        world = world_;
    }
    Tokens t = Tokens::clock(wallSeconds());
    t.world = &world;
    auto info = objectFromJson(stateText_, t, &err);
    if (!info) return SFSObject::newInstance(); // checked at start
    // Without a role the sample state goes out as it is; below, a role's own members replace the
    // sample's one by one, and whatever is not replaced stays the sample's.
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
    // A role whose country is not in the list gets capital 0 and an empty country name. This text
    // places the first manor and the heroes and fills the guide's {capital}.
    const std::string capital = std::to_string(country ? country->capital : 0);
    // A guided role is at its guide step, with the guide's own members over the sample's.
    auto guide = [&] {
        // Called last on both ways out, so that members of the guide's state also win over the
        // manors and heroes set below.
        if (!role->guided) return info;
        info->putUtfString("fresh_code", role->guideCode);
        // Works on a copy, since the tokens differ from role to role. The search goes on behind
        // each inserted value, so a value is not searched again.
        std::string text = guideStateText_;
        for (const auto& [token, value] : {std::pair<std::string, std::string>{"{capital}", capital},
                                           std::pair<std::string, std::string>{"{role_id}", std::to_string(role->id)}})
            for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
                text.replace(at, token.size(), value);
        if (auto state = objectFromJson(text, wallSeconds(), nullptr))
            for (const std::string& key : state->getKeys())
                if (const sfs::SFSDataWrapper* v = state->getData(key)) info->putData(key, *v);
        return info;
    };
    // The file is keyed by country id as text: a role in country 7 takes the member "7". It is
    // used only if it has both manors and heroes as texts; otherwise the role gets the single
    // manor below.
    auto roles = newRolesText_.empty() ? nullptr : objectFromJson(newRolesText_, wallSeconds(), nullptr);
    auto made = roles ? roles->getSFSObject(std::to_string(role->country)) : nullptr;
    if (made && made->getType("manors") == SFSDataType::UTF_STRING && made->getType("heros") == SFSDataType::UTF_STRING) {
        // The sample's manors and heroes, placed in the role's own country.
        info->putUtfString("manors", made->getUtfString("manors"));
        info->putUtfString("heros", made->getUtfString("heros"));
        return guide();
    }
    // A new role starts with one manor in its country's capital, and its heroes wait there.
    info->putUtfString("manors", std::to_string(role->id * 10 + 1) + "," + capital + "," + role->nick + ",0,0,1,,0,0,0");
    // Field 6 of each hero record is set to the capital, but records that hold "0" there keep it.
    // rewriteField asks only about records long enough to have that field.
    info->putUtfString("heros", rewriteField(info->getUtfString("heros"), 6, capital, [](const std::vector<std::string>& f) {
                           return f[6] != "0";
                       }));
    return guide();
}

SFSObjectPtr DevGameServer::onCreateRole(const ExtensionCall& call) {
    // A refusal is returned as the reply. On success the method sends the reply itself and returns
    // null, because the state has to follow the reply and a returned reply would come after it.
    auto sit = sessions_.find(call.userId);
    if (sit == sessions_.end()) return errorReply("未登录");
    const LoginName& login = sit->second.login;
    // One role to an account; a role taken over from a bound guest counts too.
    if (roleOf(login)) return errorReply("该账号已有角色");
    const SFSObject& p = *call.params;

    if (p.getType("nick_name") != SFSDataType::UTF_STRING) return errorReply("请输入昵称");
    std::string nick = p.getUtfString("nick_name");
    if (nick.empty()) return errorReply("请输入昵称");
    // The encoding is checked before the characters are counted, and the limit is 20 characters,
    // not bytes. Commas and exclamation marks separate fields and records in texts such as the
    // manors, where the name is put, so one inside a name would shift the fields.
    if (!isValidUtf8(nick) || utf8Length(nick) > 20 || nick.find_first_of(",!$|\r\n\t") != std::string::npos)
        return errorReply("昵称含有非法字符或过长");
    auto sample = objectFromJson(stateText_, 0, nullptr);
    // The sample player's name is taken as well, though no role in roles_ holds it.
    if (sample && sample->getUtfString("name") == nick) return errorReply("该昵称已被使用");
    for (const auto& kv : roles_)
        if (kv.second.nick == nick) return errorReply("该昵称已被使用");

    Role r;
    r.nick = nick;
    // A missing value becomes 1, but one that is given must be 0 or 1.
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
    // This covers a country that does not exist, one that is closed, and the case where none was
    // open to assign and country is still -1.
    bool open = false;
    for (const auto& c : countries_) open = open || (c.id == country && c.open);
    if (!open) return errorReply("该国家暂不开放");
    r.country = country;
    r.characters = hasInt(p, "characters") ? p.getInt("characters") : 10;
    // Whole tens from 10 to 70 are accepted, so 25 and 80 are refused; a missing value became 10
    // above.
    if (r.characters < 10 || r.characters > 70 || r.characters % 10 != 0) return errorReply("参数错误：characters");
    r.image = p.getType("image") == SFSDataType::UTF_STRING ? p.getUtfString("image") : "";
    // An unusable image is replaced by a default for the chosen sex and does not refuse the role.
    if (r.image.empty() || r.image.size() > 32 || !isSafeCommandName(r.image))
        r.image = r.sex == 1 ? "male1" : "female1";
    r.id = nextRoleId_++;
    // A nickname that begins with the guide's prefix starts at the first step: with the prefix
    // "g_", "g_ann" is guided and "ann" is not. Without a loaded guide both members are empty and
    // nobody is guided.
    if (!guideOrder_.empty() && !guidePrefix_.empty() && nick.compare(0, guidePrefix_.size(), guidePrefix_) == 0) {
        r.guided = true;
        r.guideCode = guideOrder_.front();
    }
    // Stored before the state is built, since roleOf must find the role from here on and
    // playerInfo takes its address in the map.
    roles_[login.account] = r;

    // The reply first, then the state of the new role, as the client expects them.
    server_->push(call.userId, "game_user.create_role", SFSObject::newInstance());
    auto info = playerInfo(&roles_[login.account]);
    // Both must follow playerInfo, as they take the id, country and group from the state that is
    // about to be sent.
    rememberTokens(call.userId, *info);
    // Other players see the new role in the chat rooms.
    server_->setUserVariables(call.userId, chatVariables(*info));
    joinOwnRooms(call.userId, *info);
    server_->push(call.userId, "game_user.info", info);
    print("role created for " + login.account + ": " + nick + " in country " + std::to_string(country) +
          (r.guided ? " at guide step " + r.guideCode : std::string()) + "; push user=" +
          std::to_string(call.userId) + ": game_user.info");
    return nullptr;
}

bool DevGameServer::loadGuide(std::string* error) {
    std::string text;
    // A guide that is not named or cannot be read just leaves the run without guided roles; one
    // that is read but malformed stops the start.
    if (cfg_.guideFile.empty() || !readFile(cfg_.guideFile, text)) return true;  // no guided roles
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    auto fail = [&](const std::string& why) {
        if (error) *error = "guide " + cfg_.guideFile + ": " + why;
        return false;
    };
    if (!root || !cJSON_IsObject(root.get())) return fail("not a JSON object");
    const cJSON* prefix = cJSON_GetObjectItemCaseSensitive(root.get(), "nickname_prefix");
    const cJSON* order = cJSON_GetObjectItemCaseSensitive(root.get(), "order");
    const cJSON* state = cJSON_GetObjectItemCaseSensitive(root.get(), "state");
    if (!cJSON_IsString(prefix) || !*prefix->valuestring) return fail("\"nickname_prefix\" is no text");
    if (!cJSON_IsArray(order) || cJSON_GetArraySize(order) == 0) return fail("\"order\" is no list of step codes");
    std::vector<std::string> codes;
    for (const cJSON* c = order->child; c; c = c->next) {
        if (!cJSON_IsString(c) || !*c->valuestring) return fail("\"order\" holds something other than a step code");
        codes.emplace_back(c->valuestring);
    }
    if (state && !cJSON_IsObject(state)) return fail("\"state\" is no object");
    std::string stateText = "{}";
    if (state) {
        // Turned back into text because {capital} and {role_id} are replaced in it for each role
        // before it is parsed.
        char* printed = cJSON_PrintUnformatted(state);
        stateText = printed ? printed : "{}";
        cJSON_free(printed);
    }
    std::string err;
    // Parsed once only to check it, so that a bad state shows at the start and not when a role is
    // made. The members are set after the last check, so a failure leaves no half-loaded guide.
    if (!objectFromJson(stateText, wallSeconds(), &err)) return fail("\"state\": " + err);
    guidePrefix_ = prefix->valuestring;
    guideOrder_ = std::move(codes);
    guideStateText_ = stateText;
    return true;
}

DevGameServer::Role* DevGameServer::guidedRoleOf(int userId) {
    auto sit = sessions_.find(userId);
    if (sit == sessions_.end()) return nullptr;
    // A lookup by account is enough: onLoggedIn has already gone through roleOf, which copies a
    // bound guest's role to the account.
    auto it = roles_.find(sit->second.login.account);
    return it != roles_.end() && it->second.guided ? &it->second : nullptr;
}

SFSObjectPtr DevGameServer::onSubmitFreshCode(const ExtensionCall& call) {
    Role* role = guidedRoleOf(call.userId);
    if (!role) return onOther(call);
    const std::string code =
        call.params->getType("fresh_code") == SFSDataType::UTF_STRING ? call.params->getUtfString("fresh_code") : "";
    // Any code of the list is accepted, not just the role's current one, and the role moves to the
    // one after it. With the order A, B, C, submitting A gives B, and submitting C gives an empty
    // code, which means done.
    auto at = std::find(guideOrder_.begin(), guideOrder_.end(), code);
    if (at == guideOrder_.end()) {
        print("guide: " + role->nick + " submitted step \"" + code + "\", which the guide lacks");
        return errorReply("新手引导步骤不符");
    }
    role->guideCode = std::next(at) == guideOrder_.end() ? std::string() : *std::next(at);
    print("guide: " + role->nick + " " + code + " -> " + (role->guideCode.empty() ? "done" : role->guideCode));
    auto r = SFSObject::newInstance();
    r->putUtfString("next_code", role->guideCode);
    return r;
}

SFSObjectPtr DevGameServer::onQuitGuide(const ExtensionCall& call) {
    Role* role = guidedRoleOf(call.userId);
    if (!role) return onOther(call);
    // Over for good: the role's further steps and replies are everyone's.
    role->guideCode.clear();
    role->guided = false;
    print("guide: " + role->nick + " quit the guide");
    return SFSObject::newInstance();
}

bool DevGameServer::parseStep(const cJSON* o, const std::string& cmd, Step* out, std::string* error) {
    if (!cJSON_IsObject(o)) return *error = "a step of \"$sequence\" is not an object", false;
    out->message.cmd = cmd;
    // An object without "$" keys is the reply's params as it stands. One such key makes it a form,
    // and then every key must be one of the four known.
    if (!hasFormKey(o)) {
        out->message.params = share(o);
        return true;
    }
    out->plain = false;
    for (const cJSON* c = o->child; c; c = c->next) {
        const std::string key = c->string ? c->string : "";
        if (key == "$reply") {
            // Null means that no reply is sent, only the pushes; an object gives the params of the
            // reply.
            if (cJSON_IsNull(c)) out->reply = false;
            else if (cJSON_IsObject(c)) out->message.params = share(c);
            else return *error = "\"$reply\" is neither an object nor null", false;
        } else if (key == "$as") {
            // Sends the reply under another command name than the one asked for.
            if (!cJSON_IsString(c) || !c->valuestring || !isSafeCommandName(c->valuestring))
                return *error = "\"$as\" is not a command name", false;
            out->message.cmd = c->valuestring;
        } else if (key == "$pushes") {
            if (!parseMessages(c, &out->pushes, error)) return false;
        } else if (key == "$world") {
            // {NAME: a whole number added to the value, "+PARAM" or "-PARAM" adding or taking away a
            // request parameter's number, a request parameter's name whose value it takes, a list
            // parameter read item by item: {"$split": PARAM, "$each": {ITEM: VALUE}, "$join": TEXT},
            // or the request's numbers labelled: {"$params": {PARAM: LABEL}, "$join": TEXT}}
            if (!cJSON_IsObject(c)) return *error = "\"$world\" is not an object", false;
            for (const cJSON* w = c->child; w; w = w->next) {
                // Below 1e15 a double still holds each whole number exactly, so the later cast to
                // an integer loses nothing.
                const bool whole = cJSON_IsNumber(w) && std::isfinite(w->valuedouble) &&
                                   w->valuedouble == std::floor(w->valuedouble) && std::fabs(w->valuedouble) < 1e15;
                // A sign alone is no name. The "*N" part is looked for only behind a sign; in a
                // text without one, a star is simply part of the parameter's name.
                bool param = cJSON_IsString(w) && w->valuestring && *w->valuestring &&
                             std::strcmp(w->valuestring, "+") && std::strcmp(w->valuestring, "-");
                if (param && (w->valuestring[0] == '+' || w->valuestring[0] == '-')) {
                    // "+PARAM" or "-PARAM", optionally "*N" with N a whole number of 1 to 6 digits
                    const char* star = std::strchr(w->valuestring, '*');
                    if (star) {
                        const std::string digits = star + 1;
                        // "-cost*10" is accepted. "+*3" is not, as the name between sign and star
                        // is empty, and neither is "+cost*1234567", which has seven digits.
                        param = star > w->valuestring + 1 && !digits.empty() && digits.size() <= 6 &&
                                digits.find_first_not_of("0123456789") == std::string::npos;
                    }
                }
                if (cJSON_IsObject(w)) {
                    // The text on the right is put together before it is assigned, so it can take
                    // in the reason validListChange has just stored in *error.
                    if (!w->string || !*w->string || !validListChange(w, error))
                        return *error = std::string("\"$world\" member \"") + (w->string ? w->string : "") +
                                        "\": " + *error, false;
                    continue;
                }
                if (!w->string || !*w->string || (!whole && !param))
                    return *error = std::string("\"$world\" member \"") + (w->string ? w->string : "") +
                                    "\" is neither a whole number nor a parameter name", false;
            }
            // All members have been checked at this point, and changeWorld relies on that when it
            // reads them without testing their types again.
            out->world = share(c);
        } else {
            return *error = "unknown key \"" + key + "\" (the keys of a step are $reply, $as, $pushes and $world)", false;
        }
    }
    return true;
}

namespace {

// A request parameter as text: whole numbers in decimal, texts as they are; false when missing.
bool paramText(const SFSObject& params, const std::string& name, std::string* value) {
    // *value is left alone on false; changeWorld depends on this when it keeps the old value for a
    // missing parameter.
    int64_t n = 0;
    const SFSDataWrapper* w = params.getData(name);
    if (w && w->integerValue(&n)) *value = std::to_string(n);
    else if (w && (w->type() == SFSDataType::UTF_STRING || w->type() == SFSDataType::TEXT)) *value = *w->get<std::string>();
    else return false;
    return true;
}

// A change of an object: {"$params": {PARAM: LABEL, ...}, "$join": TEXT}, or a list change
// {"$split": PARAM, "$each": {ITEM: VALUE, ...}, "$join": TEXT} whose values are all texts
// (joined) or all whole numbers (added up).
bool validListChange(const cJSON* w, std::string* error) {
    // The presence of "$params" decides which of the two forms is meant, and each form refuses the
    // keys of the other.
    if (const cJSON* labels = cJSON_GetObjectItemCaseSensitive(w, "$params")) {
        // {"$params": {PARAM: LABEL, ...}, "$join": TEXT}: the numbers the request gave, labelled.
        for (const cJSON* c = w->child; c; c = c->next)
            if (!c->string || (std::strcmp(c->string, "$params") && std::strcmp(c->string, "$join")))
                return *error = "a text of parameters has only $params and $join", false;
        const cJSON* join = cJSON_GetObjectItemCaseSensitive(w, "$join");
        if (join && !cJSON_IsString(join)) return *error = "\"$join\" is not a text", false;
        // An empty object of labels is refused, as it could give nothing but an empty text.
        if (!cJSON_IsObject(labels) || !labels->child) return *error = "\"$params\" is not an object of labels", false;
        for (const cJSON* c = labels->child; c; c = c->next)
            if (!cJSON_IsString(c) || !c->string || !*c->string)
                return *error = "the labels of \"$params\" are not all texts", false;
        return true;
    }
    const cJSON* split = cJSON_GetObjectItemCaseSensitive(w, "$split");
    const cJSON* each = cJSON_GetObjectItemCaseSensitive(w, "$each");
    const cJSON* join = cJSON_GetObjectItemCaseSensitive(w, "$join");
    for (const cJSON* c = w->child; c; c = c->next)
        if (!c->string || (std::strcmp(c->string, "$split") && std::strcmp(c->string, "$each") &&
                           std::strcmp(c->string, "$join")))
            return *error = "a list change has only $split, $each and $join", false;
    if (!cJSON_IsString(split) || !split->valuestring || !*split->valuestring)
        return *error = "\"$split\" is not a parameter name", false;
    if (join && !cJSON_IsString(join)) return *error = "\"$join\" is not a text", false;
    if (!cJSON_IsObject(each) || !each->child) return *error = "\"$each\" is not an object of values", false;
    // The first value sets the kind for all the others. listValue looks at the first one again and
    // trusts the rest to match it.
    const bool texts = cJSON_IsString(each->child);
    for (const cJSON* c = each->child; c; c = c->next) {
        // The limit of 1e12 leaves room to add up millions of items before a 64-bit sum could
        // overflow.
        const bool whole = cJSON_IsNumber(c) && std::isfinite(c->valuedouble) &&
                           c->valuedouble == std::floor(c->valuedouble) && std::fabs(c->valuedouble) < 1e12;
        if (texts ? !cJSON_IsString(c) : !whole)
            return *error = "the values of \"$each\" are neither all texts nor all whole numbers", false;
    }
    return true;
}

// The value a list change gives: each item of the parameter (split at ",") looked up in "$each",
// whole or with its last "!" fields cut off; false, with *missing, for an item without an entry.
bool listValue(const cJSON* w, const std::string& list, std::string* value, std::string* missing) {
    const cJSON* each = cJSON_GetObjectItemCaseSensitive(w, "$each");
    const cJSON* join = cJSON_GetObjectItemCaseSensitive(w, "$join");
    const bool texts = cJSON_IsString(each->child);
    std::string joined;
    long long sum = 0;
    size_t start = 0;
    bool first = true;
    // With "$each" {"a": 5, "b!1": 2}, the list "a!9,b!1!3,,a" gives 5 + 2 + 5 = 12: "a!9" is cut
    // to "a", "b!1!3" to "b!1", and the empty item is skipped. An empty list gives "0" for numbers
    // and an empty text for texts.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const cJSON* found = nullptr;
        // Tries the whole item first and then cuts from the right, so the longest matching entry
        // wins.
        for (std::string key = item;;) {
            found = cJSON_GetObjectItemCaseSensitive(each, key.c_str());
            const size_t bang = key.rfind('!');
            if (found || bang == std::string::npos) break;
            key.resize(bang);
        }
        // One unknown item spoils the whole change: *value is not written, so the world keeps its
        // old value and not a partial sum.
        if (!found) return *missing = item, false;
        if (texts) {
            if (!first) joined += join && join->valuestring ? join->valuestring : ",";
            joined += found->valuestring ? found->valuestring : "";
        } else {
            sum += static_cast<long long>(found->valuedouble);
        }
        first = false;
    }
    *value = texts ? joined : std::to_string(sum);
    return true;
}

// The text of a {"$params": ...} change: each parameter given as a number other than 0, its
// label and the number, in the order of "$params", joined by "$join" ("," without it).
std::string paramsText(const cJSON* w, const SFSObject& params) {
    const cJSON* join = cJSON_GetObjectItemCaseSensitive(w, "$join");
    std::string text;
    for (const cJSON* c = cJSON_GetObjectItemCaseSensitive(w, "$params")->child; c; c = c->next) {
        const SFSDataWrapper* p = params.getData(c->string);
        int64_t n = 0;
        // With the labels {"gold": "G", "wood": "W"}, a request with gold 5 and wood 0 gives "G5",
        // and one with wood 2 as well gives "G5,W2". Parameters that are missing or not numbers
        // are passed over without a log line.
        if (!p || !p->integerValue(&n) || n == 0) continue;
        if (!text.empty()) text += join && join->valuestring ? join->valuestring : ",";
        text += std::string(c->valuestring ? c->valuestring : "") + std::to_string(n);
    }
    return text;
}

} // namespace

const cJSON* DevGameServer::chooseCase(const cJSON* root, const SFSObject& params,
                                       const std::map<std::string, std::string>& world, std::string* counter,
                                       std::string* error) {
    // Walks down nested choices until it reaches an object without "$by" or "$by_world", and
    // returns it. The result points into root, so root must outlive it.
    if (!cJSON_IsObject(root)) return *error = "not a JSON object", nullptr;
    const cJSON* byParam = cJSON_GetObjectItemCaseSensitive(root, "$by");
    const cJSON* byWorld = cJSON_GetObjectItemCaseSensitive(root, "$by_world");
    if (!byParam && !byWorld) return root;
    if (byParam && byWorld) return *error = "both \"$by\" and \"$by_world\"", nullptr;
    const cJSON* by = byParam ? byParam : byWorld;
    const char* byKey = byParam ? "$by" : "$by_world";
    const cJSON* cases = cJSON_GetObjectItemCaseSensitive(root, "$cases");
    const cJSON* fallback = cJSON_GetObjectItemCaseSensitive(root, "$default");
    if (!cJSON_IsString(by) || !by->valuestring || !*by->valuestring)
        return *error = std::string("\"") + byKey + "\" is not a name", nullptr;
    if (!cJSON_IsObject(cases)) return *error = "\"$cases\" is not an object", nullptr;
    // Other keys beside a choice are refused, since they would have no effect once a case is
    // taken.
    for (const cJSON* c = root->child; c; c = c->next)
        if (!c->string || (std::strcmp(c->string, byKey) && std::strcmp(c->string, "$cases") && std::strcmp(c->string, "$default")))
            return *error = std::string("unknown key \"") + (c->string ? c->string : "") + "\" beside \"" + byKey + "\"",
                   nullptr;
    std::string value;
    bool has = true;
    if (byParam) {
        // A parameter missing from the request matches no case, not even an empty one, and leads
        // to "$default".
        has = paramText(params, by->valuestring, &value);
    } else {
        // What the run's players have not changed yet is "0".
        auto it = world.find(by->valuestring);
        value = it == world.end() ? "0" : it->second;
    }
    const cJSON* chosen = has ? cJSON_GetObjectItemCaseSensitive(cases, value.c_str()) : nullptr;
    // A case may choose again by another parameter.
    if (chosen) {
        *counter += "\n" + value;
        // Each value taken is added to the counter's key, so every branch counts its own steps:
        // command "x" with case "2" counts under "x", a line break and "2".
        return chooseCase(chosen, params, world, counter, error);
    }
    if (fallback) {
        *counter += "\n$default";
        return chooseCase(fallback, params, world, counter, error);
    }
    return *error = std::string("no case for ") + by->valuestring + " = \"" + value + "\" and no \"$default\"", nullptr;
}

bool DevGameServer::parseReplyFile(const cJSON* root, const std::string& cmd, std::vector<Step>* out,
                                   std::string* error) {
    // On success there is at least one step in the list, which onOther needs when it picks the
    // last one by size minus one.
    if (!cJSON_IsObject(root)) return *error = "not a JSON object", false;
    const cJSON* seq = cJSON_GetObjectItemCaseSensitive(root, "$sequence");
    if (!seq) {
        Step step;
        if (!parseStep(root, cmd, &step, error)) return false;
        out->push_back(std::move(step));
        return true;
    }
    // The first child must be the sequence and have nothing after it, which together means that it
    // stands alone.
    if (root->child != seq || seq->next) return *error = "\"$sequence\" must be the file's only key", false;
    if (!cJSON_IsArray(seq) || !seq->child) return *error = "\"$sequence\" is not an array of steps", false;
    for (const cJSON* c = seq->child; c; c = c->next) {
        Step step;
        if (!parseStep(c, cmd, &step, error)) return false;
        out->push_back(std::move(step));
    }
    return true;
}

bool DevGameServer::parsePushFile(const cJSON* root, std::vector<Outgoing>* out, std::string* error) {
    if (!cJSON_IsObject(root)) return *error = "not a JSON object", false;
    // Without "$pushes" the whole file is one message. Either way a true result means at least one
    // message, and sendPushes uses the first without a check.
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root, "$pushes");
    if (!list) {
        Outgoing o;
        if (!parseMessage(root, &o, error)) return false;
        o.push = true;
        out->push_back(std::move(o));
        return true;
    }
    if (root->child != list || list->next) return *error = "\"$pushes\" must be the file's only key", false;
    if (!parseMessages(list, out, error)) return false;
    if (out->empty()) return *error = "\"$pushes\" is empty", false;
    return true;
}

void DevGameServer::rememberTokens(int userId, const SFSObject& info) {
    // Called when a player's state is sent at login or role creation; fill reads these values for
    // later replies and pushes. Pushes are filled on other threads too, hence the lock.
    std::lock_guard<std::mutex> lk(tokensMu_);
    tokens_[userId] = PlayerTokens{info.getInt("id"), info.getUtfString("name"), info.getInt("country_id"),
                                   info.getInt("army_group_id")};
}

SFSObjectPtr DevGameServer::mutated(SFSObjectPtr params, const std::string& file, bool push) const {
    // The file's own name, so that a checkout elsewhere scatters alike.
    const std::string name = file.substr(file.find_last_of('/') + 1);
    if (cfg_.mutateReplies.active()) params = cfg_.mutateReplies.apply(*params, name);
    // A push goes through both alterations, the replies' first; a plain reply goes through the
    // first alone.
    if (push && cfg_.mutatePushes.active()) params = cfg_.mutatePushes.apply(*params, name);
    return params;
}

SFSObjectPtr DevGameServer::fill(const cJSON* params, int userId, const std::string& file, bool payload, bool push) {
    // Missing params mean an empty object, not an error. payload is false for chat lines, whose
    // params are instructions to this server and must reach deliver unaltered.
    if (!params) return payload ? mutated(SFSObject::newInstance(), file, push) : SFSObject::newInstance();
    std::vector<std::string> unknown;
    Tokens t;
    t.nowMs = wallMillis();
    t.unknown = &unknown;
    std::map<std::string, std::string> world;
    t.world = &world;
    {
        // Everything needed is copied under the lock, so that the parsing below runs without it. A
        // user without remembered tokens still gets the clock and the world values.
        std::lock_guard<std::mutex> lk(tokensMu_);
        world = world_;
        auto it = tokens_.find(userId);
        if (it != tokens_.end()) {
            t.hasUser = true;
            t.userId = userId;
            t.roleId = it->second.roleId;
            t.roleName = it->second.roleName;
            t.countryId = it->second.countryId;
            t.armyGroupId = it->second.armyGroupId;
        }
    }
    auto out = objectFromCJson(params, t);
    for (const auto& token : unknown)
        eng::log("devgame: %s: unknown token %s left as it stands", file.c_str(), token.c_str());
    return payload ? mutated(out, file, push) : out;
}

void DevGameServer::sendMessages(int userId, const std::vector<Outgoing>& messages, const std::string& file) {
    const auto now = std::chrono::steady_clock::now();
    // Delays add up from one message to the next: 0, 2 and 3 seconds send at once, after 2 and
    // after 5. Messages due now go out on the calling thread, and after the first delayed one the
    // rest are scheduled too, so the order of the file is kept.
    auto due = now;
    std::vector<std::string> sent;
    for (const auto& m : messages) {
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(m.delay));
        if (due == now) {
            deliver(userId, m, file);
            sent.push_back(m.cmd);
            continue;
        }
        std::lock_guard<std::mutex> lk(timerMu_);
        // The running number settles the order of messages due at the same moment. The timer is
        // woken because it may be waiting for a later one.
        scheduled_.push_back(Scheduled{due, scheduledCount_++, userId, m, file});
        timerCv_.notify_all();
    }
    // Names just the messages already sent; timerLoop prints the delayed ones when their time
    // comes.
    if (!sent.empty()) {
        std::string names;
        for (const auto& n : sent) names += (names.empty() ? "" : ", ") + n;
        print("push user=" + std::to_string(userId) + ": " + names);
    }
}

void DevGameServer::deliver(int userId, const Outgoing& m, const std::string& file) {
    if (m.cmd != kSayCmd) {
        // Tokens are filled at delivery and not when the push is scheduled, so a delayed push
        // shows the clock and the world as they are by then.
        server_->push(userId, m.cmd, fill(m.params.get(), userId, file, true, m.push));
        return;
    }
    SFSObjectPtr say = fill(m.params.get(), userId, file, false);
    // The speaker must be one of the players addChatPlayers made, as the line needs a user id to
    // come from.
    auto from = chatPlayers_.find(say->getUtfString("from"));
    if (from == chatPlayers_.end()) {
        eng::log("devgame: %s: no chat player %s", file.c_str(), say->getUtfString("from").c_str());
        return;
    }
    if (!say->containsKey("room")) {
        server_->sayPrivate(from->second, userId, say->getUtfString("text"));
        return;
    }
    // A room line heard by this player only: each player gets the pushes of a file for themself.
    const int room = server_->roomIdByName(say->getUtfString("room"));
    const auto members = server_->usersInRoom(room);
    // A line is dropped with a log entry when the player is not in the room, since nobody outside
    // it would hear it.
    if (std::find(members.begin(), members.end(), userId) == members.end()) {
        eng::log("devgame: %s: user %d is not in room %s", file.c_str(), userId, say->getUtfString("room").c_str());
        return;
    }
    auto p = SFSObject::newInstance();
    p->putByte("t", message_type::PUBLIC);
    p->putInt("r", room);
    p->putInt("u", from->second);
    p->putUtfString("m", say->getUtfString("text"));
    server_->sendMessage(userId, controller::SYSTEM, action::GENERIC_MESSAGE, p);
}

std::vector<UserVariablePtr> DevGameServer::chatVariables(const SFSObject& info) {
    // The same five variables that addChatPlayers gives its players, so that the client can show
    // both kinds alike.
    return {SFSUserVariable::newString("nick_name", info.getUtfString("name")),
            SFSUserVariable::newString("head", info.getUtfString("image")),
            SFSUserVariable::newInt("country_id", info.getInt("country_id")),
            SFSUserVariable::newInt("rank", info.getInt("rank")), SFSUserVariable::newInt("bought", 0)};
}

void DevGameServer::joinOwnRooms(int userId, const SFSObject& info) {
    for (const std::string& name : {"Country" + std::to_string(info.getInt("country_id")),
                                    "Army" + std::to_string(info.getInt("army_group_id"))}) {
        // A room may be lacking, such as "Army0" for a player without a group; the player then
        // simply does not join one.
        const int room = server_->roomIdByName(name);
        if (room >= 0) server_->joinUserToRoom(userId, room);
    }
}

void DevGameServer::addChatPlayers() {
    if (cfg_.chatPlayersFile.empty()) return;
    std::string text, err;
    // Problems with this file are logged and do not stop the start; the run then has fewer chat
    // players or none.
    auto doc = readFile(cfg_.chatPlayersFile, text) ? objectFromJson(text, wallSeconds(), &err) : nullptr;
    auto players = doc ? doc->getSFSArray("players") : nullptr;
    if (!players) {
        eng::log("devgame: chat players %s: %s", cfg_.chatPlayersFile.c_str(),
                 err.empty() ? "no \"players\" list" : err.c_str());
        return;
    }
    for (size_t i = 0; i < players->size(); ++i) {
        auto p = players->getSFSObject(i);
        if (!p || p->getType("nick_name") != SFSDataType::UTF_STRING) {
            eng::log("devgame: chat player %zu has no \"nick_name\" text", i);
            continue;
        }
        const std::string nick = p->getUtfString("nick_name");
        std::vector<int> rooms;
        auto names = p->getSFSArray("rooms");
        for (size_t k = 0; names && k < names->size(); ++k) {
            // An entry that is not a text counts as an unknown room. It is logged and left out,
            // but the player is still added to the other rooms.
            const int room =
                names->getType(k) == SFSDataType::UTF_STRING ? server_->roomIdByName(names->getUtfString(k)) : -1;
            if (room >= 0) rooms.push_back(room);
            else eng::log("devgame: chat player %s: room %zu is no room of this server", nick.c_str(), k);
        }
        // Filed under the nickname because "say" names its speaker that way. Of two players with
        // one nickname, the later one is found.
        chatPlayers_[nick] = server_->addBot(
            nick,
            {SFSUserVariable::newString("nick_name", nick), SFSUserVariable::newString("head", p->getUtfString("head")),
             SFSUserVariable::newInt("country_id", p->getInt("country_id")),
             SFSUserVariable::newInt("rank", p->getInt("rank")), SFSUserVariable::newInt("bought", p->getInt("bought"))},
            rooms);
    }
}

void DevGameServer::timerLoop() {
    // The lock is held except while waiting or delivering. Each wait is followed by a fresh look
    // at the list and the stop flag, so an early wake-up does no harm.
    std::unique_lock<std::mutex> lk(timerMu_);
    while (!timerStop_) {
        if (scheduled_.empty()) {
            timerCv_.wait(lk);
            continue;
        }
        // The earliest time comes first, and among equal times the one scheduled first. The list
        // itself is unsorted.
        auto first = std::min_element(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (first->due > std::chrono::steady_clock::now()) {
            // A copy: the wait reads its deadline after a push may have moved the list's entries.
            const auto due = first->due;
            timerCv_.wait_until(lk, due);
            continue;
        }
        // Copied and removed before the lock is let go, because the list may change during
        // delivery. Delivering without the lock lets other threads schedule pushes meanwhile.
        Scheduled s = *first;
        scheduled_.erase(first);
        lk.unlock();
        deliver(s.userId, s.message, s.file);
        print("delayed push user=" + std::to_string(s.userId) + ": " + s.message.cmd);
        lk.lock();
    }
}

SFSObjectPtr DevGameServer::onOther(const ExtensionCall& call) {
    // The name becomes part of a file path, so it is checked before any path is built. The log
    // gives just its length.
    if (!isSafeCommandName(call.cmd)) {
        eng::log("devgame: refused command name of %zu bytes from user %d", call.cmd.size(), call.userId);
        return errorReply("未知命令");
    }
    std::string path = cfg_.repliesDir + "/" + call.cmd + ".json";
    std::string text;
    // A guided role sees the guide's own replies where there are any.
    if (!cfg_.guideRepliesDir.empty() && guidedRoleOf(call.userId)) {
        const std::string own = cfg_.guideRepliesDir + "/" + call.cmd + ".json";
        // The guide's folder needs to hold only the replies that differ; for the others the common
        // path stays.
        if (std::filesystem::is_regular_file(own)) path = own;
    }
    if (!readFile(path, text)) {
        // Without a canned file for it, this command is answered from the player's current state,
        // the same one that is pushed at login.
        if (call.cmd == "game_user.info") {
            auto sit = sessions_.find(call.userId);
            return playerInfo(sit == sessions_.end() ? nullptr : roleOf(sit->second.login));
        }
        print("unknown command " + call.cmd + ": error reply");
        return errorReply("未知命令：" + call.cmd);
    }
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    std::vector<Step> steps;
    std::string err = root ? "" : "not valid JSON";
    std::string counter = call.cmd;
    std::map<std::string, std::string> world;
    {
        // A copy, so that choosing and parsing run without the lock, which fill and changeWorld
        // take themselves further down.
        std::lock_guard<std::mutex> lk(tokensMu_);
        world = world_;
    }
    const cJSON* form = root ? chooseCase(root.get(), *call.params, world, &counter, &err) : nullptr;
    if (!form || !parseReplyFile(form, call.cmd, &steps, &err)) {
        eng::log("devgame: canned reply %s: %s", path.c_str(), err.c_str());
        return errorReply("命令 " + call.cmd + " 的预设回复有误");
    }
    // A sequence moves on by one step with each call and then stays on its last: three steps are
    // served as 1, 2, 3, 3. The key holds the command and the cases taken but no user, so all
    // players share the count.
    size_t& served = served_[counter];
    const Step& step = steps[std::min(served, steps.size() - 1)];
    ++served;
    // A plain step is returned as the ordinary reply; it has no pushes and changes nothing in the
    // world.
    if (step.plain) return fill(step.message.params.get(), call.userId, path);
    // The reply goes as a message of its own so that the pushes follow it in order.
    std::vector<Outgoing> messages;
    if (step.reply) messages.push_back(step.message);
    messages.insert(messages.end(), step.pushes.begin(), step.pushes.end());
    // Copied: the steps go with the file's text, and the answer is sent before the world changes.
    auto changes = step.world;
    sendMessages(call.userId, messages, path);
    // The messages due at once were filled before this, so they show the world as it was; a
    // delayed push is filled later and shows the change.
    if (changes) changeWorld(changes.get(), *call.params, path);
    return nullptr;
}

void DevGameServer::changeWorld(const cJSON* changes, const SFSObject& params, const std::string& file) {
    std::lock_guard<std::mutex> lk(tokensMu_);
    // Members take effect in the order of the file, and each line stands alone: one that cannot be
    // applied is logged and keeps its value, while the others still go through.
    for (const cJSON* w = changes->child; w; w = w->next) {
        std::string& value = world_[w->string];
        // A value not set before starts from "0", the same that chooseCase assumes for it.
        if (value.empty()) value = "0";
        const char sign = cJSON_IsString(w) ? w->valuestring[0] : 0;
        if (cJSON_IsObject(w) && cJSON_GetObjectItemCaseSensitive(w, "$params")) {
            value = paramsText(w, params);
        } else if (cJSON_IsObject(w)) {
            // Read without a check, since parseStep has let through no list change without a
            // "$split" text.
            const char* name = cJSON_GetObjectItemCaseSensitive(w, "$split")->valuestring;
            std::string list, missing, next;
            if (!paramText(params, name, &list)) {
                eng::log("devgame: %s: no parameter %s for the world's %s; it stays %s", file.c_str(), name,
                         w->string, value.c_str());
                continue;
            }
            if (!listValue(w, list, &next, &missing)) {
                eng::log("devgame: %s: %s item \"%s\" has no entry for the world's %s; it stays %s", file.c_str(),
                         name, missing.c_str(), w->string, value.c_str());
                continue;
            }
            value = next;
        } else if (cJSON_IsNumber(w) || sign == '+' || sign == '-') {
            long long by = 0;
            std::string text;
            if (cJSON_IsNumber(w)) {
                by = static_cast<long long>(w->valuedouble);
            } else {
                // "+PARAM" adds the request parameter's number, "-PARAM" takes it away; "*N" after
                // the name counts it N times (a price by the piece).
                std::string name = w->valuestring + 1;
                long long times = 1;
                if (const size_t star = name.find('*'); star != std::string::npos) {
                    times = std::strtoll(name.c_str() + star + 1, nullptr, 10);
                    name.resize(star);
                }
                const SFSDataWrapper* p = params.getData(name);
                int64_t n = 0;
                // With the number held to a thousand million and N to six digits, the product
                // stays below 1e15 and fits easily. For a value of "100", "-cost*3" with cost 20
                // gives 100 - 60 = "40".
                if (!p || !p->integerValue(&n) || n < -1000000000 || n > 1000000000) {
                    eng::log("devgame: %s: no number parameter %s for the world's %s; it stays %s", file.c_str(),
                             name.c_str(), w->string, value.c_str());
                    continue;
                }
                by = (sign == '-' ? -n : n) * times;
            }
            char* end = nullptr;
            long long was = std::strtoll(value.c_str(), &end, 10);
            if (!end || *end) was = 0; // a text set from a parameter counts from 0
            value = std::to_string(was + by);
        } else if (!paramText(params, w->valuestring, &value)) {
            eng::log("devgame: %s: no parameter %s for the world's %s; it stays %s", file.c_str(), w->valuestring,
                     w->string, value.c_str());
            continue;
        }
        print(std::string("world: ") + w->string + " = " + value);
    }
}

std::string DevGameServer::pushNamed(const std::string& name) {
    // Runs on the control port's thread. The file is read at each request, so an edited push takes
    // effect without a restart.
    if (!isSafeCommandName(name)) {
        eng::log("devgame: control port: refused push name of %zu bytes", name.size());
        return "error: a push name is letters, digits, _ - and inner dots";
    }
    const std::string file = cfg_.pushesDir + "/" + name + ".json";
    std::string text;
    if (!readFile(file, text)) {
        eng::log("devgame: control port: no push named %s (%s)", name.c_str(), file.c_str());
        return "error: no push named " + name + " (" + file + ")";
    }
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    std::vector<Outgoing> messages;
    std::string err = root ? "" : "not valid JSON";
    // Checked before the players are counted, so a broken file is reported even when nobody is
    // logged in.
    if (!root || !parsePushFile(root.get(), &messages, &err)) {
        eng::log("devgame: push file %s: %s", file.c_str(), err.c_str());
        return "error: push file " + file + ": " + err;
    }
    const auto users = server_->loggedInUsers();
    if (users.empty()) return "error: no player is logged in";
    // Each player is sent the messages separately, because the tokens are filled for the one who
    // receives them.
    for (int u : users) sendMessages(u, messages, file);
    print("control push " + name + " to " + std::to_string(users.size()) + " users");
    return "ok: " + name + " sent to " + std::to_string(users.size()) + (users.size() == 1 ? " player" : " players");
}

std::string DevGameServer::control(const std::string& line) {
    auto words = split(line, ' ');
    // Takes exactly two words; the line end has already been removed by the control port.
    if (words.size() == 2 && words[0] == "push") return pushNamed(words[1]);
    eng::log("devgame: control port: not a request: %zu bytes", line.size());
    return "error: requests are \"push NAME\"";
}

int DevGameServer::controlPort() const { return control_ ? control_->port() : 0; }

void DevGameServer::poll(std::chrono::steady_clock::time_point now) {
    // Does nothing before a successful start. The caller has to call it regularly, as the timed
    // pushes below have no thread of their own.
    if (!server_) return;
    auto got = server_->received();
    // A list shorter than the count already printed has been cleared in the meantime, so printing
    // begins again from its start.
    if (got.size() < printedReceived_) printedReceived_ = 0;
    for (size_t i = printedReceived_; i < got.size(); ++i) {
        const Received& r = got[i];
        if (r.controller != controller::SYSTEM) continue; // extension calls print themselves
        const char* name = actionName(r.action);
        // Leaves out what is unnamed, printed elsewhere or too frequent to be of use, such as
        // pings.
        if (!name || r.action == action::HANDSHAKE || r.action == action::LOGIN || r.action == action::PING_PONG)
            continue;
        print(std::string(name) + " user=" + std::to_string(r.userId) + " " + describe(*r.params));
    }
    printedReceived_ = got.size();
    // Keeps the record from growing through a long run; the count goes back with it, as it is an
    // index into that list.
    if (got.size() > 1000) {
        server_->clearReceived();
        printedReceived_ = 0;
    }

    if (cfg_.pushEvery <= 0) return;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(cfg_.pushEvery));
    // The first call only starts the clock, so the first push comes one full interval later.
    if (!pushClockStarted_) {
        pushClockStarted_ = true;
        nextPush_ = now + interval;
        return;
    }
    if (now < nextPush_) return;
    // Counted from now and not from the missed time, so a late call sends one push and not several
    // to catch up.
    nextPush_ = now + interval;
    sendPushes();
}

void DevGameServer::sendPushes() {
    std::vector<std::string> files;
    std::error_code ec;
    // The error code form does not throw for a folder that cannot be opened; the list then stays
    // empty and nothing is sent.
    for (const auto& e : std::filesystem::directory_iterator(cfg_.pushesDir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    if (files.empty()) return;
    // The folder is listed anew each time and in no fixed order, so sorting is what makes the
    // rotation steady: a, b, c and then a again.
    std::sort(files.begin(), files.end());
    const std::string& file = files[nextPushIndex_++ % files.size()];
    std::string text, err;
    JsonPtr root(readFile(file, text) ? cJSON_ParseWithLength(text.data(), text.size()) : nullptr);
    std::vector<Outgoing> messages;
    // An unreadable file and invalid JSON both give a null root here. The index has already moved
    // on, so a bad file costs one turn and does not block the ones after it.
    if (!root || !parsePushFile(root.get(), &messages, &err)) {
        eng::log("devgame: push file %s is not {\"cmd\": text, \"params\": object}%s%s", file.c_str(),
                 err.empty() ? "" : ": ", err.c_str());
        return;
    }
    const auto users = server_->loggedInUsers();
    for (int u : users) sendMessages(u, messages, file);
    print("timer push cmd=" + messages.front().cmd + " to " + std::to_string(users.size()) + " users");
}

} // namespace devserver
