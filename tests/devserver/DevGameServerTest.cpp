#include <functional>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The shipped sample state and country list, with replies and pushes of the test's own.
class DevGame : public ::testing::Test {
protected:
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
    ~DevGame() override {
        clients.clear();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void startServer(double pushEvery = 0, bool unknownAccountsAreNew = false) {
        GameConfig cfg;
        cfg.port = 0;
        cfg.zone = kZone;
        cfg.password = kZonePassword;
        cfg.stateFile = kData + "/player_state.json";
        cfg.countryListFile = kData + "/country_list.json";
        cfg.repliesDir = (dir / "replies").string();
        cfg.pushesDir = (dir / "pushes").string();
        cfg.pushEvery = pushEvery;
        cfg.unknownAccountsAreNew = unknownAccountsAreNew;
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

    static void record(void* ctx, EventPtr e) { static_cast<Client*>(ctx)->events.push_back(e); }

    Client& connect() {
        clients.push_back(std::make_unique<Client>());
        Client& c = *clients.back();
        c.sfs = SmartFox::create(false);
        c.sfs->setKeepAliveInterval(0);
        for (const char* type : {SFSEvent::CONNECTION, SFSEvent::CONNECTION_LOST, SFSEvent::LOGIN, SFSEvent::LOGIN_ERROR,
                                 SFSEvent::EXTENSION_RESPONSE})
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
            if (got.size() >= n || std::chrono::steady_clock::now() > deadline) return got;
            c.sfs->processEvents();
            std::this_thread::sleep_for(1ms);
        }
    }

    // Whether a response named cmd came after `from`: a later request's reply marks the point
    // by which anything sent before it has arrived (one connection keeps the order).
    bool sawCommand(Client& c, const std::string& cmd, size_t from) {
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
        return responses(c, 2, from);
    }

    EventPtr request(Client& c, const std::string& cmd, SFSObjectPtr params = SFSObject::newInstance()) {
        const size_t from = c.events.size();
        c.sfs->send(boost::make_shared<ExtensionRequest>(cmd, params));
        auto got = responses(c, 1, from);
        return got.empty() ? nullptr : got[0];
    }

    std::vector<std::string> printed() {
        std::lock_guard<std::mutex> lk(mu);
        return out;
    }
    bool printedContains(const std::string& part) {
        for (const auto& l : printed())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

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
    std::unique_ptr<DevGameServer> game;
    std::vector<std::unique_ptr<Client>> clients;
    std::mutex mu;
    std::vector<std::string> out;
};

std::string cmdOf(const EventPtr& e) { return e ? e->getString("cmd") : "<none>"; }

} // namespace

TEST_F(DevGame, NewGuestGetsJoinZoneThenTheCountryListAndNoPasswordIsPrinted) {
    startServer();
    Client& c = connect();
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
    EXPECT_TRUE(printedContains("isandroidabcdefghijklmno,***,isNew"));
    for (const auto& line : printed()) EXPECT_EQ(line.find("1234567"), std::string::npos) << line;
    // Other players see the account name, not the login name.
    auto users = game->server()->loggedInUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(game->server()->user(users[0])->getName(), "isandroidabcdefghijklmno");
}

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
    EXPECT_NEAR(info->getInt("time"), static_cast<double>(devserver::wallSeconds()), 5.0);
    EXPECT_LT(info->getInt("create_time"), info->getInt("time"));

    using devserver::split;
    for (const auto& r : split(info->getUtfString("city_status"), '!')) EXPECT_EQ(split(r, ',').size(), 4u) << r;
    for (const auto& r : split(info->getUtfString("user_pro"), '!')) EXPECT_EQ(split(r, ',').size(), 4u) << r;
    for (const auto& r : split(info->getUtfString("equipment_product"), '!')) EXPECT_EQ(split(r, '$').size(), 22u) << r;
    for (const auto& r : split(info->getUtfString("manors"), '!')) {
        auto f = split(r, ',');
        EXPECT_TRUE(f.size() == 9 || f.size() == 10) << r;
        if (f.size() > 6 && !f[6].empty()) {
            EXPECT_EQ(split(f[6], '$').size(), 5u) << r;
        }
    }
    for (const auto& r : split(info->getUtfString("heros"), '!')) {
        auto f = split(r, ',');
        ASSERT_GE(f.size(), 40u) << r;
        EXPECT_LE(f.size(), 42u) << r;
        for (size_t i = 22; i <= 26; ++i) {
            if (!f[i].empty()) {
                EXPECT_EQ(split(f[i], '$').size(), 5u) << r;
            }
        }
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
    auto manor = devserver::split(info->getUtfString("manors"), ',');
    ASSERT_GE(manor.size(), 9u);
    EXPECT_EQ(manor[1], "20039"); // the capital of country 3
    for (const auto& r : devserver::split(info->getUtfString("heros"), '!')) {
        auto f = devserver::split(r, ',');
        ASSERT_GT(f.size(), 6u);
        EXPECT_TRUE(f[6] == "0" || f[6] == "20039") << r;
    }

    // A reconnect logs in with the guest fields only and goes straight to the new role.
    c.sfs->disconnect();
    Client& again = connect();
    got = login(again, "isandroidnewplayer,1111111");
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getUtfString("name"), "测试角色");
    // The account has its role now.
    auto refused = request(again, "game_user.create_role", createRoleParams("另一个", 3));
    ASSERT_EQ(cmdOf(refused), "game_user.create_role");
    EXPECT_NE(refused->getObject("params")->getUtfString("message"), "");

