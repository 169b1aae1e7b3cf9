#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/app/ControlLine.h"
#include "platform/base/Log.h"
#include "platform/sfs/SmartFox.h"
#include "tools/devserver/DevGameServer.h"
#include "tools/devserver/PlainJson.h"

using namespace sfs;
using namespace std::chrono_literals;
using devserver::DevGameServer;
using devserver::GameConfig;

namespace {

const std::string kData = std::string(VESK_SOURCE_DIR) + "/Resources/devserver";
const char* kZone = "Vesk";
const char* kZonePassword = "246";

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the server can read it. An existing file is replaced, and binary mode keeps the text byte
// for byte.
void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The shipped sample state and country list, with replies and pushes of the test's own.
class DevGame : public ::testing::Test {
protected:
    // The process id and the test's name go into the folder name, so tests running at the same
    // time do not share files. The number in front of a push file sets its turn on the timer; the
    // second one lacks its cmd and broken.json does not parse, both on purpose.
    DevGame() {
        dir = std::filesystem::temp_directory_path() /
              ("devgame_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "replies");
        std::filesystem::create_directories(dir / "pushes");
        writeFile(dir / "replies" / "known.cmd.json", R"({"answer": 42, "when": "{now}", "list": [1, "a"]})");
        writeFile(dir / "replies" / "broken.json", "{not json");
        writeFile(dir / "pushes" / "01_first.json", R"({"cmd": "top_message", "params": {"message": "one"}})");
        writeFile(dir / "pushes" / "02_bad.json", R"({"params": {}})");
        writeFile(dir / "pushes" / "03_third.json", R"({"cmd": "person_message", "params": {"message": "three"}})");
    }
    // The order matters: clients go first, then the server, and the folder last, when nothing
    // reads from it. The error_code form of remove_all reports a failure without throwing, which a
    // destructor must not do.
    ~DevGame() override {
        clients.clear();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // pushEvery 0 leaves the timer pushes off. A controlPort of -1 opens no control port, while 0
    // opens one on a free port that game->controlPort() tells. The game port is 0 as well, so
    // connect has to ask the server for the real one.
    void startServer(double pushEvery = 0, bool unknownAccountsAreNew = false, int controlPort = -1,
                     std::string chatPlayers = "") {
        GameConfig cfg;
        cfg.chatPlayersFile = chatPlayers;
        cfg.port = 0;
        cfg.zone = kZone;
        cfg.password = kZonePassword;
        cfg.stateFile = kData + "/player_state.json";
        cfg.countryListFile = kData + "/country_list.json";
        cfg.newRolesFile = newRoles;
        cfg.repliesDir = repliesDir.empty() ? (dir / "replies").string() : repliesDir;
        cfg.pushesDir = (dir / "pushes").string();
        cfg.pushEvery = pushEvery;
        cfg.unknownAccountsAreNew = unknownAccountsAreNew;
        cfg.controlPort = controlPort;
        cfg.mutateReplies = mutateReplies;
        cfg.mutateState = mutateState;
        cfg.mutatePushes = mutatePushes;
        // The server may print from a thread of its own while the test reads the lines, so the
        // callback and printed() share this lock.
        cfg.out = [this](const std::string& line) {
            std::lock_guard<std::mutex> lk(mu);
            out.push_back(line);
        };
        game = std::make_unique<DevGameServer>(cfg);
        std::string error;
        ASSERT_TRUE(game->start(&error)) << error;
    }

    struct Client {
        SmartFoxPtr sfs;
        std::vector<EventPtr> events;
    };

    // A static function, because the listener is a plain function with a context pointer; the
    // pointer leads back to the Client whose vector collects the events.
    static void record(void* ctx, EventPtr e) { static_cast<Client*>(ctx)->events.push_back(e); }

    // Clients are held by pointer because the address of one is given to its listeners: the vector
    // may move its elements when a second client is added, but the Client itself stays where it
    // is. The listeners are added before connect, so the CONNECTION event waited for below is
    // recorded too.
    Client& connect() {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        c.sfs = SmartFox::create(false);
        c.sfs->setKeepAliveInterval(0);
        for (const char* type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN, SFSEvent::LOGIN_ERROR,
                                 SFSEvent::EXTENSION_RESPONSE, SFSEvent::PUBLIC_MESSAGE, SFSEvent::PRIVATE_MESSAGE})
            c.sfs->addEventListener(type, &DevGame::record, &c);
        c.sfs->connect("127.0.0.1", game->port());
        EventPtr e = waitFor(c, SFSEvent::CONNECTION);
        EXPECT_TRUE(e && e->getBool("success"));
        return c;
    }

    // The next event of the type after `from` (counting from the start when from is 0).
    EventPtr waitFor(Client& c, const std::string& type, size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            // The events already received are searched before more are fetched, so an event that
            // came during an earlier wait is found at once. After five seconds without a match the
            // result is null.
            for (size_t i = from; i < c.events.size(); ++i)
                if (c.events[i]->getType() == type) return c.events[i];
            if (std::chrono::steady_clock::now() > deadline) return nullptr;
            c.sfs->processEvents();
            std::this_thread::sleep_for(1ms);
        }
    }

    // The extension responses from index `from` until n of them have arrived (or 5 s).
    std::vector<EventPtr> responses(Client& c, size_t n, size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            std::vector<EventPtr> got;
            for (size_t i = from; i < c.events.size(); ++i)
                if (c.events[i]->getType() == SFSEvent::EXTENSION_RESPONSE) got.push_back(c.events[i]);
            // The result can hold fewer than n after the five seconds, and more than n when one
            // round of events brought several. That is why the tests assert the size before they
            // index it.
            if (got.size() >= n || std::chrono::steady_clock::now() > deadline) return got;
            c.sfs->processEvents();
            std::this_thread::sleep_for(1ms);
        }
    }

    // Whether a response named cmd came after `from`: a later request's reply marks the point
    // by which anything sent before it has arrived (one connection keeps the order).
    bool sawCommand(Client& c, const std::string& cmd, size_t from) {
        // No reply file has this name, so the server sends its error reply, which serves as the
        // mark. The request also pumps the events in between into the vector searched below. It
        // covers what was sent before the mark, not a push that is still waiting for its delay.
        EXPECT_TRUE(request(c, "barrier.check"));
        for (size_t i = from; i < c.events.size(); ++i)
            if (c.events[i]->getType() == SFSEvent::EXTENSION_RESPONSE && c.events[i]->getString("cmd") == cmd)
                return true;
        return false;
    }

    // Logs in and returns the commands pushed right after: "join_zone" and one more.
    std::vector<EventPtr> login(Client& c, const std::string& name) {
        const size_t from = c.events.size();
        c.sfs->send(boost::make_shared<LoginRequest>(name, kZonePassword, kZone));
        EXPECT_TRUE(waitFor(c, SFSEvent::LOGIN, from)) << name;
        // The two responses are counted by type alone, and fewer can come back after a timeout, so
        // tests compare the size and the command names themselves.
        return responses(c, 2, from);
    }

    // Returns the first response after the request whatever its command, since a reply may come
    // under another name; tests check it with cmdOf. Null means that nothing came within five
    // seconds.
    EventPtr request(Client& c, const std::string& cmd, SFSObjectPtr params = SFSObject::newInstance()) {
        const size_t from = c.events.size();
        c.sfs->send(boost::make_shared<ExtensionRequest>(cmd, params));
        auto got = responses(c, 1, from);
        return got.empty() ? nullptr : got[0];
    }

    // Returns a copy, so the caller can go through the lines without holding the lock.
    std::vector<std::string> printed() {
        std::lock_guard<std::mutex> lk(mu);
        return out;
    }
    bool printedContains(const std::string& part) {
        for (const auto& l : printed())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // A form the server accepts when the nickname and country are good. Tests of refusals start
    // from it and change one field, so the refusal can come from that field alone.
    SFSObjectPtr createRoleParams(const std::string& nick, int country) {
        auto p = SFSObject::newInstance();
        p->putUtfString("nick_name", nick);
        p->putUtfString("secret", "");
        p->putInt("sex", 1);
        p->putInt("country", country);
        p->putUtfString("image", "male2");
        p->putUtfString("token", "");
        p->putInt("characters", 30);
        return p;
    }

    std::filesystem::path dir;
    // Set the following fields before startServer, which copies them into the config; a later
    // change reaches the next server started, not the running one.
    std::string newRoles = kData + "/new_roles.json";
    std::string repliesDir; // empty: the test's own folder
    // Left as constructed, these change nothing; a test fills one with Mutation::parse to have
    // replies, player state or pushes rewritten.
    devserver::Mutation mutateReplies, mutateState, mutatePushes;
    std::unique_ptr<DevGameServer> game;
    std::vector<std::unique_ptr<Client>> clients;
    std::mutex mu;
    std::vector<std::string> out;
};

// Gives a missing event a text of its own, so a timeout fails the comparison with a readable value
// instead of reading through a null pointer.
std::string cmdOf(const EventPtr& e) { return e ? e->getString("cmd") : "<none>"; }

} // namespace

TEST_F(DevGame, NewGuestGetsJoinZoneThenTheCountryListAndNoPasswordIsPrinted) {
    startServer();
    Client& c = connect();
    // The fields are account, password and the mark isNew. The mark makes the server answer with
    // the country list, from which a role is created, instead of a player state.
    auto got = login(c, "isandroidabcdefghijklmno,1234567,isNew");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[0]), "join_zone");
    EXPECT_EQ(cmdOf(got[1]), "game_user.country_list");
    auto countries = got[1]->getObject("params")->getSFSArray("countries");
    ASSERT_TRUE(countries);
    ASSERT_GT(countries->size(), 0u);
    for (size_t i = 0; i < countries->size(); ++i) {
        auto k = countries->getSFSObject(i);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->getType("id"), SFSDataType::INT);
        EXPECT_EQ(k->getType("status"), SFSDataType::INT);
        EXPECT_EQ(k->getType("is_full"), SFSDataType::BOOL);
    }
    // The line is printed with *** in the password's place, and the loop then goes through the
    // whole output, so the password may not turn up in another line either.
    EXPECT_TRUE(printedContains("isandroidabcdefghijklmno,***,isNew"));
    for (const auto& line : printed()) EXPECT_EQ(line.find("1234567"), std::string::npos) << line;
    // Other players see the account name, not the login name.
    auto users = game->server()->loggedInUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(game->server()->user(users[0])->getName(), "isandroidabcdefghijklmno");
}

