/*
 * Starts a DevWebService on a loopback port and checks it from outside, through real HTTP requests
 * and the lines it prints or logs. The fixture builds the configuration, starts the service and
 * only then creates the client, because the port is known once the service listens. Requests go
 * through post() or accountAction(), and replies are parsed by Json, whose fallback values turn a
 * missing field into a failed comparison. Requests are handled while the test thread waits for the
 * reply, so the printed lines the two sides share are guarded by a mutex. The address and form
 * parsers are also called directly, without a service.
 */
#include <gtest/gtest.h>

#include <ctime>

#include <cjson/cJSON.h>
#include <httplib.h>

#include <boost/asio.hpp>
#include <memory>
#include <mutex>

#include "platform/base/Log.h"
#include "tools/devserver/DevWebService.h"

using devserver::DevWebService;
using devserver::WebConfig;

namespace {

// Owns one parsed reply. Copying is deleted because two owners would free the same tree twice.
// Text that does not parse leaves root null, which get(), num() and str() turn into their fallback
// values instead of a crash.
struct Json {
    explicit Json(const std::string& text) : root(cJSON_Parse(text.c_str())) {}
    ~Json() { cJSON_Delete(root); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // The returned node belongs to the tree, so it must not be used after this Json is gone.
    const cJSON* get(const char* key) const { return root ? cJSON_GetObjectItemCaseSensitive(root, key) : nullptr; }
    // -12345 marks a field that is absent or not a number. No test expects that value, so such a
    // field fails the comparison.
    int num(const char* key) const {
        const cJSON* v = get(key);
        return cJSON_IsNumber(v) ? v->valueint : -12345;
    }
    // A missing field, a field of another type and an empty text all give "". A check against ""
    // therefore demands a text with content; tests that need absence itself compare get() with
    // nullptr.
    std::string str(const char* key) const {
        const cJSON* v = get(key);
        return cJSON_IsString(v) ? v->valuestring : "";
    }
    // Open to the tests because some replies are arrays, which get() cannot look into by key.
    cJSON* root;
};

class DevWeb : public ::testing::Test {
protected:
    // GoogleTest runs this after the fixture's constructor, so a mutation set in a derived
    // constructor is already in place when it is copied into cfg.
    void SetUp() override {
        WebConfig cfg;
        // Port 0 lets the system pick a free port, so runs don't collide on a fixed one;
        // web->port() tells which it was.
        cfg.port = 0;
        cfg.dataFile = std::string(VESK_SOURCE_DIR) + "/Resources/devserver/web.json";
        cfg.gameHost = "127.0.0.1";
        // Only a value to be found again in the server list; no test here connects to this port.
        cfg.gamePort = 19933;
        cfg.gameZone = "TestZone";
        cfg.mutate = mutate;
        cfg.out = [this](const std::string& line) {
            std::lock_guard<std::mutex> lk(mu);
            out.push_back(line);
        };
        web = std::make_unique<DevWebService>(cfg);
        std::string error;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // client.
        ASSERT_TRUE(web->start(&error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", web->port());
        // Five seconds each for connecting and reading, so a service that hangs fails the test
        // instead of blocking it.
        client->set_connection_timeout(5, 0);
        client->set_read_timeout(5, 0);
    }

    // A POST as the client sends it: the parameters in the address, an optional form body.
    httplib::Result post(const std::string& path, const std::string& body = "") {
        // A transport failure gives a result that tests false, so callers check it before using
        // the arrow. An HTTP error such as 404 still tests true.
        return client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    }
    // Returns the reply's "res": 0 for accepted, 1 for refused. No reply gives -1 and leaves
    // message untouched. A refusal is told by "res" and not by the HTTP status, which must be 200
    // either way.
    int accountAction(const std::string& action, const std::string& body, std::string* message = nullptr) {
        auto r = post("/VeskManager/gameUserManager!" + action, body);
        if (!r) return -1;
        EXPECT_EQ(r->status, 200);
        Json j(r->body);
        if (message) *message = j.str("message");
        return j.num("res");
    }
    // Searches the lines printed since SetUp. It takes mu itself, so it must not be called with mu
    // held.
    bool printedContains(const std::string& part) {
        std::lock_guard<std::mutex> lk(mu);
        for (const auto& l : out)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Left at its default here; DevWebHostile fills it in before SetUp reads it.
    devserver::Mutation mutate;
    std::unique_ptr<DevWebService> web;
    std::unique_ptr<httplib::Client> client;
    std::mutex mu;
    std::vector<std::string> out;
};

// Sets the mutation in the constructor because SetUp would be too late: the service is already
// running when it returns. EXPECT is used since ASSERT contains a return that a constructor does
// not allow.
class DevWebHostile : public DevWeb {
protected:
    DevWebHostile() { EXPECT_TRUE(devserver::Mutation::parse("int-max", &mutate, nullptr)); }
};

} // namespace

// The hostile mode rewrites every JSON reply, the forum's too, and leaves the pictures alone.
TEST_F(DevWebHostile, JsonRepliesAreRewrittenAndPicturesPass) {
    auto r = post("/VeskManager/interface/serverList!showServerList?plat=internal");
    ASSERT_TRUE(r);
    Json list(r->body);
    ASSERT_TRUE(cJSON_IsArray(list.root)) << r->body;
    const cJSON* server = cJSON_GetArrayItem(list.root, 1);
    // Compared as a double because cJSON clamps valueint to the int range, which would make a
    // larger number look equal.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(server, "port")->valuedouble, 2147483647.0);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(server, "ip")->valuestring, "2147483647.2147483647.2147483647.2147483647");
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(cJSON_GetArrayItem(list.root, 0), "isNecessary")->valuestring,
                 "isNecessary|2147483647");

    r = post("/VeskManager/NoticeAction_pageNoticeTitle.action?start=1&&limit=10");
    ASSERT_TRUE(r);
    // The temporary Json lives until the end of the statement, and num() returns a plain int, so
    // nothing points into the freed tree.
    EXPECT_EQ(Json(r->body).num("totalCount"), 2147483647);
    r = post("/VeskManager/bbspost!showPostsForClient?modelId=1&pageNo=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(Json(r->body).num("totalCount"), 2147483647) << r->body;

    r = post("/VeskManager/upload/sample1.png");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(r->body.substr(1, 3), "PNG");
}

TEST_F(DevWeb, ServerListIsTheVersionRecordAndTheLocalGameServer) {
    auto r = post("/VeskManager/interface/serverList!showServerList?plat=internal");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json j(r->body);
    ASSERT_TRUE(cJSON_IsArray(j.root));
    ASSERT_EQ(cJSON_GetArraySize(j.root), 2);
    const cJSON* version = cJSON_GetArrayItem(j.root, 0);
    const cJSON* server = cJSON_GetArrayItem(j.root, 1);
    // Keys are matched exactly, case and spelling included, so they must stay as the reply has
    // them.
    for (const char* k : {"version_news", "url", "verion", "isNecessary"})
        EXPECT_TRUE(cJSON_IsString(cJSON_GetObjectItemCaseSensitive(version, k))) << k;
    // The newest notice's date.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(version, "noticeNewDate")->valuedouble, 1764583200.0);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(server, "ip")->valuestring, "127.0.0.1");
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(server, "port")->valueint, 19933);
    EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(server, "extension")->valuestring, "TestZone");
    for (const char* k : {"id", "zone", "serial", "beginTime"})
        EXPECT_TRUE(cJSON_IsNumber(cJSON_GetObjectItemCaseSensitive(server, k))) << k;
    EXPECT_TRUE(cJSON_IsString(cJSON_GetObjectItemCaseSensitive(server, "name")));
    // The opening time follows the clock: twelve days and an hour ago, as the game server's replies count.
    const double begin = cJSON_GetObjectItemCaseSensitive(server, "beginTime")->valuedouble;
    // 12 * 86400 + 3600 = 1040400 seconds. The tolerance of 5 covers the time between the
    // service's clock reading and this one.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)) - begin, 1040400.0, 5.0);
    EXPECT_TRUE(printedContains("plat=internal"));
}

TEST_F(DevWeb, WebAccountsFromSignUpToDeletion) {
    struct Step {
        const char* action;
        const char* body;
        int res;
    };
    // The rows run in order against one service and build on each other. The same login is refused
    // before the registration, accepted after it, and refused again once the password has been
    // changed. Moving or removing a row can change the result expected further down. In the bodies
    // %40 stands for @.
    const Step steps[] = {
        {"login", "email=zhang%40example.com&password=abcdef12", 1}, // no such account yet
        {"register", "email=zhang%40example.com&mac=adr&password=abcdef12&zfchannel=1000101", 0},
        {"register", "email=zhang%40example.com&mac=adr&password=other123&zfchannel=1000101", 1}, // taken
        {"register", "email=li%40example.com&mac=adr&password=short&zfchannel=1000101", 1},
        {"register", "email=not-an-address&mac=adr&password=abcdef12&zfchannel=1000101", 1},
        {"login", "email=zhang%40example.com&password=wrong123", 1},
        {"login", "email=zhang%40example.com&password=abcdef12", 0},
        {"realsign", "email=zhang%40example.com&idcode=12345&realname=%E5%BC%A0%E4%B8%89", 1},
        {"realsign", "email=zhang%40example.com&idcode=11010519491231002X&realname=", 1},
        {"realsign", "email=zhang%40example.com&idcode=11010519491231002X&realname=%E5%BC%A0%E4%B8%89", 0},
        {"modify", "email=zhang%40example.com&newPassword=newpass99&password=wrong123", 1},
        {"modify", "email=zhang%40example.com&newPassword=x&password=abcdef12", 1},
        {"modify", "email=zhang%40example.com&newPassword=newpass99&password=abcdef12", 0},
        {"login", "email=zhang%40example.com&password=abcdef12", 1},
        {"login", "email=zhang%40example.com&password=newpass99", 0},
        {"forget", "email=nobody%40example.com", 1},
        {"forget", "email=zhang%40example.com", 0},
        {"delusr", "email=zhang%40example.com&password=abcdef12", 1},
        {"delusr", "email=zhang%40example.com&password=newpass99", 0},
        {"login", "email=zhang%40example.com&password=newpass99", 1},
    };
    for (const auto& s : steps) {
        std::string message;
        EXPECT_EQ(accountAction(s.action, s.body, &message), s.res) << s.action << " " << s.body;
        // A refusal must also give the user a reason; the message of an accepted action is not
        // checked.
        if (s.res != 0) {
            EXPECT_NE(message, "") << s.action << " " << s.body;
        }
    }
    // Held until the test ends. No request may follow, since the printing callback would wait for
    // this lock.
    std::lock_guard<std::mutex> lk(mu);
    for (const auto& line : out) {
        // Passwords and the identity number must not reach the printed lines, including the
        // password from the refused second registration.
        for (const char* secret : {"abcdef12", "newpass99", "other123", "11010519491231002X"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(DevWeb, NoticePagesAndContents) {
    // The doubled & leaves an empty pair between the parameters, which has to be skipped.
    auto r = post("/VeskManager/NoticeAction_pageNoticeTitle.action?start=1&&limit=10");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    {
        Json j(r->body);
        EXPECT_EQ(j.num("totalCount"), 3);
        const cJSON* rows = j.get("rows");
        ASSERT_EQ(cJSON_GetArraySize(rows), 3);
        const cJSON* first = cJSON_GetArrayItem(rows, 0);
        for (const char* k : {"id", "isShow"}) EXPECT_TRUE(cJSON_IsNumber(cJSON_GetObjectItemCaseSensitive(first, k)));
        for (const char* k : {"title", "createDate"})
            EXPECT_TRUE(cJSON_IsString(cJSON_GetObjectItemCaseSensitive(first, k)));
        // The list carries titles only; the text is fetched by id below.
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(first, "content"), nullptr);
    }
    // start counts pages from 1, not rows: with three notices and two to a page, page 2 holds the
    // one left over.
    r = post("/VeskManager/NoticeAction_pageNoticeTitle.action?start=2&&limit=2");
    ASSERT_TRUE(r);
    {
        Json j(r->body);
        EXPECT_EQ(j.num("totalCount"), 3);
        EXPECT_EQ(cJSON_GetArraySize(j.get("rows")), 1);
    }
    r = post("/VeskManager/NoticeAction_findById.action?id=10");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    {
        Json j(r->body);
        EXPECT_EQ(j.str("content"), "各州城墙修缮完毕，守军已就位。");
        EXPECT_EQ(j.get("updateDate")->valuedouble, 1763199000.0);
    }
    r = post("/VeskManager/NoticeAction_findById.action?id=999");
    ASSERT_TRUE(r);
    // A well-formed id that matches nothing gives 404, while an id that is no number gives 400 in
    // the malformed-input test.
    EXPECT_EQ(r->status, 404);
}

TEST_F(DevWeb, TokenCheckAndPolicyTexts) {
    auto r = post("/VeskManager/QKValidtoken.servlet?sid=s3cr3t%2Bsid&uid=48807&channel_code=24");
    ASSERT_TRUE(r);
    {
        Json j(r->body);
        EXPECT_EQ(j.str("account_id"), "48807");
        // The caller tells success from failure by which key is present, so account_id and
        // error_mes must not appear together.
        EXPECT_EQ(j.get("error_mes"), nullptr);
    }
    // Searches for the part of the sid before its escape, which reads the same encoded or decoded,
    // so either form in a printed line would be found.
    EXPECT_FALSE(printedContains("s3cr3t"));
    r = post("/VeskManager/QKValidtoken.servlet?sid=&uid=48807&channel_code=24");
    ASSERT_TRUE(r);
    {
        Json j(r->body);
        EXPECT_NE(j.str("error_mes"), "");
        EXPECT_EQ(j.get("account_id"), nullptr);
    }
    for (const char* path : {"/reg/contract.json", "/reg/privacy.json"}) {
        auto g = client->Get(path);
        ASSERT_TRUE(g) << path;
        EXPECT_EQ(g->status, 200);
        Json j(g->body);
        EXPECT_NE(j.str("title"), "") << path;
        EXPECT_NE(j.str("content"), "") << path;
    }
}

TEST_F(DevWeb, MalformedInputGetsALogLineAndAnErrorReplyAndServingGoesOn) {
    eng::LogCapture log;
    struct Case {
        const char* path;
        const char* body;
        int status;
        const char* logPart;
    };
    // %G1 has a digit that is not hexadecimal and %4 is cut short. In a form body such an escape
    // gives status 200 with a refusal, but in the address, as with %ZZ, it gives 400.
    const Case cases[] = {
        {"/VeskManager/gameUserManager!login", "email=a%40b.cn&password=%G1", 200, "not percent-encoded"},
        {"/VeskManager/gameUserManager!login", "email=a%40b.cn&password=%4", 200, "not percent-encoded"},
        {"/VeskManager/gameUserManager!nonsense", "email=a%40b.cn", 404, "unknown account action"},
        {"/VeskManager/NoticeAction_pageNoticeTitle.action?start=0&&limit=10", "", 400, "notice page"},
        {"/VeskManager/NoticeAction_pageNoticeTitle.action?start=x&&limit=10", "", 400, "notice page"},
        {"/VeskManager/NoticeAction_findById.action?id=abc", "", 400, "notice content"},
        {"/VeskManager/NoticeAction_findById.action?id=%ZZ", "", 400, "malformed address"},
        {"/VeskManager/no/such/thing", "", 404, "no such address"},
    };
    for (const auto& k : cases) {
        // Without this, a line left by an earlier row could satisfy the check, as the first two
        // rows expect the same text.
        log.clear();
        auto r = post(k.path, k.body);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        Json j(r->body);
        EXPECT_EQ(j.num("res"), 1) << k.path << " " << r->body;
        EXPECT_NE(j.str("message"), "") << k.path;
        EXPECT_TRUE(log.contains(k.logPart)) << k.path;
    }

    // An oversized body and a request that is no HTTP at all.
    log.clear();
    // 100 * 1024 = 102400 bytes, which must be over the service's limit for a body.
    auto big = post("/VeskManager/gameUserManager!login", std::string(100 * 1024, 'a'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_TRUE(log.contains("refused"));
    {
        boost::asio::io_context io;
        // A raw socket, because the HTTP client would only send a well-formed request.
        boost::asio::ip::tcp::socket raw(io);
        raw.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(web->port())});
        boost::asio::write(raw, boost::asio::buffer(std::string("\x16\x03\x01 GARBAGE\r\n\r\n")));
        std::string reply;
        boost::system::error_code ec;
        char buf[512];
        // A read may return only part of the reply, so reading goes on until the blank line that
        // ends the headers, or until an error or a closed connection sets ec. In that case n is 0
        // and nothing is appended.
        while (!ec && reply.find("\r\n\r\n") == std::string::npos) {
            size_t n = raw.read_some(boost::asio::buffer(buf), ec);
            reply.append(buf, n);
        }
        EXPECT_NE(reply.find("400"), std::string::npos) << reply;
    }

    auto r = post("/VeskManager/interface/serverList!showServerList?plat=internal");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(DevWebAddress, BaseAddressesOfTheBuildSettings) {
    std::string host, path;
    int port = 0;
    ASSERT_TRUE(devserver::parseHttpAddress("http://127.0.0.1:8080/VeskManager/", &host, &port, &path));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(path, "/VeskManager/");
    ASSERT_TRUE(devserver::parseHttpAddress("http://localhost", &host, &port, &path));
    // The variables still hold 8080 and the earlier path, so these checks show that the defaults
    // are written when the address names neither.
    EXPECT_EQ(port, 80);
    EXPECT_EQ(path, "/");
    EXPECT_FALSE(devserver::parseHttpAddress("https://127.0.0.1:8443/VeskManager/", &host, &port, &path));
    // A port has 16 bits, so 65535 is the highest possible.
    EXPECT_FALSE(devserver::parseHttpAddress("http://127.0.0.1:99999/", &host, &port, &path));

    std::map<std::string, std::string> form;
    ASSERT_TRUE(devserver::parseForm("content=a%26b+c&&countryId=3&content=second", form));
    // %26 becomes & without splitting the pair, + becomes a space, and the first of two equal keys
    // wins over "second".
    EXPECT_EQ(form["content"], "a&b c");
    EXPECT_EQ(form["countryId"], "3");
    form.clear();
    EXPECT_FALSE(devserver::parseForm("a=%2", form));
}

TEST_F(DevWeb, APortInUseIsRefusedWithTheReasonAndTheServiceThereKeepsAnswering) {
    // Taken by this fixture's service, and by a plain listener that is not an HTTP server.
    boost::asio::io_context io;
    // Opens, binds and listens in one step, again on a port chosen by the system. It never accepts
    // anything; holding the port is enough.
    boost::asio::ip::tcp::acceptor plain(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const int plainPort = plain.local_endpoint().port();
    for (int taken : {web->port(), plainPort}) {
        SCOPED_TRACE(taken);
        WebConfig cfg;
        cfg.port = taken;
        cfg.dataFile = std::string(VESK_SOURCE_DIR) + "/Resources/devserver/web.json";
        cfg.out = [](const std::string&) {};
        DevWebService second(cfg);
        std::string error;
        EXPECT_FALSE(second.start(&error));
        // The text after the last colon is the system's own wording for the error, so it depends
        // on the platform.
        EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(taken) + ": Address already in use");
    }
    // Every request still reaches the first service.
    for (int i = 0; i < 6; ++i) {
        auto r = post("/VeskManager/interface/serverList!showServerList?plat=internal");
        ASSERT_TRUE(r);
        // 19933 is the game port set in SetUp. By now the second service has failed to start and
        // been destroyed, so finding it shows that neither step disturbed the first one.
        EXPECT_NE(r->body.find("\"port\":19933"), std::string::npos) << r->body;
    }
}
