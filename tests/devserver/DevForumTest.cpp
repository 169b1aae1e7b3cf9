// The stand-in web service's forum over HTTP: zones and boards, posts and entries paged, writes
// from known accounts only, pictures, and input it cannot read.
#include <gtest/gtest.h>

#include <ctime>

#include <cjson/cJSON.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "tools/devserver/DevWebService.h"

namespace {

// Owns the parsed tree, which is why copying is off: two owners would delete it twice. A text that
// does not parse leaves root null, and cJSON's getters take null, so such a reply reads as having
// no keys. num gives -1 for a missing or non-numeric key, which keeps it apart from a real 0.
struct Json {
    explicit Json(const std::string& text) : root(cJSON_Parse(text.c_str())) {}
    ~Json() { cJSON_Delete(root); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    const cJSON* get(const char* key) const { return cJSON_GetObjectItemCaseSensitive(root, key); }
    int num(const char* key) const { return cJSON_IsNumber(get(key)) ? get(key)->valueint : -1; }
    // A missing key counts 0 just like an empty array, so the tests check totalCount beside it.
    int size(const char* key) const { return cJSON_GetArraySize(get(key)); }
    const cJSON* row(const char* key, int i) const { return cJSON_GetArrayItem(get(key), i); }
    cJSON* root;
};

std::string text(const cJSON* o, const char* key) {
    const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
    return cJSON_IsString(v) ? v->valuestring : "";
}

class DevForumWeb : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::WebConfig cfg;
        cfg.port = 0;
        cfg.dataFile = std::string(VESK_SOURCE_DIR) + "/Resources/devserver/web.json";
        cfg.out = [](const std::string&) {};
        web = std::make_unique<devserver::DevWebService>(cfg);
        std::string error;
        ASSERT_TRUE(web->start(&error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", web->port());
        client->set_read_timeout(5, 0);
        ASSERT_EQ(post("gameUserManager!register", "email=a%40b.cn&mac=m&password=abcdef12&zfchannel=1")->status, 200);
    }
    // The action may carry its own query string, while body holds the form fields; the tests send
    // even the reading requests as POST.
    httplib::Result post(const std::string& action, const std::string& body = "") {
        return client->Post(("/VeskManager/" + action).c_str(), body, "application/x-www-form-urlencoded");
    }
    std::string body(const std::string& action, const std::string& form = "") {
        auto r = post(action, form);
        return r ? r->body : "";
    }
    // Declared before the client, the service is destroyed after it.
    std::unique_ptr<devserver::DevWebService> web;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DevForumWeb, ZonesBoardsAndPostsPaged) {
    EXPECT_EQ(body("bbsmodel!showBbsZoneForClient"), R"({"result":"1,2"})");
    Json boards(body("bbsmodel!showBbsmodelsForClientByZone?zone=1"));
    ASSERT_TRUE(cJSON_IsArray(boards.root));
    EXPECT_EQ(cJSON_GetArraySize(boards.root), 2);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(boards.root, 0), "id")->valueint, 1);
    EXPECT_EQ(body("bbsmodel!showBbsmodelsForClientByZone?zone=9"), "[]");

    // 25 posts at ten a page give 10, 10 and 5 rows. A page past the end is an empty list and no
    // error, and the total stays 25 on it.
    const std::pair<int, int> pages[] = {{1, 10}, {2, 10}, {3, 5}, {4, 0}};
    for (auto [page, rows] : pages) {
        Json j(body("bbspost!showPostsForClient?modelId=1&pageNo=" + std::to_string(page)));
        EXPECT_EQ(j.num("totalCount"), 25);
        EXPECT_EQ(j.size("rows"), rows) << page;
    }
    Json other(body("bbspost!showPostsForClient?modelId=2&pageNo=1"));
    EXPECT_EQ(other.num("totalCount"), 3);
}