// The types are checked with getType as well as the presence of the keys, because an SFS object
// keeps an int and a text apart and a client reading one as the other would miss the value.
TEST_F(DevGame, KnownAccountGetsTheSamplePlayerStateWithEveryKeyAndRecordForm) {
    startServer();
    Client& c = connect();
    auto got = login(c, "player@example.com,secret12,isandroidguest,7654321");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[0]), "join_zone");
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    auto info = got[1]->getObject("params");
    ASSERT_TRUE(info);

    for (const char* key : {"time", "create_time", "id", "rank", "reputation", "country_id", "supply", "food", "copper",
                            "wood", "gold_consum", "gold", "iron", "silver", "recru_times", "leasshipS", "createiveS",
                            "infantryS", "engineerS", "horseS", "infantryDS", "engineerDS", "horseDS", "horseD",
                            "infantryD", "engineerD", "transportS", "unread_mail", "soul", "genius", "honour"})
        EXPECT_EQ(info->getType(key), SFSDataType::INT) << key;
    for (const char* key : {"name", "resume", "image", "secret", "client_params", "country", "city_status", "user_pro",
                            "equipment_product", "heros", "manors"})
        EXPECT_EQ(info->getType(key), SFSDataType::UTF_STRING) << key;
    // The state's time is filled in at login, so it is compared with the present clock and five
    // seconds of play.
    EXPECT_NEAR(info->getInt("time"), static_cast<double>(devserver::wallSeconds()), 5.0);
    EXPECT_LT(info->getInt("create_time"), info->getInt("time"));

    using devserver::split;
    // The record texts nest three separators: "!" between records, "," between the fields of a
    // record and "$" between the parts of one field. "a,b,c,d!e,f,g,h" is thus two records of four
    // fields, which is the form checked here.
    for (const auto& r : split(info->getUtfString("city_status"), '!')) EXPECT_EQ(split(r, ',').size(), 4u) << r;
    for (const auto& r : split(info->getUtfString("user_pro"), '!')) EXPECT_EQ(split(r, ',').size(), 4u) << r;
    for (const auto& r : split(info->getUtfString("equipment_product"), '!')) EXPECT_EQ(split(r, '$').size(), 22u) << r;
    for (const auto& r : split(info->getUtfString("manors"), '!')) {
        auto f = split(r, ',');
        EXPECT_TRUE(f.size() == 9 || f.size() == 10) << r;
        // The seventh field of a manor may be empty; when it is filled it has five parts. The size
        // is tested again because the EXPECT above does not stop the loop on a short record.
        if (f.size() > 6 && !f[6].empty()) {
            EXPECT_EQ(split(f[6], '$').size(), 5u) << r;
        }
    }
    for (const auto& r : split(info->getUtfString("heros"), '!')) {
        auto f = split(r, ',');
        // An ASSERT and not an EXPECT, because the loops below index fields up to 37 and a short
        // record must stop the test first.
        ASSERT_GE(f.size(), 40u) << r;
        EXPECT_LE(f.size(), 42u) << r;
        for (size_t i = 22; i <= 26; ++i) {
            if (!f[i].empty()) {
                EXPECT_EQ(split(f[i], '$').size(), 5u) << r;
            }
        }
        // Fields 34 to 37 may be empty; a filled one has 22 parts, as many as a record of
        // equipment_product above.
        for (size_t i = 34; i <= 37; ++i) {
            if (!f[i].empty()) {
                EXPECT_EQ(split(f[i], '$').size(), 22u) << r;
            }
        }
    }
    // Clock tokens inside records are filled in.
    EXPECT_EQ(info->getUtfString("heros").find("{now"), std::string::npos);
    EXPECT_EQ(split(info->getUtfString("client_params"), ',').size(), 12u);
}

TEST_F(DevGame, RoleCreationRepliesThenSendsTheNewRolesStateWhichLaterLoginsKeep) {
    startServer();
    Client& c = connect();
    auto got = login(c, "isandroidnewplayer,1111111,isNew");
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.country_list");

    size_t from = c.events.size();
    // Sent by hand instead of through request, because two responses follow and request returns
    // just the first. An empty message in the first says that the role was made, and the state
    // comes second.
    c.sfs->send(boost::make_shared<ExtensionRequest>("game_user.create_role", createRoleParams("测试角色", 3)));
    got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[0]), "game_user.create_role");
    EXPECT_EQ(got[0]->getObject("params")->getUtfString("message"), "");
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    auto info = got[1]->getObject("params");
    EXPECT_EQ(info->getUtfString("name"), "测试角色");
    EXPECT_EQ(info->getUtfString("image"), "male2");
    EXPECT_EQ(info->getInt("country_id"), 3);
    EXPECT_EQ(info->getUtfString("country"), "幽");
    // The sample's manors and heroes, moved to the role's country: the first manor in its capital,
    // every hero in one of its manors' cities (or in none).
    std::set<std::string> manorCities;
    for (const auto& m : devserver::split(info->getUtfString("manors"), '!')) {
        auto f = devserver::split(m, ',');
        ASSERT_GE(f.size(), 9u) << m;
        // The set is still empty at the first record, so the capital is asked of that manor alone;
        // the others may lie elsewhere. The set then serves to check the heroes' cities.
        if (manorCities.empty()) {
            EXPECT_EQ(f[1], "20039") << m; // the capital of country 3
        }
        manorCities.insert(f[1]);
    }
    EXPECT_GE(manorCities.size(), 3u);
    for (const auto& r : devserver::split(info->getUtfString("heros"), '!')) {
        auto f = devserver::split(r, ',');
        ASSERT_GT(f.size(), 6u);
        // Field 6 names the hero's city, and "0" stands for none. Any other value must be a city
        // with a manor, or a hero would be left behind in the sample player's country.
        EXPECT_TRUE(f[6] == "0" || manorCities.count(f[6])) << r;
    }
    EXPECT_EQ(info->getUtfString("heros").find("{now"), std::string::npos);
    // Other players see the new role in the rooms of its country and army group.
    auto* server = game->server();
    const int me = server->loggedInUsers().back();
    EXPECT_EQ(server->user(me)->getVariable("nick_name")->getStringValue(), "测试角色");
    EXPECT_EQ(server->user(me)->getVariable("country_id")->getIntValue(), 3);
    for (const char* room : {"Country3", "Army301"}) {
        const auto in = server->usersInRoom(server->roomIdByName(room));
        EXPECT_NE(std::find(in.begin(), in.end(), me), in.end()) << room;
    }

    // A reconnect logs in with the guest fields only and goes straight to the new role.
    c.sfs->disconnect();
    Client& again = connect();
    // This name has two fields and no isNew, yet the role made above is found under the account,
    // so the state comes at once and no country list.
    got = login(again, "isandroidnewplayer,1111111");
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getUtfString("name"), "测试角色");
    // The account has its role now.
    auto refused = request(again, "game_user.create_role", createRoleParams("另一个", 3));
    // A refusal comes under the same command as a success; a message that is not empty is what
    // tells them apart.
    ASSERT_EQ(cmdOf(refused), "game_user.create_role");
    EXPECT_NE(refused->getObject("params")->getUtfString("message"), "");

    // Binding that guest to a web account carries the role over.
    Client& bound = connect();
    // Four fields: the web account and its password, then the guest and its password. The web
    // account is new here, and the role is found through the guest named third.
    got = login(bound, "bound@example.com,secret12,isandroidnewplayer,1111111");
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getUtfString("name"), "测试角色");
}

TEST_F(DevGame, WithoutNewRolesARoleStartsWithOneManorInItsCapital) {
    // Cleared before the start, as the config takes the file name there. With no file of new roles
    // the state is reduced to a single manor.
    newRoles.clear();
    startServer();
    Client& c = connect();
    // at(1) throws when fewer than two responses came, which fails this test instead of reading
    // past the end.
    ASSERT_EQ(cmdOf(login(c, "isandroidplain,4444444,isNew").at(1)), "game_user.country_list");
    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("game_user.create_role", createRoleParams("一庄", 3)));
    auto got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    auto info = got[1]->getObject("params");
    auto manors = devserver::split(info->getUtfString("manors"), '!');
    ASSERT_EQ(manors.size(), 1u);
    EXPECT_EQ(devserver::split(manors[0], ',').at(1), "20039");
    for (const auto& r : devserver::split(info->getUtfString("heros"), '!')) {
        auto f = devserver::split(r, ',');
        ASSERT_GT(f.size(), 6u);
        // With one manor the hero has two choices left: no city, or the capital that manor stands
        // in.
        EXPECT_TRUE(f[6] == "0" || f[6] == "20039") << r;
    }
}

TEST_F(DevGame, RoleCreationRefusesBadChoicesWithAMessageAndLetsThePlayerTryAgain) {
    startServer();
    Client& c = connect();
    ASSERT_EQ(cmdOf(login(c, "isandroidretry,2222222,isNew").at(1)), "game_user.country_list");

    // change is applied to a fresh valid form for each case, so one case cannot carry its bad
    // value into the next. The country numbers 5, 7 and 99 rest on the shipped country list, where
    // they are full, closed and not listed.
    struct Case {
        const char* what;
        std::function<void(SFSObject&)> change;
    };
    const std::vector<Case> cases = {
        {"empty nickname", [](SFSObject& p) { p.putUtfString("nick_name", ""); }},
        {"nickname not a text", [](SFSObject& p) { p.putInt("nick_name", 5); }},
        {"record separator in the name", [](SFSObject& p) { p.putUtfString("nick_name", "a,b"); }},
        {"name too long", [](SFSObject& p) { p.putUtfString("nick_name", std::string(21, 'x')); }},
        {"name of the sample role", [](SFSObject& p) { p.putUtfString("nick_name", "益州牧"); }},
        {"full country", [](SFSObject& p) { p.putInt("country", 5); }},
        {"closed country", [](SFSObject& p) { p.putInt("country", 7); }},
        {"unknown country", [](SFSObject& p) { p.putInt("country", 99); }},
        {"character code", [](SFSObject& p) { p.putInt("characters", 35); }},
        {"sex", [](SFSObject& p) { p.putInt("sex", 3); }},
    };
    for (const auto& k : cases) {
        auto p = createRoleParams("好名字", 1);
        k.change(*p);
        const size_t from = c.events.size();
        auto r = request(c, "game_user.create_role", p);
        ASSERT_EQ(cmdOf(r), "game_user.create_role") << k.what;
        EXPECT_NE(r->getObject("params")->getUtfString("message"), "") << k.what;
        // The refusal must not be followed by a player state. sawCommand waits for a later reply
        // first, so a state sent right after the refusal would be in the vector by then.
        EXPECT_FALSE(sawCommand(c, "game_user.info", from)) << k.what;
    }
    // No country chosen (the template page): the server picks the first open one.
    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("game_user.create_role", createRoleParams("好名字", -1)));
    auto got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->getObject("params")->getUtfString("message"), "");
    // The accepted request comes after ten refusals on the same connection and account, which
    // shows that a refusal leaves the account free to try again.
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getInt("country_id"), 1);
}

