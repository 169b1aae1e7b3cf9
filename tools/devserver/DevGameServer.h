#pragma once
// Stand-in game server for development and tests: the binary protocol of the client layer on
// 127.0.0.1, a login that opens the session with "join_zone" and then "game_user.country_list"
// (an account without a role) or "game_user.info" (the sample player state), role creation, and
// canned replies for every other command. It prints one line per request it receives.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sfs/LoopbackServer.h"
#include "tools/devserver/Mutate.h"

struct cJSON;

namespace devserver {

class ControlPort;

struct GameConfig {
    // 0 takes a free port.
    int port = 9933;
    // The zone the client logs in to ("extension" of the server list).
    std::string zone = "Vesk";
    // The zone password, the build's game login password.
    std::string password;
    std::string stateFile;       // sample player state: the params of "game_user.info"
    std::string countryListFile; // the params of "game_user.country_list"
    // Per country id, the "manors" and "heros" of a role made in this run; empty or missing: one
    // manor in the country's capital, with the sample's heroes waiting there.
    std::string newRolesFile;
    std::string repliesDir;      // <cmd>.json: the reply of that command (see the README for the forms)
    // The newbie guide of roles made in this run whose nickname opts in: {"nickname_prefix",
    // "order": [step codes], "state": {members put into the role's "game_user.info"}}; empty or
    // missing: no role is guided.
    std::string guideFile;
    std::string guideRepliesDir; // <cmd>.json: what a guided role is answered in place of repliesDir's
    std::string pushesDir;       // <name>.json: pushes by name (control port), and in name order on the timer
    // Other players in the chat rooms: {"players": [{"nick_name", "head", "country_id", "rank",
    // "bought", "rooms": [room names]}]}; empty or missing: none. A push {"say": {"from", "text",
    // "room"}} is a line of one of them in a room, without "room" a private line to the player.
    std::string chatPlayersFile;
    // Seconds between timer pushes to every logged-in user; 0 sends none.
    double pushEvery = 0;
    // Every account without a role made in this run counts as new (not only "isNew" guests).
    bool unknownAccountsAreNew = false;
    // Port of the control port on 127.0.0.1 ("push NAME" lines); 0 takes a free one, -1 opens none.
    int controlPort = -1;
    // Rewrites the params of every reply and push sent (the hostile mode); inactive by default.
    Mutation mutateReplies;
    // Rewrites the player state each role is sent ("game_user.info" at login and on request).
    Mutation mutateState;
    // Rewrites the pushes alone (push files, and the "$pushes" of reply files), after mutateReplies.
    Mutation mutatePushes;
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
    // The control port's port; 0 when none was asked for.
    int controlPort() const;
    // Sends pushes/<name>.json to every logged-in player now; the reply line of the control port
    // ("ok: ..." or "error: ...").
    std::string pushNamed(const std::string& name);
    // From the owner's loop: prints the requests that no handler printed and sends due pushes.
    void poll(std::chrono::steady_clock::time_point now);
    // The underlying server, for tests.
    sfs::testserver::LoopbackServer* server() { return server_.get(); }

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
        bool guided = false;
        std::string guideCode;  // the guide step the role is at; empty once over or quit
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
    // One message the server sends: a reply or a push, params filled in when it goes.
    struct Outgoing {
        std::string cmd;
        std::shared_ptr<cJSON> params; // null: no params
        double delay = 0;             // seconds after the message before it
        bool push = false;            // a push of its own, not the reply to a request
    };
    // One answer of a command: its reply (none when `reply` is false) and the pushes after it.
    struct Step {
        bool reply = true;
        bool plain = true; // the whole file is the reply params
        Outgoing message;
        std::vector<Outgoing> pushes;
        // "$world": what answering this step changes in the run's world (null: nothing).
        std::shared_ptr<cJSON> world;
    };
    struct Scheduled {
        std::chrono::steady_clock::time_point due;
        uint64_t order = 0;
        int userId = 0;
        Outgoing message;
        std::string file;
    };
    // What the tokens of a player stand for.
    struct PlayerTokens {
        int roleId = 0;
        std::string roleName;
        int countryId = 0;
        int armyGroupId = 0;
    };

