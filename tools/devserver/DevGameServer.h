#pragma once
// Stand-in game server for development and tests: the binary protocol of the client layer on
// 127.0.0.1, a login that opens the session with "join_zone" and then "game_user.country_list"
// (an account without a role) or "game_user.info" (the sample player state), role creation, and
// canned replies for every other command. It prints one line per request it receives.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/sfs/LoopbackServer.h"

namespace devserver {

struct GameConfig {
    // 0 takes a free port.
    int port = 9933;
    // The zone the client logs in to ("extension" of the server list).
    std::string zone = "Vesk";
    // The zone password, the build's game login password.
    std::string password;
    std::string stateFile;       // sample player state: the params of "game_user.info"
    std::string countryListFile; // the params of "game_user.country_list"
    std::string repliesDir;      // <cmd>.json: the reply params of that command
    std::string pushesDir;       // *.json: {"cmd": ..., "params": {...}}, sent in name order on the timer
    // Other players in the chat rooms: {"players": [{"nick_name", "head", "country_id", "rank",
    // "bought", "rooms": [room names]}]}; empty or missing: none.
    std::string chatPlayersFile;
    // Seconds between timer pushes to every logged-in user; 0 sends none.
    double pushEvery = 0;
    // Every account without a role made in this run counts as new (not only "isNew" guests).
    bool unknownAccountsAreNew = false;
    // Receives every printed line; null prints to stdout.
    std::function<void(const std::string&)> out;
};

class DevGameServer {
public:
    explicit DevGameServer(GameConfig cfg);
    ~DevGameServer();
    DevGameServer(const DevGameServer&) = delete;
    DevGameServer& operator=(const DevGameServer&) = delete;

    // Reads the shipped files and opens the port; false with *error when either fails.
    bool start(std::string* error);
    int port() const;
    // From the owner's loop: prints the requests that no handler printed and sends due pushes.
    void poll(std::chrono::steady_clock::time_point now);
    // The underlying server, for tests.
    sfs::testserver::LoopbackServer* server() { return server_.get(); }
    // Sends one file of the pushes folder now, by its name without ".json"; false with *error when
    // there is no such file or it is malformed.
    bool sendPush(const std::string& name, std::string* error);

    // The parts of a login name.
    struct LoginName {
        bool valid = false;
        std::string account;   // the account the role belongs to
        std::string guest;     // a guest account bound to it (four-field form), or empty
        bool isNewGuest = false;
    };
    static LoginName parseLoginName(const std::string& name);

private:
    struct Role {
        std::string nick;
        std::string image;
        int sex = 1;
        int country = 0;
        int characters = 10;
        int id = 0;
    };
    struct Country {
        int id = 0;
        bool open = false;
        std::string name;
        int capital = 0;
    };
    struct SessionInfo {
        LoginName login;
    };

    void print(const std::string& line);
    sfs::testserver::LoginResult onLogin(const sfs::testserver::LoginAttempt& a);
    void onLoggedIn(int userId, const sfs::testserver::LoginAttempt& a);
    sfs::SFSObjectPtr onCreateRole(const sfs::testserver::ExtensionCall& call);
    sfs::SFSObjectPtr onOther(const sfs::testserver::ExtensionCall& call);
    sfs::SFSObjectPtr errorReply(const std::string& message);
    // The "game_user.info" params of a role (the sample state when role is null).
    sfs::SFSObjectPtr playerInfo(const Role* role);
    const Role* roleOf(const LoginName& login);
    bool hasRoleFor(const LoginName& login);
    void sendPushes();
    // A push file: a command pushed to everyone, or {"say": {"from", "room" or "to", "text"}}, a
    // chat line of one of the other players in a room or to everyone privately.
    bool sendPushFile(const std::string& file, const std::string& how, std::string* error);
    void addChatPlayers();
    // The rooms a player belongs to by the state the login gives: country and army group.
    void joinOwnRooms(int userId, const sfs::SFSObject& info);

    GameConfig cfg_;
    std::unique_ptr<sfs::testserver::LoopbackServer> server_;
    std::string stateText_;
    sfs::SFSObjectPtr countryList_;
    std::vector<Country> countries_;
    std::map<std::string, int> chatPlayers_;  // nick name -> user id

    // Server-thread state.
    std::map<int, SessionInfo> pendingBySession_;
    std::map<int, SessionInfo> sessions_; // by user id
    std::map<std::string, Role> roles_;   // by account
    int nextRoleId_ = 20001;

    std::mutex printMu_;
    // Owner-thread state.
    size_t printedReceived_ = 0;
    std::chrono::steady_clock::time_point nextPush_{};
    bool pushClockStarted_ = false;
    size_t nextPushIndex_ = 0;
};

} // namespace devserver