TEST_F(DevGame, CommandsAreAnsweredFromCannedFilesAndUnknownOnesGetAnErrorReply) {
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // Made after the login, so that the lines found in it come from the requests below.
    eng::LogCapture log;

    auto r = request(c, "known.cmd");
    ASSERT_EQ(cmdOf(r), "known.cmd");
    auto p = r->getObject("params");
    EXPECT_EQ(p->getType("answer"), SFSDataType::INT);
    EXPECT_EQ(p->getInt("answer"), 42);
    // The file has "when" as the text "{now}". A token that makes up the whole value becomes a
    // number, so the client reads it with getInt.
    EXPECT_NEAR(p->getInt("when"), static_cast<double>(devserver::wallSeconds()), 5.0);
    ASSERT_TRUE(p->getSFSArray("list"));
    EXPECT_EQ(p->getSFSArray("list")->getUtfString(1), "a");
    EXPECT_TRUE(printedContains("cmd=known.cmd"));

    // Three ways to have no answer: a name without a file, a name with a path in it, though that
    // path would lead to an existing file, and a file that does not parse. Each is answered under
    // the name asked for, so a client waiting for that command gets a reply with a message.
    for (const char* cmd : {"no.such.command", "../replies/known.cmd", "broken"}) {
        r = request(c, cmd);
        ASSERT_EQ(cmdOf(r), cmd);
        EXPECT_NE(r->getObject("params")->getUtfString("message"), "") << cmd;
    }
    EXPECT_TRUE(log.contains("refused command name"));
    EXPECT_TRUE(log.contains("broken.json"));
    // Still serving.
    EXPECT_EQ(request(c, "known.cmd")->getObject("params")->getInt("answer"), 42);
}

TEST_F(DevGame, MalformedPacketsAndLoginNamesAreRefusedAndTheServerKeepsServing) {
    startServer();
    eng::LogCapture log;
    {
        // A bare socket, because the client library would not send a packet like this. The read
        // returns with an error once the server has closed the connection, which also makes the
        // log line below safe to look for.
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket raw(io);
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(game->port())});
        // A header claiming a binary packet followed by a body that is no object.
        const std::string garbage("\x80\x00\x05\xff\xff\xff\xff\xff", 8);
        boost::asio::write(raw, boost::asio::buffer(garbage));
        char buf[16];
        boost::system::error_code ec;
        raw.read_some(boost::asio::buffer(buf), ec); // the server closes the connection
        EXPECT_TRUE(ec);
    }
    // Either line is accepted, since the bytes can fail as a frame or as a message.
    EXPECT_TRUE(log.contains("bad message") || log.contains("framing error"));

    Client& c = connect();
    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<LoginRequest>("onlyonefield", kZonePassword, kZone));
    // The name has no comma and therefore no password field. The refusal arrives as LOGIN_ERROR
    // and leaves the connection open: the same client logs in properly just below.
    EXPECT_TRUE(waitFor(c, SFSEvent::LOGIN_ERROR, from));
    EXPECT_TRUE(printedContains("refused login"));
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[1]), "game_user.info");
}

TEST_F(DevGame, AllAccountsWithoutARoleCanCountAsNew) {
    // The second argument treats an account without a role of its own as new. The same login name
    // gets the sample player's state in the other tests; here it gets the country list.
    startServer(0, true);
    Client& c = connect();
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[1]), "game_user.country_list");
}

TEST_F(DevGame, TimerSendsThePushFilesInNameOrderAndSkipsAMalformedOne) {
    startServer(10);
    Client& c = connect();
    login(c, "player@example.com,secret12");
    eng::LogCapture log;
    const auto t0 = std::chrono::steady_clock::now();
    // poll is given the time, so the test steps through thirty seconds without waiting for them.
    // The call at t0 starts the interval of 10 s, the one at 5 s is too early, and the one at 10 s
    // sends the first file.
    game->poll(t0);
    game->poll(t0 + 5s);
    size_t from = c.events.size();
    EXPECT_FALSE(sawCommand(c, "top_message", from));

    // The mark request of sawCommand has added its own response to the vector, so the starting
    // index is taken anew.
    from = c.events.size();
    game->poll(t0 + 10s);
    auto got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "top_message");
    EXPECT_EQ(got[0]->getObject("params")->getUtfString("message"), "one");

    from = c.events.size();
    // The turn at 20 s belongs to the malformed file: it is logged and sends nothing, and the
    // third file waits for its own turn at 30 s. The one response counted after both calls is
    // therefore the third file's.
    game->poll(t0 + 20s);
    EXPECT_TRUE(log.contains("02_bad.json"));
    game->poll(t0 + 30s);
    got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "person_message");
}

TEST_F(DevGame, ReplySequenceAnswersEachRequestWithTheNextStepAndRepeatsTheLast) {
    // A step may be the bare params or a "$reply" form around them; the second step is written the
    // longer way and gives the same kind of answer. Four requests run over the three steps, so the
    // last request shows the repeat.
    writeFile(dir / "replies" / "manor.info.json",
              R"({"$sequence": [{"state": "before"}, {"$reply": {"state": "building"}}, {"state": "after"}]})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    for (const char* want : {"before", "building", "after", "after"}) {
        auto r = request(c, "manor.info");
        ASSERT_EQ(cmdOf(r), "manor.info");
        EXPECT_EQ(r->getObject("params")->getUtfString("state"), want);
    }
}

TEST_F(DevGame, ARequestParameterChoosesTheCaseEachWithItsOwnSequence) {
    writeFile(dir / "replies" / "mail_list.json",
              R"({"$by": "mail_type",
                  "$cases": {"1": {"$as": "mail_list1", "$reply": {"n": 1}},
                             "2": {"$sequence": [{"$as": "mail_list2", "$reply": {"n": 2}},
                                                 {"$as": "mail_list2", "$reply": {"n": 22}}]}},
                  "$default": {"n": 0}})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // Takes the wrapped value instead of a plain one, so that the same parameter can be sent once
    // as a text and once as a number.
    auto ask = [&](SFSDataWrapper value) {
        auto p = SFSObject::newInstance();
        p->putData("mail_type", value);
        return request(c, "mail_list", p);
    };
    const struct {
        SFSDataWrapper value;
        const char* cmd;
        int n;
    } cases[] = {
        {SFSDataWrapper(SFSDataType::UTF_STRING, std::string("2")), "mail_list2", 2},
        {SFSDataWrapper(SFSDataType::INT, int32_t(1)), "mail_list1", 1},
        {SFSDataWrapper(SFSDataType::UTF_STRING, std::string("2")), "mail_list2", 22},
        {SFSDataWrapper(SFSDataType::INT, int32_t(2)), "mail_list2", 22}, // a number names the same case
        {SFSDataWrapper(SFSDataType::UTF_STRING, std::string("9")), "mail_list", 0},
    };
    // The order of the rows matters, as each case counts its own steps. Case 2 gives 2 at its
    // first request; the request for case 1 in between does not move it, so its second gives 22,
    // and the number 2 then repeats 22. The value 9 has no case and takes the default, which has
    // no "$as" and so keeps the command's name.
    for (const auto& k : cases) {
        auto r = ask(k.value);
        ASSERT_EQ(cmdOf(r), k.cmd);
        EXPECT_EQ(r->getObject("params")->getInt("n"), k.n) << k.cmd;
    }
    auto r = request(c, "mail_list"); // no such parameter: the default
    EXPECT_EQ(r->getObject("params")->getInt("n"), 0);
}

TEST_F(DevGame, ACaseChoosesAgainByAnotherParameter) {
    writeFile(dir / "replies" / "user_trade.list.json",
              R"({"$by": "buddy_id",
                  "$cases": {"7": {"$by": "page_no", "$cases": {"1": {"n": 71}, "2": {"n": 72}}}},
                  "$default": {"$by": "page_no", "$cases": {"1": {"n": 1}}, "$default": {"n": 0}}})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    const struct {
        int buddy, page, n;
    } cases[] = {{7, 1, 71}, {7, 2, 72}, {0, 1, 1}, {0, 5, 0}};
    for (const auto& k : cases) {
        auto p = SFSObject::newInstance();
        // A buddy of 0 means that the parameter is not sent. The outer choice then falls to
        // "$default", which chooses by page: page 1 gives 1, and page 5 has no case there and
        // gives 0.
        if (k.buddy) p->putInt("buddy_id", k.buddy);
        p->putInt("page_no", k.page);
        auto r = request(c, "user_trade.list", p);
        ASSERT_EQ(cmdOf(r), "user_trade.list");
        EXPECT_EQ(r->getObject("params")->getInt("n"), k.n) << k.buddy << "/" << k.page;
    }
    // Friend 7 without a page of its own: no case and no default, an error reply.
    auto p = SFSObject::newInstance();
    p->putInt("buddy_id", 7);
    p->putInt("page_no", 3);
    // The choice stays inside the case it has entered: the outer default has an answer for other
    // pages, but it is not used once buddy_id has matched.
    EXPECT_TRUE(request(c, "user_trade.list", p)->getObject("params")->containsKey("message"));
}