    void print(const std::string& line);
    sfs::testserver::LoginResult onLogin(const sfs::testserver::LoginAttempt& a);
    void onLoggedIn(int userId, const sfs::testserver::LoginAttempt& a);
    sfs::SFSObjectPtr onCreateRole(const sfs::testserver::ExtensionCall& call);
    sfs::SFSObjectPtr onOther(const sfs::testserver::ExtensionCall& call);
    // The guide's step submission and quit for a guided role; other players get the reply files.
    sfs::SFSObjectPtr onSubmitFreshCode(const sfs::testserver::ExtensionCall& call);
    sfs::SFSObjectPtr onQuitGuide(const sfs::testserver::ExtensionCall& call);
    Role* guidedRoleOf(int userId);
    bool loadGuide(std::string* error);
    sfs::SFSObjectPtr errorReply(const std::string& message);
    // The "game_user.info" params of a role (the sample state when role is null).
    sfs::SFSObjectPtr playerInfo(const Role* role);
    sfs::SFSObjectPtr plainPlayerInfo(const Role* role);
    const Role* roleOf(const LoginName& login);
    bool hasRoleFor(const LoginName& login);
    void sendPushes();
    static bool parseStep(const cJSON* o, const std::string& cmd, Step* out, std::string* error);
    // The part of a reply file that answers these params ("$by" a parameter's value, "$by_world"
    // a value of the run's world); `counter` gets the case appended, so each case keeps its own
    // sequence.
    static const cJSON* chooseCase(const cJSON* root, const sfs::SFSObject& params,
                                   const std::map<std::string, std::string>& world, std::string* counter,
                                   std::string* error);
    // Applies a step's "$world" changes for the request's params.
    void changeWorld(const cJSON* changes, const sfs::SFSObject& params, const std::string& file);
    static bool parseReplyFile(const cJSON* root, const std::string& cmd, std::vector<Step>* out, std::string* error);
    static bool parsePushFile(const cJSON* root, std::vector<Outgoing>* out, std::string* error);
    void rememberTokens(int userId, const sfs::SFSObject& info);
    // The params of a message for one player, tokens filled; unknown tokens get a log line naming `file`.
    // `payload` false: a message of the server's own (a chat player's line), never mutated.
    sfs::SFSObjectPtr fill(const cJSON* params, int userId, const std::string& file, bool payload = true,
                           bool push = false);
    sfs::SFSObjectPtr mutated(sfs::SFSObjectPtr params, const std::string& file, bool push) const;
    // Sends the messages in order to the player, each after its delay (the first ones at once).
    void sendMessages(int userId, const std::vector<Outgoing>& messages, const std::string& file);
    void timerLoop();
    std::string control(const std::string& line);
    // One message to one player: a push, or a chat player's line.
    void deliver(int userId, const Outgoing& m, const std::string& file);
    // The rooms a player belongs to by its state: its country's and its army group's.
    void joinOwnRooms(int userId, const sfs::SFSObject& info);
    // The user variables a chat line of the player carries, from its state.
    static std::vector<sfs::UserVariablePtr> chatVariables(const sfs::SFSObject& info);
    void addChatPlayers();

    GameConfig cfg_;
    std::unique_ptr<sfs::testserver::LoopbackServer> server_;
    std::string stateText_;
    std::string newRolesText_;
    std::string guidePrefix_;
    std::vector<std::string> guideOrder_;
    std::string guideStateText_;  // JSON of the guide's "state", with {capital} and {role_id} to fill
    sfs::SFSObjectPtr countryList_;
    std::vector<Country> countries_;
    std::map<std::string, int> chatPlayers_;  // nick name -> user id; set at start, read after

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

    // Server-thread state: answers given so far per command, for reply sequences.
    std::map<std::string, size_t> served_;


    // Any thread.
    std::mutex tokensMu_;
    std::map<int, PlayerTokens> tokens_; // by user id
    // What the players did in this run, by name ("0" for a name never changed), as the "$world" of
    // the steps answered set it; it starts empty with every run.
    std::map<std::string, std::string> world_;

    // Delayed messages, sent by their own thread.
    std::mutex timerMu_;
    std::condition_variable timerCv_;
    std::vector<Scheduled> scheduled_;
    uint64_t scheduledCount_ = 0;
    bool timerStop_ = false;
    std::thread timer_;

    std::unique_ptr<ControlPort> control_;
};

} // namespace devserver