TEST_F(DevForumWeb, EntriesInBothOrdersKeepThePostFirst) {
    Json oldest(body("bbsreply!showRepliesForClient?postId=125&pageNo=1&order=1"));
    Json newest(body("bbsreply!showRepliesForClient?postId=125&pageNo=1&order=0"));
    EXPECT_EQ(oldest.num("totalCount"), 25);
    // Row 0 is the post itself in both orders; the order applies to the replies after it. So with
    // the newest first, row 1 holds entry 25, the last of the thread.
    EXPECT_EQ(text(oldest.row("rows", 0), "content"), text(newest.row("rows", 0), "content"));
    EXPECT_EQ(text(oldest.row("rows", 0), "image"), "sample1.png");
    EXPECT_EQ(text(newest.row("rows", 1), "content"), "第25楼：支持楼主！");
    EXPECT_EQ(text(oldest.row("rows", 3), "userName"), "GM");
    Json last(body("bbsreply!showRepliesForClient?postId=125&pageNo=3&order=1"));
    EXPECT_EQ(last.size("rows"), 5);
    EXPECT_NE(body("bbsreply!showRepliesForClient?postId=999&pageNo=1&order=1").find("\"fail\""), std::string::npos);
}

TEST_F(DevForumWeb, WritesFromKnownAccountsAreKept) {
    // uuid stands last in the form, so that each request just appends its account: first one
    // nobody registered, then the one from SetUp.
    const std::string postForm = "content=c&countryId=1&modelId=1&poster=P&title=New&type=20&uuid=";
    EXPECT_NE(body("bbspost!postFromClient", postForm + "nobody%40x.cn").find("\"fail\""), std::string::npos);
    EXPECT_NE(body("bbspost!postFromClient", postForm + "a%40b.cn").find("\"success\""), std::string::npos);
    Json list(body("bbspost!showPostsForClient?modelId=1&pageNo=1"));
    EXPECT_EQ(list.num("totalCount"), 26);
    EXPECT_EQ(text(list.row("rows", 0), "title"), "New");
    // Stamped on the game's UTC+8 calendar, as the head bar's clock reads the server's seconds.
    std::time_t shifted = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    char hour[32];
    // The text stops after the hour and is compared as a prefix of postTime, so the minutes and
    // seconds that pass between the write and this check do not matter.
    std::strftime(hour, sizeof hour, "%Y-%m-%d %H:", &tm);
    EXPECT_EQ(text(list.row("rows", 0), "postTime").rfind(hour, 0), 0u) << text(list.row("rows", 0), "postTime");

    const std::string replyForm = "content=r&countryId=1&replier=R&uuid=a%40b.cn&postId=";
    EXPECT_NE(body("bbsreply!replyFromClient", replyForm + "999").find("\"fail\""), std::string::npos);
    EXPECT_NE(body("bbsreply!replyFromClient", replyForm + "125").find("\"success\""), std::string::npos);
    // The thread had 25 entries, five of them on page 3; the accepted reply makes six, and the one
    // to the unknown post adds none.
    EXPECT_EQ(Json(body("bbsreply!showRepliesForClient?postId=125&pageNo=3&order=1")).size("rows"), 6);
}

TEST_F(DevForumWeb, PicturesBothSizesAndNothingElse) {
    auto small = post("upload/sample1.png");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    EXPECT_EQ(small->get_header_value("Content-Type"), "image/png");
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(small->body.substr(1, 3), "PNG");
    auto full = post("upload/Bsample1.png");
    ASSERT_TRUE(full);
    EXPECT_GT(full->body.size(), small->body.size());
    // %2F is an encoded slash, so the second name would lead to the folder above. It gets the same
    // 404 as a name that does not exist, a hidden one and an empty one.
    for (const char* bad : {"upload/missing.png", "upload/..%2Fweb.json", "upload/.hidden", "upload/"})
        EXPECT_EQ(post(bad)->status, 404) << bad;
}

TEST_F(DevForumWeb, MalformedInputGetsAnErrorReply) {
    // In turn: a zone that is no number, a missing pageNo, a page below 1 and a missing order.
    // They are answered with status 400 and a JSON body whose res is 1, not with an empty page.
    for (const char* bad : {"bbsmodel!showBbsmodelsForClientByZone?zone=x", "bbspost!showPostsForClient?modelId=1",
                            "bbspost!showPostsForClient?modelId=1&pageNo=0",
                            "bbsreply!showRepliesForClient?postId=125&pageNo=1"}) {
        auto r = post(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 400) << bad;
        EXPECT_EQ(Json(r->body).num("res"), 1) << bad;
    }
    EXPECT_EQ(post("bbspost!postFromClient", "title=t")->status, 400);
    EXPECT_EQ(post("bbsmodel!showBbsZoneForClient")->status, 200);
}

} // namespace