// What an answer confirms stays for the rest of the run and picks the later answers; a new run
// starts from nothing again.
TEST_F(DevGame, TheRunsWorldRemembersWhatTheAnswersChangedAndANewRunForgets) {
    // "$world" lists what the answer changes. A number is added to the value of that name, and a
    // value nobody has set counts as 0, so two challenges make arena_won and arena_used 2.
    writeFile(dir / "replies" / "compete.challenge.json",
              R"({"$reply": {"res": 0}, "$world": {"arena_won": 1, "arena_used": 1}})");
    // A text names a parameter of the request, with a sign to add or subtract and an optional
    // factor. With times 2, "-times" takes 2 off arena_used and "-times*2" takes 4 off gold.
    writeFile(dir / "replies" / "compete.buy.json",
              R"({"$reply": {"res": 0}, "$world": {"arena_used": "-times", "gold": "-times*2"}})");
    // The outer choice covers no win and one win. From the second win on the default looks at
    // arena_used: after two fights it is 2, which has no case and gives 4 left; buying two brings
    // it back to 0 and gives 5.
    writeFile(dir / "replies" / "compete.status.json",
              R"({"$by_world": "arena_won",
                  "$cases": {"0": {"wins": 12}, "1": {"wins": 13}},
                  "$default": {"$by_world": "arena_used", "$cases": {"0": {"wins": 14, "left": 5}},
                               "$default": {"wins": 14, "left": 4}}})");
    // Without a sign the parameter's value replaces the old one, so leader becomes 7 and not a
    // sum.
    writeFile(dir / "replies" / "army_group.change.json", R"({"$reply": {}, "$world": {"leader": "member_id"}})");
    writeFile(dir / "replies" / "army_group.memberlist.json",
              R"({"$by_world": "leader", "$cases": {"7": {"leader": "七"}}, "$default": {"leader": "老将"}})");
    // World values can also be written into an answer. A token standing alone gives a number, with
    // an offset if asked: one win makes "{world_arena_won+12}" 13. Inside a longer text it gives
    // digits. An unset value reads 0 here too, so gold starts at 1000 and stands at 996 after two
    // attempts at 2 gold.
    writeFile(dir / "replies" / "army_group.info.json",
              R"({"leader": "{world_leader}", "wins": "{world_arena_won+12}", "line": "胜 {world_arena_won} 场",
                  "gold": "{world_gold+1000}"})");
    const struct {
        const char* cmd;   // the action, or empty for none
        int member;        // its member_id (times for a purchase), 0 for none
        const char* later; // the later request
        const char* key;
        const char* want;  // its answer (integers as digits)
    } steps[] = {
        {"", 0, "compete.status", "wins", "12"},
        {"", 0, "army_group.info", "leader", "0"},
        {"", 0, "army_group.info", "gold", "1000"},
        {"compete.challenge", 0, "compete.status", "wins", "13"},
        {"", 0, "army_group.info", "wins", "13"},
        {"", 0, "army_group.info", "line", "胜 1 场"},
        {"compete.challenge", 0, "compete.status", "wins", "14"},
        {"", 0, "compete.status", "left", "4"},           // two fights used two attempts
        {"compete.buy", 2, "compete.status", "left", "5"}, // and bought ones give them back
        {"compete.buy", 0, "compete.status", "left", "5"}, // no number bought: nothing changes
        {"", 0, "army_group.info", "gold", "996"},          // two attempts at 2 gold
        {"", 0, "army_group.memberlist", "leader", "老将"},
        {"army_group.change", 0, "army_group.memberlist", "leader", "老将"}, // no member named
        {"army_group.change", 7, "army_group.memberlist", "leader", "七"},
        {"", 0, "army_group.info", "leader", "7"},
        {"army_group.change", 8, "army_group.memberlist", "leader", "老将"}, // a member without a case
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The old server goes before the new one is made from the same files, so a value seen in
        // the second run could only have been carried over by the run itself.
        game.reset();
        {
            // Lines of the first run are dropped, because the check at the end of the loop looks
            // for a "world:" line of the present run.
            std::lock_guard<std::mutex> lk(mu);
            out.clear();
        }
        startServer();
        Client& c = connect();
        login(c, "player@example.com,secret12");
        for (const auto& k : steps) {
            if (*k.cmd) {
                auto p = SFSObject::newInstance();
                // The purchase reads its number from times, the other actions from member_id. A
                // member of 0 leaves the parameter out, which is how the rows without a number
                // test that nothing changes.
                if (k.member) p->putInt(k.cmd == std::string("compete.buy") ? "times" : "member_id", k.member);
                EXPECT_EQ(cmdOf(request(c, k.cmd, p)), k.cmd);
            }
            auto r = request(c, k.later);
            ASSERT_EQ(cmdOf(r), k.later) << k.cmd;
            auto params = r->getObject("params");
            // Turns integers into digits, so that one column of the table can hold both kinds of
            // answer.
            const std::string got = params->getType(k.key) == SFSDataType::UTF_STRING ? params->getUtfString(k.key)
                                                                                         : std::to_string(params->getInt(k.key));
            EXPECT_EQ(got, k.want) << k.cmd << " then " << k.later << "." << k.key;
            if (run == 1) break; // the first answer of a new run is the generated world's again
        }
        // The first run took actions and must have printed the change; the second stops after a
        // plain question and must have printed none.
        EXPECT_TRUE(printedContains("world: arena_won = ") == (run == 0));
    }
}

// Gold the run spent anywhere stays spent: a payment credits the product's gold and gift (300 and
// 30 on the sample's 1000) on what is left.
TEST_F(DevGame, APaymentCreditsOnTheGoldEveryPurchaseOfTheRunLeft) {
    // This test uses the shipped replies, but its own folder of pushes with the payment push
    // copied in. The control port, asked for with 0 below, is what sets that push off.
    repliesDir = kData + "/replies";
    std::filesystem::copy_file(kData + "/pushes/pay_success.json", dir / "pushes" / "pay_success.json");
    startServer(0, false, 0);
    Client& c = connect();
    login(c, "player@example.com,secret12");
    auto ints = [](std::initializer_list<std::pair<const char*, int>> kv) {
        auto p = SFSObject::newInstance();
        for (const auto& [k, v] : kv) p->putInt(k, v);
        return p;
    };
    // The figures run on from row to row, less what each action cost: 1330, then 1330 - 4 = 1326,
    // 1326 - 6 = 1320, 1320 - 20 = 1300, and so on to 510. The payments do not pile up: each push
    // credits its 330 on the 1000 less the gold spent so far. The last purchase is paid in silver
    // and leaves the figure at 510.
    const struct {
        const char* action; // empty: none
        SFSObjectPtr params;
        int gold;           // what the next payment leaves
    } cases[] = {
        {"", nullptr, 1330},
        {"compete.buy", ints({{"times", 1}}), 1326},              // the second attempt bought: 4
        {"compete.buy", ints({{"times", 1}}), 1320},              // the third: 6
        {"fightworld.buy", ints({{"times", 2}}), 1300},           // 10 each
        {"northfight.buy", ints({{"times", 3}}), 1270},           // 10 each, as lobby and room say
        {"user_swordman.revive", ints({{"id", 2012}}), 1250},     // 20
        {"user_trade.buy", ints({{"ut_id", 1100}}), 820},         // its fee, 430
        {"user_trade.quote", ints({{"ut_id", 101}, {"quote", 300}}), 520},
        {"mall.buy", ints({{"id", 500}, {"quantity", 2}}), 510},  // 5 gold a piece
        {"mall.buy", ints({{"id", 501}, {"quantity", 2}}), 510},  // silver
    };
    for (const auto& k : cases) {
        if (*k.action) ASSERT_EQ(cmdOf(request(c, k.action, k.params)), k.action);
        // Taken after the action's reply, so the single response counted below is the payment's
        // push.
        const size_t from = c.events.size();
        std::string reply, error;
        ASSERT_TRUE(eng::askControlPort(game->controlPort(), "push pay_success", &reply, &error)) << error;
        auto got = responses(c, 1, from);
        ASSERT_EQ(got.size(), 1u) << k.action;
        ASSERT_EQ(cmdOf(got[0]), "system.info");
        EXPECT_EQ(got[0]->getObject("params")->getInt("gold_coin"), k.gold) << "after " << k.action;
    }
}

// Heroes sent from a city are each on their way to the city chosen; a list of heroes of no city
// sends no such word.
TEST_F(DevGame, HeroesSentMarchingAreEachOnTheirWayToTheCityChosen) {
    repliesDir = kData + "/replies";
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // The city belongs to the request, while the heroes come as one text with commas. The pushes
    // are expected in the order of that text, 2010 before 2005.
    const struct {
        const char* sent;
        int city;
        std::vector<int> marching;
    } cases[] = {
        {"2010,2005", 5012, {2010, 2005}},
        {"2001", 3012, {2001}},
        {"2001,2005", 3012, {}}, // from two cities at once: no case
    };
    for (const auto& k : cases) {
        auto p = SFSObject::newInstance();
        p->putUtfString("sw_ids", k.sent);
        p->putInt("city_id", k.city);
        const size_t from = c.events.size();
        ASSERT_EQ(cmdOf(request(c, "user_swordman.to_battle", p)), "user_swordman.to_battle");
        // The reply comes first and one push for each hero after it, hence the 1 added to the
        // count and to the index below. The third case expects the reply alone.
        auto got = responses(c, 1 + k.marching.size(), from);
        ASSERT_EQ(got.size(), 1 + k.marching.size()) << k.sent;
        for (size_t i = 0; i < k.marching.size(); ++i) {
            auto push = got[1 + i];
            ASSERT_EQ(cmdOf(push), "system.info");
            auto params = push->getObject("params");
            EXPECT_EQ(params->getUtfString("item"), "to_battle");
            EXPECT_EQ(params->getInt("hero_id"), k.marching[i]) << k.sent;
            EXPECT_EQ(params->getInt("target"), k.city) << k.sent;
        }
        if (k.marching.empty()) {
            std::this_thread::sleep_for(500ms); // longer than a march word takes to come
            // The mark request alone would not be enough, since it does not wait for a delayed
            // push; the pause before it covers that delay.
            EXPECT_FALSE(sawCommand(c, "system.info", from)) << k.sent;
        }
    }
}

// A list parameter read item by item: each item's text (by the item whole or its leading "!" fields)
// joined, or its numbers added up; an item without an entry changes nothing.
TEST_F(DevGame, AListParameterSetsTheWorldItemByItem) {
    // "$split" names the parameter, whose items are parted by commas. An entry may match an item
    // by its leading fields: "1!1!10" finds "1!1", and "2!3!10" finds "2". With "$join" the texts
    // found are strung together; the second value has numbers and no "$join", so they are added
    // up: 500 + 800 = 1300.
    writeFile(dir / "replies" / "northfight.organize.json",
              R"({"$reply": {}, "$world": {
                   "team": {"$split": "rlt_str", "$join": "|", "$each": {"1!1": "甲,刀", "1!2": "甲,枪", "2": "乙"}},
                   "power": {"$split": "rlt_str", "$each": {"1": 500, "2": 800}}}})");
    writeFile(dir / "replies" / "northfight.get_team_detials.json",
              R"({"hero": "{world_team}", "power": "{world_power}"})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    const struct {
        const char* list; // rlt_str, or null for none sent
        const char* hero;
        int power;
    } cases[] = {
        {"1!1!10,2!3!10", "甲,刀|乙", 1300},
        {"1!2!9", "甲,枪", 500},
        {"2!4!1,1!1!3", "乙|甲,刀", 1300},
        {"1!1!10,3!1!10", "乙|甲,刀", 1300}, // hero 3 has no entry: the team stays
        {nullptr, "乙|甲,刀", 1300},
        {"", "", 0},
    };
    // The cases share one run, so each starts from the team the last one left. An item without an
    // entry drops the change as a whole, not just that item: "1!1!10,3!1!10" keeps the former team
    // and its 1300. A parameter that is not sent also changes nothing, while an empty one is a
    // list of no heroes and sets an empty text and 0.
    for (const auto& k : cases) {
        auto p = SFSObject::newInstance();
        if (k.list) p->putUtfString("rlt_str", k.list);
        ASSERT_EQ(cmdOf(request(c, "northfight.organize", p)), "northfight.organize");
        auto r = request(c, "northfight.get_team_detials");
        ASSERT_EQ(cmdOf(r), "northfight.get_team_detials");
        EXPECT_EQ(r->getObject("params")->getUtfString("hero"), k.hero) << (k.list ? k.list : "(none)");
        EXPECT_EQ(r->getObject("params")->getInt("power"), k.power) << (k.list ? k.list : "(none)");
    }
}