    // Binding that guest to a web account carries the role over.
    Client& bound = connect();
    got = login(bound, "bound@example.com,secret12,isandroidnewplayer,1111111");
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getUtfString("name"), "测试角色");
}

TEST_F(DevGame, RoleCreationRefusesBadChoicesWithAMessageAndLetsThePlayerTryAgain) {
    startServer();
    Client& c = connect();
    ASSERT_EQ(cmdOf(login(c, "isandroidretry,2222222,isNew").at(1)), "game_user.country_list");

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
        EXPECT_FALSE(sawCommand(c, "game_user.info", from)) << k.what;
    }
    // No country chosen (the template page): the server picks the first open one.
    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<ExtensionRequest>("game_user.create_role", createRoleParams("好名字", -1)));
    auto got = responses(c, 2, from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->getObject("params")->getUtfString("message"), "");
    ASSERT_EQ(cmdOf(got[1]), "game_user.info");
    EXPECT_EQ(got[1]->getObject("params")->getInt("country_id"), 1);
}

TEST_F(DevGame, CommandsAreAnsweredFromCannedFilesAndUnknownOnesGetAnErrorReply) {
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    eng::LogCapture log;

    auto r = request(c, "known.cmd");
    ASSERT_EQ(cmdOf(r), "known.cmd");
    auto p = r->getObject("params");
    EXPECT_EQ(p->getType("answer"), SFSDataType::INT);
    EXPECT_EQ(p->getInt("answer"), 42);
    EXPECT_NEAR(p->getInt("when"), static_cast<double>(devserver::wallSeconds()), 5.0);
    ASSERT_TRUE(p->getSFSArray("list"));
    EXPECT_EQ(p->getSFSArray("list")->getUtfString(1), "a");
    EXPECT_TRUE(printedContains("cmd=known.cmd"));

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

TEST_F(DevGame, AReplyCanBeChosenByTheValueOfARequestParameter) {
    writeFile(dir / "replies" / "list.page.json", R"({"page": "default"})");
    writeFile(dir / "replies" / "list.page@page_no=2.json", R"({"page": "two"})");
    writeFile(dir / "replies" / "list.page@kind=big.json", R"({"page": "big"})");
    startServer();
    Client& c = connect();
    login(c, "player@example.com,secret12");
    auto ask = [&](std::function<void(SFSObjectPtr&)> fill) {
        auto p = SFSObject::newInstance();
        fill(p);
        auto r = request(c, "list.page", p);
        return r ? r->getObject("params")->getUtfString("page") : std::string("(none)");
    };
    struct Case {
        const char* what;
        std::function<void(SFSObjectPtr&)> fill;
        const char* page;
    };
    const Case cases[] = {
        {"page 2", [](SFSObjectPtr& p) { p->putInt("page_no", 2); }, "two"},
        {"another page", [](SFSObjectPtr& p) { p->putInt("page_no", 3); }, "default"},
        {"no parameters", [](SFSObjectPtr&) {}, "default"},
        {"a text value", [](SFSObjectPtr& p) { p->putUtfString("kind", "big"); }, "big"},
        {"a value that is no file name", [](SFSObjectPtr& p) { p->putUtfString("kind", "../big"); }, "default"},
        {"2 as text", [](SFSObjectPtr& p) { p->putUtfString("page_no", "2"); }, "two"},
    };
    for (const Case& k : cases) EXPECT_EQ(ask(k.fill), k.page) << k.what;
}

TEST_F(DevGame, MalformedPacketsAndLoginNamesAreRefusedAndTheServerKeepsServing) {
    startServer();
    eng::LogCapture log;
    {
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
    EXPECT_TRUE(log.contains("bad message") || log.contains("framing error"));

    Client& c = connect();
    const size_t from = c.events.size();
    c.sfs->send(boost::make_shared<LoginRequest>("onlyonefield", kZonePassword, kZone));
    EXPECT_TRUE(waitFor(c, SFSEvent::LOGIN_ERROR, from));
    EXPECT_TRUE(printedContains("refused login"));
    auto got = login(c, "player@example.com,secret12");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(cmdOf(got[1]), "game_user.info");
}

TEST_F(DevGame, AllAccountsWithoutARoleCanCountAsNew) {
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
    game->poll(t0);
    game->poll(t0 + 5s);
    size_t from = c.events.size();
    EXPECT_FALSE(sawCommand(c, "top_message", from));

    from = c.events.size();
    game->poll(t0 + 10s);
    auto got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "top_message");
    EXPECT_EQ(got[0]->getObject("params")->getUtfString("message"), "one");

    from = c.events.size();
    game->poll(t0 + 20s);
    EXPECT_TRUE(log.contains("02_bad.json"));
    game->poll(t0 + 30s);
    got = responses(c, 1, from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(cmdOf(got[0]), "person_message");
}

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
        if (!k.valid) continue;
        EXPECT_EQ(l.account, k.account) << k.name;
        EXPECT_EQ(l.guest, k.guest) << k.name;
        EXPECT_EQ(l.isNewGuest, k.isNew) << k.name;
    }
}