// The numbers a request gave, each after its label in the order the labels are listed; a missing
// parameter, 0 or a text leaves its label out.
TEST_F(DevGame, TheNumbersOfARequestMakeALabelledText) {
    // "$params" gives each parameter its label. Food 100 and gold 5 become "粮食100、元宝5": the label,
    // the number, and the joining text between two entries but not after the last.
    writeFile(dir / "replies" / "country.donate.json",
              R"({"$reply": {}, "$world": {"given": {"$params": {"food": "粮食", "coin": "铜币", "gold": "元宝"},
                                                    "$join": "、"}}})");
    writeFile(dir / "replies" / "user_log.donate_rec.json", R"({"log": "捐献{world_given}"})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // The table keeps -1 and 0 apart, as a parameter left out and one sent as 0 are different
    // requests; both leave the label out. When no label remains the value becomes an empty text,
    // so the log reads "捐献" and not the donation of the case before.
    const struct {
        int food, coin, gold; // -1: not sent
        const char* log;
    } cases[] = {
        {100, 0, 5, "捐献粮食100、元宝5"},
        {-1, 1000, -1, "捐献铜币1000"},
        {7, 8, 9, "捐献粮食7、铜币8、元宝9"},
        {0, 0, 0, "捐献"},
        {-1, -1, -1, "捐献"},
    };
    for (const auto& k : cases) {
        auto p = SFSObject::newInstance();
        if (k.food >= 0) p->putInt("food", k.food);
        if (k.coin >= 0) p->putInt("coin", k.coin);
        if (k.gold >= 0) p->putInt("gold", k.gold);
        ASSERT_EQ(cmdOf(request(c, "country.donate", p)), "country.donate");
        EXPECT_EQ(request(c, "user_log.donate_rec")->getObject("params")->getUtfString("log"), k.log);
    }
    auto p = SFSObject::newInstance();
    // The food is sent as a text here. Its digits do not count as a number, so the gold is the one
    // entry left.
    p->putUtfString("food", "100");
    p->putInt("gold", 3);
    ASSERT_EQ(cmdOf(request(c, "country.donate", p)), "country.donate");
    EXPECT_EQ(request(c, "user_log.donate_rec")->getObject("params")->getUtfString("log"), "捐献元宝3");
}

// The shipped sample world: each action a reply confirms changes what a later reply of the run says.
TEST_F(DevGame, TheSampleWorldRemembersWhatThePlayerDid) {
    repliesDir = kData + "/replies";
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    auto ints = [](std::initializer_list<std::pair<const char*, int>> kv) {
        auto p = SFSObject::newInstance();
        for (const auto& [k, v] : kv) p->putInt(k, v);
        return p;
    };
    auto texts = [](std::initializer_list<std::pair<const char*, const char*>> kv) {
        auto p = SFSObject::newInstance();
        for (const auto& [k, v] : kv) p->putUtfString(k, v);
        return p;
    };
    // A value of a reply as text: a number's digits, a list's length, a member's job or supply.
    auto look = [&](const std::string& cmd, SFSObjectPtr params, const std::string& key) -> std::string {
        auto r = request(c, cmd, params);
        if (!r) return "<no reply>";
        auto o = r->getObject("params");
        // A key like "job of 9105" has the field before " of " and the member's id after it; the 4
        // skips those four characters. "price of 101" holds the same word, so the test for the
        // members' array keeps it out of this branch and leaves it to the one further down.
        if (const size_t of = key.find(" of "); of != std::string::npos && o->containsKey("army_group_members_array")) {
            auto members = o->getSFSArray("army_group_members_array");
            for (size_t i = 0; members && i < members->size(); ++i)
                if (std::to_string(members->getSFSObject(i)->getInt("id")) == key.substr(of + 4))
                    return std::to_string(members->getSFSObject(i)->getInt(key.substr(0, of)));
            return "<no member>";
        }
        if (key == "the player's heroes") {
            // The player's team is the first member's hero text, followed by the power of the
            // whole team. At the start that is 660 + 344 for the two heroes and 4100 for the
            // allies, 5104.
            auto members = o->getSFSArray("mem_list");
            if (!members || members->size() == 0) return "<no member>";
            return members->getSFSObject(0)->getUtfString("hero") + " " + std::to_string(o->getInt("power"));
        }
        if (key == "the last hero") {   // id, template and name of the state's last hero record
            const std::string heroes = o->getUtfString("heros");
            const std::string last = heroes.substr(heroes.rfind('!') + 1);
            size_t end = 0;
            // Steps to the third comma of the record, so that "2012,11,任坚,..." is cut after the
            // name. The first search starts at 0 and the later ones just behind the comma found. A
            // record with fewer commas leaves end at npos, and substr then returns it whole.
            for (int i = 0; i < 3 && end != std::string::npos; ++i) end = last.find(',', end + (i ? 1 : 0));
            return last.substr(0, end) + " of " + std::to_string(std::count(heroes.begin(), heroes.end(), '!') + 1);
        }
        if (key == "the newest log") {
            auto rows = o->getSFSArray("array");
            return rows && rows->size() ? rows->getSFSObject(0)->getUtfString("log") : "<no row>";
        }
        // "price of " is nine characters long, and what follows is the listing's id. The seller's
        // name is returned with the price, since a quote changes both.
        if (key.rfind("price of ", 0) == 0) {
            auto rows = o->getSFSArray("tarde_array");
            for (size_t i = 0; rows && i < rows->size(); ++i)
                if (std::to_string(rows->getSFSObject(i)->getInt("id")) == key.substr(9))
                    return std::to_string(rows->getSFSObject(i)->getInt("price")) + " " +
                           rows->getSFSObject(i)->getUtfString("nickname");
            return "<no listing>";
        }
        if (o->getType(key) == SFSDataType::SFS_ARRAY) return std::to_string(o->getSFSArray(key)->size());
        if (o->getType(key) == SFSDataType::UTF_STRING) return o->getUtfString(key);
        return o->containsKey(key) ? std::to_string(o->getInt(key)) : "<no " + key + ">";
    };
    // Each row reads a value, does the action and reads the value again. The rows share one run,
    // so their order counts: buying two northfight attempts takes times from 3 to 5, and the
    // challenge in the next row leaves the 4 that the row after it finds. A row with an empty
    // action checks, without acting, a value that earlier rows have settled; its two columns are
    // the same.
    const struct {
        const char* action;
        SFSObjectPtr params;
        const char* later;
        SFSObjectPtr laterParams;
        const char* key;
        const char* before;
        const char* after;
    } cases[] = {
        {"compete.challenge", ints({{"opp_id", 4876}}), "compete.status", nullptr, "times", "5", "4"},
        {"compete.challenge", ints({{"opp_id", 4877}}), "compete.status", nullptr, "win_times", "13", "14"},
        {"compete.challenge", ints({{"opp_id", 4878}}), "compete.status", nullptr, "log_person_rows", "", ""},
        // The one beaten last (4878 at 34) gives way: the player takes 孙策's 32.
        {"compete.challenge", ints({{"opp_id", 4876}}), "compete.status", nullptr, "ranking", "34", "32"},
        {"compete.buy", ints({{"times", 1}}), "compete.status", nullptr, "buy_times", "1", "2"},
        {"fightworld.challenge", ints({{"gate", 1}}), "fightworld.status", nullptr, "times", "3", "2"},
        {"fightworld.buy", ints({{"times", 2}}), "fightworld.status", nullptr, "can_buy_times", "5", "3"},
        {"northfight.buy", ints({{"times", 2}}), "northfight.get_team_list", ints({{"page", 1}}), "times", "3", "5"},
        {"northfight.challenge", nullptr, "northfight.get_team_detials", nullptr, "mem_list", "1", "3"},
        {"", nullptr, "northfight.get_team_detials", nullptr, "times", "4", "4"}, // bought 2, fought 1
        // The heroes and troop types ticked, their powers as the selection shows them the team's power
        // beside the two allies' 4100 (唐豹鸿 as 轻骑兵 660, 禹斗 as 刀盾兵 344, 冯礼定 as 重骑兵: 1600
        // soldiers by attack 26 by 1 + 46/200 + 72/400 + 62/400 = 651).
        {"northfight.organize", texts({{"rlt_str", "2002!1!10,2005!6!3"}}), "northfight.get_team_detials", nullptr,
         "the player's heroes", "唐豹鸿,3,轻骑兵,4,660|禹斗,1,刀盾兵,2,344 5104", "禹斗,1,刀盾兵,2,344|冯礼定,4,重骑兵,4,651 5095"},
        {"northfight.organize", texts({{"rlt_str", "2002!1!10,9999!1!10"}}), "northfight.get_team_detials", nullptr,
         "the player's heroes", "禹斗,1,刀盾兵,2,344|冯礼定,4,重骑兵,4,651 5095",
         "禹斗,1,刀盾兵,2,344|冯礼定,4,重骑兵,4,651 5095"}, // no such hero: the team stands
        {"bossfight.challenge", nullptr, "bossfight.get_team_detials", nullptr, "mem_list", "1", "3"},
        {"bossfight.organize", texts({{"rlt_str", "2001!4!10"}}), "bossfight.get_team_detials", nullptr,
         "the player's heroes", "唐豹鸿,3,轻骑兵,4,660|禹斗,1,刀盾兵,2,344 5104", "唐豹鸿,3,轻骑兵,4,660 4760"},
        {"country.donate", ints({{"food", 100}}), "user_log.donate_rec", nullptr, "array", "3", "4"},
        {"country.donate", ints({{"food", 0}, {"iron", 0}, {"coin", 1000}, {"gold", 5}}), "user_log.donate_rec", nullptr,
         "the newest log", "捐献粮食100，国力提升15点", "捐献铜币1000、金币5，国力提升15点"},
        {"", nullptr, "country.donate_info", nullptr, "value", "1230", "1230"}, // 15 a donation
        {"country.dispatch_food", nullptr, "country.dispatch_food_list", nullptr, "array", "3", "4"},
        {"", nullptr, "user_log.general_rec", ints({{"type", 70}}), "array", "3", "3"}, // the country's food log too
        {"army_group.dispatch_food", nullptr, "user_log.general_rec", ints({{"type", 620}}), "array", "2", "3"},
        {"army_group.change", ints({{"target_id", 9105}}), "army_group.memberlist", nullptr, "job of 9105", "2", "0"},
        {"", nullptr, "army_group.memberlist", nullptr, "job of 10001", "2", "2"}, // the player now an ordinary member
        {"game_user.transfer_food", ints({{"food", 500}}), "army_group.memberlist", nullptr, "supply of 10001", "8000",
         "8500"},
        {"train_swordman.get_exp", nullptr, "train_swordman.list", nullptr, "ts_array", "3", "2"},
        // The hall's waiting candidate taken: nobody waits there when the player comes back.
        {"", nullptr, "game_user.info", nullptr, "the last hero", "2012,11,任坚 of 12", "2012,11,任坚 of 12"},
        {"user_swordman.confirm_recru", ints({{"id", 9101}}), "user_swordman.last_cry_out", nullptr, "id", "9101",
         "<no id>"},
        // The hero taken is the player's: the state the client asks for next lists him after the twelve.
        {"", nullptr, "game_user.info", nullptr, "the last hero", "2013,1,石敢当 of 13", "2013,1,石敢当 of 13"},
        {"user_swordman.confirm_recru", ints({{"id", 9103}}), "game_user.info", nullptr, "the last hero",
         "2013,1,石敢当 of 13", "2014,1,林长风 of 13"},
        // Two of the capital's three heroes sent marching: its lists keep the third (and the camp the
        // four mandated heroes of the members), the camp's header counts what is left.
        {"user_swordman.to_battle", texts({{"sw_ids", "2011,2001"}}), "city.army_all", ints({{"page_no", 2}}),
         "sw_array", "3", "1"}, // four a page
        {"", nullptr, "city.swordman_list", nullptr, "swordman_array", "1", "1"},
        {"", nullptr, "city.to_army_camp", nullptr, "total_swordman_num", "5", "5"},
        {"", nullptr, "city.to_army_camp", nullptr, "total_troops_num", "2400", "2400"}, // 禹斗's 500 and 1900 mandated
        {"user_trade.quote", ints({{"ut_id", 101}, {"quote", 300}}), "user_trade.pricing_list",
         ints({{"page_no", 1}, {"quality", 10}, {"type", 3}}), "price of 101", "140 益州商人", "300 益州牧"},
        {"user_trade.buy", ints({{"ut_id", 1100}}), "user_trade.list", ints({{"page_no", 1}, {"quality", 10}, {"type", 3}}),
         "tarde_array", "10", "9"},
    };
    for (const auto& k : cases) {
        // This row needs a look into a nested object, which look cannot give, so it is handled
        // here and its two text columns go unused. The log starts with two rows and gains one for
        // each fight won: two fights so far make 4, and this one makes 5.
        if (std::string(k.key) == "log_person_rows") {
            // The arena's own log tells of the three fights won.
            auto r = request(c, "compete.status");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->getObject("params")->getSFSObject("logsfso")->getSFSArray("log_person")->size(), 2u + 2u);
            EXPECT_EQ(cmdOf(request(c, k.action, k.params)), k.action);
            r = request(c, "compete.status");
            EXPECT_EQ(r->getObject("params")->getSFSObject("logsfso")->getSFSArray("log_person")->size(), 2u + 3u);
            continue;
        }
        // A null in the table stands for a request without parameters; it becomes an empty object
        // before it is sent.
        auto params = [&](SFSObjectPtr p) { return p ? p : SFSObject::newInstance(); };
        EXPECT_EQ(look(k.later, params(k.laterParams), k.key), k.before) << "before " << k.action << ": " << k.later;
        if (*k.action) EXPECT_EQ(cmdOf(request(c, k.action, params(k.params))), k.action);
        EXPECT_EQ(look(k.later, params(k.laterParams), k.key), k.after) << "after " << k.action << ": " << k.later;
    }
}

// The battles of the team modes field the heroes and troop types the selection sent, each hero on
// a cell of his own; until the selection is confirmed, the sample pair.
TEST_F(DevGame, TheTeamBattlesFieldTheHeroesTheSelectionSent) {
    repliesDir = kData + "/replies";
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // Shortens each unit to id:name@cell/soldier type x number of soldiers, so that a whole battle
    // can be compared as one line. A record with cell 52, soldier 4 and 800 soldiers ends in
    // "@52/4x800". A record with fewer than eight fields is returned as an error text, because the
    // fields up to the eighth are read by index.
    auto units = [](const std::string& list) {   // "id,name,country,0,owner,cell,soldier,soldiers,10" joined by "!"
        std::string out;
        std::stringstream in(list);
        for (std::string rec; std::getline(in, rec, '!');) {
            std::vector<std::string> f;
            std::stringstream r(rec);
            for (std::string x; std::getline(r, x, ',');) f.push_back(x);
            if (f.size() < 8) return "<short record " + rec + ">";
            out += (out.empty() ? "" : " ") + f[0] + ":" + f[1] + "@" + f[5] + "/" + f[6] + "x" + f[7];
        }
        return out;
    };
    auto organize = [&](const char* cmd, const char* formation) {
        auto p = SFSObject::newInstance();
        p->putUtfString("rlt_str", formation);
        EXPECT_EQ(cmdOf(request(c, cmd, p)), cmd);
    };
    // Returns the units of the entry and, after the bar, the skill's hits from the second step.
    // The start index is taken before the request, so the entry itself is got[0] and the second
    // step got[2]. A track too short to have its twentieth field is returned whole, which shows in
    // the failure what came instead.
    auto boss = [&]() {
        const size_t from = c.events.size();
        auto r = request(c, "bossfight.enter_battle");
        if (!r) return std::string("<no reply>");
        auto got = responses(c, 4, from);   // the entry, two steps, the end
        std::string hit = got.size() == 4 ? got[2]->getObject("params")->getUtfString("track") : "<no step>";
        std::vector<std::string> f;
        std::stringstream in(hit);
        for (std::string x; std::getline(in, x, ',');) f.push_back(x);
        return units(r->getObject("params")->getUtfString("list0")) + " | " + (f.size() > 19 ? f[19] : hit);
    };
    auto north = [&]() {
        auto r = request(c, "northfight.challenge");
        return r ? units(r->getObject("params")->getUtfString("list")) : "<no reply>";
    };
    // The units stand on cells 14 apart, 52 to 122 for the team and 98 to 140 for the foes, so
    // that no two share a cell. Unit 1 is hero 2001 and unit 2 hero 2002.
    EXPECT_EQ(north(), "1:唐豹鸿@52/4x800 2:禹斗@66/1x500 3:潘忠@80/4x900 4:何栋@94/1x800 5:张兴耀@108/4x900 "
                       "6:傅平俊@122/1x800 7:左贤王@98/1x900 8:右贤王@112/4x800 9:当户@126/7x700 10:骨都侯@140/2x600");
    // The twelfth hero stands on the second diagonal, far from the first; the foes are numbered after
    // the twelve.
    organize("northfight.organize", "2012!4!10,2005!6!3");
    // Heroes 2012 and 2005 appear as units 12 and 5 in the order they were sent. The four foes
    // keep their cells and soldiers but are numbered 13 to 16 instead of 7 to 10, so that no foe
    // can share a number with one of the heroes.
    EXPECT_EQ(north(), "12:任坚@90/4x200 5:冯礼定@108/6x600 13:左贤王@98/1x900 14:右贤王@112/4x800 "
                       "15:当户@126/7x700 16:骨都侯@140/2x600");
    // 唐豹鸿 sent as 刀盾兵 (1), 成辉裕 with no soldiers as 虎豹骑 (10): the boss's skill takes 90 of
    // each soldier he has, none of one who has none. At the world boss the team stands nearer the
    // map's corner: the first and third hero on (5, 0) and (3, 2), the boss on (4, 4).
    organize("bossfight.organize", "2001!1!10,2003!10!3");
    // Cells count 15 to a row: (3, 2) is 2 * 15 + 3 = 33 and the boss's (4, 4) is 64. The hits are
    // parted by "$", one for each hero. Unit 1 on cell 5 loses 90, and unit 3 on cell 33, who came
    // with no soldiers, loses 0.
    EXPECT_EQ(boss(), "1:唐豹鸿@5/1x800 3:成辉裕@33/10x0 13:魔王@64/10x90000 | "
                      "1!6!5!90!0!0!0!0!0!0$3!6!33!0!0!0!0!0!0!0");
}

TEST_F(DevGame, PushesFollowTheReplyInOrderEachAfterItsDelay) {
    writeFile(dir / "replies" / "city.sw_move.json",
              R"({"$reply": {"ok": 1}, "$pushes": [{"cmd": "city.action", "params": {"step": 1}},
                                                   {"cmd": "city.arrive", "params": {"step": 2}, "delay": 0.5},
                                                   {"cmd": "city.action", "params": {"step": 3}}]})");
    // A "$reply" of null means that the request itself gets no answer, unlike an empty object,
    // which would be sent.
    writeFile(dir / "replies" / "quiet.json", R"({"$reply": null, "$pushes": [{"cmd": "quiet.done"}]})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");

    // Taken before the request goes out, so the time measured at the end includes the whole delay
    // of 0.5 s; the check asks for 450 ms and leaves a little room for the timer.
    const auto sent = std::chrono::steady_clock::now();
    size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("city.sw_move", SFSObject::newInstance()));
    auto got = responses(c, 4, from);
    ASSERT_EQ(got.size(), 4u);
    // The last push has no delay of its own but still comes after the delayed one: a delay holds
    // back the pushes listed after it, so the file's order is the order of arrival.
    const std::vector<std::string> order = {cmdOf(got[0]), cmdOf(got[1]), cmdOf(got[2]), cmdOf(got[3])};
    EXPECT_EQ(order, (std::vector<std::string>{"city.sw_move", "city.action", "city.arrive", "city.action"}));
    EXPECT_EQ(got[0]->getObject("params")->getInt("ok"), 1);
    EXPECT_EQ(got[2]->getObject("params")->getInt("step"), 2);
    EXPECT_EQ(got[3]->getObject("params")->getInt("step"), 3);
    // The delayed push and the one after it waited for the delay.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 450ms);

    // No reply at all, only the push.
    from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("quiet", SFSObject::newInstance()));
    got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "quiet.done");
    // The names are compared whole, so the push quiet.done does not count as an answer named
    // quiet.
    EXPECT_FALSE(sawCommand(c, "quiet", from));
}

// Pushes scheduled while the timer waits for an earlier, later one grow its list under it.
TEST_F(DevGame, DelayedPushesScheduledWhileTheTimerWaitsAllArrive) {
    writeFile(dir / "replies" / "slow.json", R"({"$reply": {}, "$pushes": [{"cmd": "slow.done", "delay": 0.6}]})");
    writeFile(dir / "replies" / "quick.json", R"({"$reply": {}, "$pushes": [{"cmd": "quick.done", "delay": 0.1}]})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");

    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("slow", SFSObject::newInstance()));
    // The reply to slow is awaited first, so its push is already waiting when the quick requests
    // arrive.
    ASSERT_EQ(responses(c, 1, from).size(), 1u);
    constexpr int kQuick = 8;
    for (int i = 0; i < kQuick; ++i)
        c.sfs->send(boost::make_shared<ExtensionRequest>("quick", SFSObject::newInstance()));
    // Eighteen responses in all: the reply and push of slow, and eight replies and eight pushes of
    // quick. Each quick push is due 0.1 s after its request, before the 0.6 s of slow are over,
    // which is why slow.done has to be the last.
    auto got = responses(c, 2 + 2 * kQuick, from);
    ASSERT_EQ(got.size(), 2u + 2 * kQuick);
    int quickDone = 0;
    for (const auto& r : got) quickDone += cmdOf(r) == "quick.done";
    EXPECT_EQ(quickDone, kQuick);
    EXPECT_EQ(cmdOf(got.back()), "slow.done");
}

TEST_F(DevGame, AReplyCanComeUnderAnotherCommandName) {
    writeFile(dir / "replies" / "buddy.price.json", R"({"$as": "buddy.isPrice", "$reply": {"price": 50}})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    // request does not look for the name it sent, so it returns this reply although the name
    // differs.
    auto r = request(c, "buddy.price");
    ASSERT_EQ(cmdOf(r), "buddy.isPrice");
    EXPECT_EQ(r->getObject("params")->getInt("price"), 50);
}

TEST_F(DevGame, RepliesAndPushesHaveThePlayersTokensFilledIn) {
    writeFile(dir / "replies" / "who.json",
              R"({"u": "{user_id}", "r": "{role_id}", "n": "{role_name}", "s": "{now+60}", "ms": "{now_ms}",
                  "rec": "{role_id},{role_name},{now}", "odd": "{nope}"})");
    startServer();
    Client& c = connect();
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    auto info = got[1]->getObject("params");
    eng::LogCapture log;
    auto r = request(c, "who");
    ASSERT_EQ(cmdOf(r), "who");
    auto p = r->getObject("params");
    // {user_id} is the server's number for the connection's user, {role_id} the id in the player
    // state; the two are compared with different sources.
    const auto users = game->server()->loggedInUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(p->getInt("u"), users[0]);
    EXPECT_EQ(p->getInt("r"), info->getInt("id"));
    EXPECT_EQ(p->getUtfString("n"), info->getUtfString("name"));
    EXPECT_NEAR(p->getInt("s"), static_cast<double>(devserver::wallSeconds() + 60), 5.0);
    // Milliseconds since 1970 do not fit into an int, so this token gives a LONG. The 5000 allowed
    // are the same five seconds as for the tokens in seconds.
    ASSERT_EQ(p->getType("ms"), SFSDataType::LONG);
    EXPECT_NEAR(static_cast<double>(p->getLong("ms")), devserver::wallSeconds() * 1000.0, 5000.0);
    // Compares the start of the record with the id and its comma, a length of the digits plus 1;
    // for the id 10001 that is the six characters "10001,". The comma makes sure that the id ends
    // there.
    EXPECT_EQ(p->getUtfString("rec").substr(0, std::to_string(info->getInt("id")).size() + 1),
              std::to_string(info->getInt("id")) + ",");
    // An unknown token is left in the text as written and named in the log together with its file,
    // so a misspelt token shows on both sides.
    EXPECT_EQ(p->getUtfString("odd"), "{nope}");
    EXPECT_TRUE(log.contains("who.json: unknown token {nope}"));

    // A role made in this run is the one its tokens name.
    Client& n = connect();
    login(n, "isandroidtokens,3333333,isNew");
    const size_t from = n.events.size();
    n.sfs->send(boost::make_shared<ExtensionRequest>("game_user.create_role", createRoleParams("令牌", 1)));
    // Waits for the reply and the new state, so the role exists before the next request asks for
    // its name.
    ASSERT_EQ(responses(n, 2, from).size(), 2u);
    EXPECT_EQ(request(n, "who")->getObject("params")->getUtfString("n"), "令牌");
}

TEST_F(DevGame, ControlPortSendsANamedPushToThePlayersAndRefusesWhatItDoesNotKnow) {
    writeFile(dir / "pushes" / "march.json",
              R"({"$pushes": [{"cmd": "city.action", "params": {"owner": "{role_id}"}},
                              {"cmd": "city.arrive", "delay": 0.1}]})");
    startServer(0, false, 0);
    ASSERT_GT(game->controlPort(), 0);
    EXPECT_TRUE(printedContains("control port on 127.0.0.1:" + std::to_string(game->controlPort())));
    std::string reply, error;
    // Nobody to send to yet.
    EXPECT_FALSE(eng::askControlPort(game->controlPort(), "push march", &reply, &error));
    EXPECT_NE(error.find("no player"), std::string::npos) << error;

    Client& c = connect();
    auto info = login(c, "player@example.com,secret12").at(1)->getObject("params");
    size_t from = c.events.size();
    ASSERT_TRUE(eng::askControlPort(game->controlPort(), "push march", &reply, &error)) << error;
    // The answer line starts with "ok:" or "error:". askControlPort returns true for the first and
    // puts the second into error.
    EXPECT_EQ(reply.compare(0, 3, "ok:"), 0) << reply;
    auto got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[0]), "city.action");
    // {role_id} is filled in for the player who receives the push, although the request came
    // through the control port and not from a client.
    EXPECT_EQ(got[0]->getObject("params")->getInt("owner"), info->getInt("id"));
    EXPECT_EQ(cmdOf(got[1]), "city.arrive");

    // Written while the server runs: a push file is looked up when it is asked for, so this one is
    // found and refused for its content, not as an unknown name.
    writeFile(dir / "pushes" / "broken.json", R"({"cmd": 5})");
    eng::LogCapture log;
    struct Case {
        const char* request;
        const char* answer; // part of the error line
        const char* logged; // part of the log line
    };
    const Case cases[] = {
        {"push no_such_push", "no push named no_such_push", "no push named no_such_push"},
        {"push ../replies/known.cmd", "push name", "refused push name"},
        {"push broken", "broken.json", "broken.json"},
        {"hello", "requests are", "not a request"},
        {"", "requests are", "not a request"},
    };
    from = c.events.size();
    for (const auto& k : cases) {
        // Cleared for each request, so that an answer left from the case before cannot satisfy the
        // checks. Each refusal is looked for twice, in the line sent back to the one who asked and
        // in the log.
        error.clear();
        EXPECT_FALSE(eng::askControlPort(game->controlPort(), k.request, &reply, &error)) << k.request;
        EXPECT_EQ(error.compare(0, 6, "error:"), 0) << k.request << ": " << error;
        EXPECT_NE(error.find(k.answer), std::string::npos) << k.request << ": " << error;
        EXPECT_TRUE(log.contains(k.logged)) << k.request;
    }
    // Nothing was sent for them, and the port still works.
    EXPECT_FALSE(sawCommand(c, "city.action", from));
    from = c.events.size();
    ASSERT_TRUE(eng::askControlPort(game->controlPort(), "push 01_first", &reply, &error)) << error;
    got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "top_message");
}

TEST_F(DevGame, StateFilesThatDoNotReadFailTheStartNamingTheFile) {
    const std::string state = (dir / "state.json").string();
    const std::string roles = (dir / "roles.json").string();
    writeFile(state, "{}");
    writeFile(roles, "[1]");
    // Each case gets one file further than the last: a missing state, a state that parses but is
    // an array, and then a good state with new roles that are an array. The "{}" is enough for a
    // state to pass, so the last error can come from the roles file alone.
    const struct {
        std::string stateFile, newRolesFile, error;
    } cases[] = {
        {(dir / "missing.json").string(), "", "cannot read the player state " + (dir / "missing.json").string()},
        {roles, "", "player state " + roles + ": not a JSON object"},
        {state, roles, "new roles " + roles + ": not a JSON object"},
    };
    for (const auto& k : cases) {
        GameConfig cfg;
        cfg.port = 0;
        cfg.stateFile = k.stateFile;
        cfg.newRolesFile = k.newRolesFile;
        cfg.countryListFile = kData + "/country_list.json";
        cfg.out = [](const std::string&) {};
        // Built directly and not through startServer, which asserts that the start succeeds.
        DevGameServer server(cfg);
        std::string error;
        EXPECT_FALSE(server.start(&error)) << k.error;
        EXPECT_EQ(error, k.error);
    }
    // A token the state cannot fill starts all the same, with a line naming the file.
    writeFile(state, R"({"name": "{role_name}"})");
    eng::LogCapture log;
    GameConfig cfg;
    cfg.port = 0;
    cfg.stateFile = state;
    cfg.countryListFile = kData + "/country_list.json";
    cfg.out = [](const std::string&) {};
    DevGameServer server(cfg);
    std::string error;
    EXPECT_TRUE(server.start(&error)) << error;
    EXPECT_TRUE(log.contains("state.json: unknown token {role_name}"));
}

TEST_F(DevGame, NoControlPortUnlessAskedFor) {
    startServer();
    // startServer passes -1 by default, and the server then reports 0 for its control port.
    EXPECT_EQ(game->controlPort(), 0);
}

TEST_F(DevGame, MalformedReplyFilesGetAnErrorReplyAndALogLineNamingTheFile) {
    // Each file breaks the reply form in its own way, and its name is the command that asks for
    // it. An unknown key is refused and not passed over, so a slip such as "dealy" is noticed
    // instead of losing the delay. The two no_match files are well formed but have no case for a
    // request without parameters: kind is not sent, and won reads 0 while the one case is "1".
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"seq.not_array", R"({"$sequence": {"a": 1}})"},
        {"seq.empty", R"({"$sequence": []})"},
        {"seq.extra_key", R"({"$sequence": [{"a": 1}], "b": 2})"},
        {"seq.step_not_object", R"({"$sequence": [{"a": 1}, 3]})"},
        {"reply.number", R"({"$reply": 5})"},
        {"as.bad_name", R"({"$as": "../x", "$reply": {}})"},
        {"as.not_text", R"({"$as": 3, "$reply": {}})"},
        {"pushes.not_array", R"({"$reply": {}, "$pushes": {"cmd": "a"}})"},
        {"push.no_cmd", R"({"$reply": {}, "$pushes": [{"params": {}}]})"},
        {"push.params_not_object", R"({"$reply": {}, "$pushes": [{"cmd": "a", "params": [1]}]})"},
        {"push.bad_delay", R"({"$reply": {}, "$pushes": [{"cmd": "a", "delay": -1}]})"},
        {"push.unknown_key", R"({"$reply": {}, "$pushes": [{"cmd": "a", "dealy": 1}]})"},
        {"step.unknown_key", R"({"$replies": {}})"},
        {"not.json", R"({"$reply": )"},
        {"by.no_cases", R"({"$by": "kind"})"},
        {"by.not_text", R"({"$by": 3, "$cases": {}})"},
        {"by.no_match", R"({"$by": "kind", "$cases": {"1": {}}})"},
        {"by.extra_key", R"({"$by": "kind", "$cases": {}, "$default": {}, "x": 1})"},
        {"world.not_object", R"({"$reply": {}, "$world": [1]})"},
        {"world.fraction", R"({"$reply": {}, "$world": {"won": 1.5}})"},
        {"world.empty_param", R"({"$reply": {}, "$world": {"leader": ""}})"},
        {"world.bare_sign", R"({"$reply": {}, "$world": {"won": "+"}})"},
        {"world.bad_times", R"({"$reply": {}, "$world": {"gold": "-quantity*x"}})"},
        {"world.no_name_times", R"({"$reply": {}, "$world": {"gold": "-*5"}})"},
        {"world.list_mixed", R"({"$reply": {}, "$world": {"team": {"$split": "rlt_str", "$each": {"1": "甲", "2": 7}}}})"},
        {"world.list_no_split", R"({"$reply": {}, "$world": {"team": {"$each": {"1": "甲"}}}})"},
        {"world.list_empty", R"({"$reply": {}, "$world": {"team": {"$split": "rlt_str", "$each": {}}}})"},
        {"world.list_extra_key", R"({"$reply": {}, "$world": {"team": {"$split": "rlt_str", "$each": {"1": 1}, "$sum": 1}}})"},
        {"world.params_not_text", R"({"$reply": {}, "$world": {"given": {"$params": {"food": 1}}}})"},
        {"world.params_empty", R"({"$reply": {}, "$world": {"given": {"$params": {}}}})"},
        {"world.params_extra_key", R"({"$reply": {}, "$world": {"given": {"$params": {"food": "粮食"}, "$each": {}}}})"},
        {"by_world.not_text", R"({"$by_world": 3, "$cases": {}})"},
        {"by_world.and_by", R"({"$by": "kind", "$by_world": "won", "$cases": {}})"},
        {"by_world.no_match", R"({"$by_world": "won", "$cases": {"1": {}}})"},
    };
    for (const auto& f : files) writeFile(dir / "replies" / (std::string(f.name) + ".json"), f.text);
    // The start succeeds with these files in the folder, as startServer asserts; the fault shows
    // when the command is asked for.
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    eng::LogCapture log;
    for (const auto& f : files) {
        const size_t from = c.events.size();
        auto r = request(c, f.name);
        ASSERT_EQ(cmdOf(r), f.name);
        EXPECT_NE(r->getObject("params")->getUtfString("message"), "") << f.name;
        EXPECT_TRUE(log.contains(std::string(f.name) + ".json")) << f.name;
        // The files with a bad push have a valid "$reply" beside it, and one entry names the
        // command a. None of it may go out: a faulty file is refused as a whole, with the error
        // reply in its place.
        EXPECT_FALSE(sawCommand(c, "a", from)) << f.name;
    }
    EXPECT_EQ(request(c, "known.cmd")->getObject("params")->getInt("answer"), 42);
}

// Two fields are an account and its password; four add a guest and that guest's password. Of the
// names with three fields, the one ending in isNew and the one with an empty second field are
// taken, while "a,b,c" is not. One field, five fields or an empty account are refused.
TEST(DevGameLoginName, FormsOfTheLoginName) {
    struct Case {
        const char* name;
        bool valid;
        const char* account;
        const char* guest;
        bool isNew;
    };
    const Case cases[] = {
        {"a@b.cn,pw,guest,gpw", true, "a@b.cn", "guest", false},
        {"a@b.cn,pw", true, "a@b.cn", "", false},
        {"48807@000054.trd,,000054", true, "48807@000054.trd", "", false},
        {"guest,gpw", true, "guest", "", false},
        {"guest,gpw,isNew", true, "guest", "", true},
        {"single", false, "", "", false},
        {",pw", false, "", "", false},
        {"a,b,c", false, "", "", false},
        {"a,b,c,d,e", false, "", "", false},
    };
    for (const auto& k : cases) {
        auto l = DevGameServer::parseLoginName(k.name);
        EXPECT_EQ(l.valid, k.valid) << k.name;
        // For a refused name just the valid flag is compared; its other fields carry no promise.
        if (!k.valid) continue;
        EXPECT_EQ(l.account, k.account) << k.name;
        EXPECT_EQ(l.guest, k.guest) << k.name;
        EXPECT_EQ(l.isNewGuest, k.isNew) << k.name;
    }
}

TEST_F(DevGame, ChatPlayersSpeakInThePlayersRoomsOnDemand) {
    // The second player has no nick_name, and the first lists a room called Nowhere; the server
    // has to start with such a file all the same, and Lu has to stand in the other rooms.
    writeFile(dir / "players.json",
              R"({"players": [{"nick_name": "Lu", "head": "male5", "country_id": 3, "rank": 40, "bought": 1,)"
              R"( "rooms": ["World", "Country6", "Army301", "Nowhere"]}, {"head": "no name"}]})");
    writeFile(dir / "pushes" / "04_say.json", R"({"say": {"from": "Lu", "room": "Army301", "text": "to {role_name}"}})");
    writeFile(dir / "pushes" / "05_whisper.json",
              R"({"$pushes": [{"say": {"from": "Lu", "text": "just you"}}, {"cmd": "top_message", "delay": 0.05}]})");
    writeFile(dir / "pushes" / "06_bad.json", R"({"say": {"from": "Lu"}})");
    writeFile(dir / "pushes" / "07_both.json", R"({"cmd": "x", "say": {"from": "Lu", "text": "t"}})");
    startServer(0, false, -1, (dir / "players.json").string());
    Client& c = connect();
    auto opened = login(c, "someone@example.com,pw");
    ASSERT_EQ(opened.size(), 2u);
    const std::string name = opened[1]->getObject("params")->getUtfString("name");
    // The sample player is put in the rooms of its country and army group, beside Lu.
    auto* s = game->server();
    // The rooms are joined on the server's side around the login, so the test waits until each
    // holds two, Lu and the player. A line spoken sooner could miss the player.
    ASSERT_TRUE(s->waitUntil([&] {
        return s->usersInRoom(s->roomIdByName("Army301")).size() == 2 && s->usersInRoom(s->roomIdByName("Country6")).size() == 2;
    }));

    size_t from = c.events.size();
    // rfind with position 0 looks at the start of the text alone, so this asks whether the answer
    // begins with "ok: ".
    EXPECT_EQ(game->pushNamed("04_say").rfind("ok: ", 0), 0u);
    EventPtr said = waitFor(c, SFSEvent::PUBLIC_MESSAGE, from);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->getString("message"), "to " + name);
    auto sender = said->getUser("sender");
    ASSERT_TRUE(sender);
    // The client learns who speaks from the sender's user variables, and these come from the
    // players file: the nick name and the 1 for bought.
    EXPECT_EQ(sender->getVariable("nick_name")->getStringValue(), "Lu");
    EXPECT_EQ(sender->getVariable("bought")->getIntValue(), 1);
    EXPECT_EQ(said->getRoom("room")->getName(), "Army301");

    from = c.events.size();
    // A line without a room goes to the player as a private message. The file pairs it with an
    // ordinary push, which shows that both kinds can stand in one list.
    EXPECT_EQ(game->pushNamed("05_whisper").rfind("ok: ", 0), 0u);
    EventPtr whispered = waitFor(c, SFSEvent::PRIVATE_MESSAGE, from);
    ASSERT_TRUE(whispered);
    EXPECT_EQ(whispered->getString("message"), "just you");
    EXPECT_EQ(cmdOf(waitFor(c, SFSEvent::EXTENSION_RESPONSE, from)), "top_message");

    // The first has no text to say; the second gives a command and a line to say in one entry.
    for (const char* bad : {"06_bad", "07_both"}) EXPECT_EQ(game->pushNamed(bad).rfind("error: ", 0), 0u) << bad;
}

// The hostile mode rewrites the params the reply files give, while their forms still choose,
// rename and sequence the replies; the player state has its own rule, and any state starts.
TEST_F(DevGame, HostileModeRewritesThePayloadsAndKeepsTheReplyForms) {
    writeFile(dir / "replies" / "seq.json", R"({"$sequence": [{"n": 1}, {"$as": "seq.second", "$reply": {"n": 2}}]})");
    writeFile(dir / "replies" / "by.json", R"({"$by": "k", "$cases": {"7": {"n": 7}}, "$default": {"n": 0}})");
    // Parsed before the start, as the config copies the rules there. Replies and state get
    // opposite rules, so the value received tells which of the two was applied.
    ASSERT_TRUE(devserver::Mutation::parse("int-max", &mutateReplies, nullptr));
    ASSERT_TRUE(devserver::Mutation::parse("int-min", &mutateState, nullptr));
    startServer();
    Client& c = connect();
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    auto info = got[1]->getObject("params");
    EXPECT_EQ(info->getInt("id"), INT32_MIN);
    // The numbers inside record texts too.
    EXPECT_EQ(info->getUtfString("heros").rfind("-2147483648,", 0), 0u) << info->getUtfString("heros");

    auto first = request(c, "seq");
    ASSERT_EQ(cmdOf(first), "seq");
    EXPECT_EQ(first->getObject("params")->getInt("n"), INT32_MAX);
    // The second step still comes under its own name: "$as" and the sequence are read from the
    // file as written, and the rule reaches the params alone.
    auto second = request(c, "seq");
    ASSERT_EQ(cmdOf(second), "seq.second");
    EXPECT_EQ(second->getObject("params")->getInt("n"), INT32_MAX);
    auto p = SFSObject::newInstance();
    p->putInt("k", 7);
    // The case is chosen by the 7 the client sent. Had the rule changed the file's case names as
    // well, the request would have fallen to the default; the n of both is INT32_MAX by now, so
    // the command and the absence of an error are what is checked here.
    auto chosen = request(c, "by", p);
    ASSERT_EQ(cmdOf(chosen), "by");
    EXPECT_EQ(chosen->getObject("params")->getInt("n"), INT32_MAX);
    auto record = request(c, "known.cmd");
    ASSERT_EQ(cmdOf(record), "known.cmd");
    // This value is the {now} token, which gives the present time when no rule is set; the rule
    // covers filled-in tokens too.
    EXPECT_EQ(record->getObject("params")->getInt("when"), INT32_MAX);
}

// The pushes' rule reaches the pushes of a reply file and the push files, never the reply itself.
TEST_F(DevGame, HostileModeOfThePushesAloneLeavesTheRepliesSane) {
    writeFile(dir / "replies" / "city.sw_move.json",
              R"({"$reply": {"ok": 1}, "$pushes": [{"cmd": "city.action", "params": {"step": 1}}]})");
    ASSERT_TRUE(devserver::Mutation::parse("int-min", &mutatePushes, nullptr));
    startServer();
    Client& c = connect();
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    // The state keeps its sample id, so the rule for pushes does not touch what is sent at login,
    // although that too goes out without a request of its own.
    EXPECT_EQ(got[1]->getObject("params")->getInt("id"), 10001);

    EXPECT_EQ(request(c, "known.cmd")->getObject("params")->getInt("answer"), 42);
    size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("city.sw_move", SFSObject::newInstance()));
    got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    // Reply and push stand in the same file, yet the reply keeps its 1 and just the push's step is
    // rewritten.
    EXPECT_EQ(got[0]->getObject("params")->getInt("ok"), 1);
    EXPECT_EQ(got[1]->getObject("params")->getInt("step"), INT32_MIN);

    writeFile(dir / "pushes" / "04_count.json", R"({"cmd": "top_message", "params": {"count": 3}})");
    from = c.events.size();
    EXPECT_EQ(game->pushNamed("04_count").rfind("ok: ", 0), 0u);
    got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->getObject("params")->getInt("count"), INT32_MIN);
}

TEST_F(DevGame, AStateAtTheEdgeOfEveryNumberStartsAndPutsThePlayerInItsArmyRoom) {
    for (const char* rule : {"int-max", "int-min", "int-text", "null-objects", "drop-keys:3", "int-scatter:5"}) {
        SCOPED_TRACE(rule);
        ASSERT_TRUE(devserver::Mutation::parse(rule, &mutateState, nullptr));
        // Clients and server are taken down in the same order as in the destructor. A new server
        // is needed for each rule, because the running one keeps the copy it was started with.
        clients.clear();
        game.reset();
        startServer();
        Client& c = connect();
        auto got = login(c, "player@example.com,secret12");
        ASSERT_EQ(got.size(), 2u);
        // The values themselves are not looked at: what counts is that the server starts on such a
        // state and still sends it after the login.
        EXPECT_EQ(cmdOf(got[1]), "game_user.info");
    }
    ASSERT_TRUE(devserver::Mutation::parse("int-max", &mutateState, nullptr));
    clients.clear();
    game.reset();
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    auto* s = game->server();
    // The rule has turned the army group's number into 2147483647, and the room's name is made
    // from it. The test waits for the room to hold one user, as the player may be put there just
    // after the login's answers.
    EXPECT_TRUE(s->waitUntil([&] { return s->usersInRoom(s->roomIdByName("Army2147483647")).size() == 1; }));
}
