/*
 * Builds the world each forum test runs in and gives it the means to drive the windows. SetUp
 * prepares files, player state and the web script, then runs a scene whose TopMenu is the parent
 * under which forum windows are added and found by tag. Tests fill boardPosts and posts, and the
 * web handlers read these maps when a request comes in, so a change counts from the next request
 * on. Frames and replies only advance through the driver: settle() pumps both, and openBoard and
 * dragList end with it.
 */
#pragma once
// A fresh engine with the shipped layouts and string table, picture files of known sizes, a main
// scene holding the main menu, and a loopback web service that plays a small forum: boards of posts
// and posts of entries, paged ten at a time, pictures by name.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "messaging/ForumContent.h"
#include "messaging/ForumLayer.h"
#include "messaging/ForumModel.h"
#include "messaging/ForumReply.h"
#include "messaging/ForumWire.h"
#include "messaging/PostLayer.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/HttpClient.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/GameState.h"
#include "tests/support/common/TestFiles.h"
#include "tests/support/http/HttpTestServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace forumtest {

using eng::Variant;
using eng::VariantMap;
using testsupport::HttpTestServer;

// Serves as both the server's serial and the id of its board, which is how the windows recognise
// their own board.
constexpr int kOwnServer = 7;
constexpr const char* kAccount = "player@example.com";

// Escapes quotes and backslashes only. Other characters, a line break among them, go into the
// reply as they are.
inline std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One entry of a post as the web service lists it.
struct Entry {
    // The defaults make a plain reply without a picture, so a test only sets the fields it is
    // about.
    std::string user = "writer";
    int country = 1;
    std::string content = "text";
    std::string image;
};

class ForumTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<eng::ui::UiTestDriver>();
        // The path comes from the driver, so the driver has to be made first.
        res = driver->writablePath() + "res/";
        // Each picture is a bare PNG header with a fixed size, so positions and row heights in the
        // tests do not depend on the shipped art.
        for (const auto& p : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"new/public/close.png", {72, 72}},
                 {"new/public/frame_big.png", {620, 940}},
                 {"new/public/list_row.png", {420, 64}},
                 {"new/public/list_row_sel.png", {420, 64}},
                 {"new/public/button5.png", {160, 60}},
                 {"new/public/button6.png", {160, 60}},
                 {"new/public/lowerLine1.png", {200, 40}},
                 {"new/public/lowerLine2.png", {200, 40}},
                 {"new/public/inputbox.png", {40, 40}},
                 {"new/public/plus.png", {40, 40}},
                 {"new/public/check_bg.png", {40, 40}},
                 {"new/public/check_mark.png", {40, 40}},
                 {"new/public/popup_boxbg.png", {540, 560}},
                 {"new/menu/louzhu.png", {540, 60}},
                 {"new/menu/zuozhe.png", {540, 60}},
                 {"new/battle/gm.png", {40, 30}},
                 {"new/battle/country1.png", {40, 30}},
                 {"new/battle/country4.png", {40, 30}},
             })
            testsupport::writeFileUnder(res, p.first, testsupport::pngHeader(p.second.first, p.second.second));
        // The written folder stands first, so its pictures are found before shipped ones of the
        // same name.
        eng::FileUtils::getInstance()->setSearchPaths({res, testsupport::repoResources() + "/"});
        // Paths and picture sizes remembered from an earlier test would otherwise be used in place
        // of the files just written.
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
        testsupport::resetPlayerState();
        // Tests put settings of their own in this table, such as the login switch, so it is
        // emptied before the shipped strings are loaded.
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        // The base address carries the same prefix as the paths in scriptForum; a request outside
        // it would find no handler.
        serverUrl = web.url("/VeskManager/");
        g_serverSerial = kOwnServer;
        UserInfo::getInstance()->rank = 20;
        UserInfo::getInstance()->name = "Hero";
        UserInfo::getInstance()->country_id = 3;
        store()->setStringForKey("email_account", kAccount);
        scriptForum();
        // Comes last because the menu is built from the layouts, strings and player state set
        // above.
        runMainScene();
    }
    void TearDown() override {
        // Requests under way are finished first, so that no reply arrives for windows and state
        // that are being taken down.
        driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; });
        MyListener::getInstance()->resetForTests();
        store()->setStringForKey("email_account", "");
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
        globalString.clear();
        // The calls above still use the engine, so the driver goes last.
        driver.reset();
    }

    // ---- the forum the loopback web service plays ----
    std::map<int, int> boardPosts{{kOwnServer, 25}, {9, 3}};  // board id -> number of posts
    // An id missing here is a post that is gone. An entry's place in the list is also its number
    // in the picture file names.
    std::map<int, std::vector<Entry>> posts;                   // post id -> entries, the post first

    static std::string postJson(int id, int board, const std::string& user = "writer", int country = 1) {
        return "{\"id\":" + std::to_string(id) + ",\"title\":\"post " + std::to_string(id) +
               "\",\"type\":20,\"userName\":" + jsonText(user) + ",\"countryId\":" + std::to_string(country) +
               ",\"postTime\":\"2026-12-01\",\"replyTimes\":3,\"viewTimes\":9,\"bbsmodelId\":" +
               std::to_string(board) + "}";
    }
    // The handlers capture this and look the maps up on every request, so tests may add posts
    // after SetUp. A request must carry each parameter read here, as at() throws for a missing
    // one.
    void scriptForum() {
        web.on("POST", "/VeskManager/bbspost!showPostsForClient", [this](const HttpTestServer::Request& r) {
            int board = std::atoi(r.params.at("modelId").c_str());
            int page = std::atoi(r.params.at("pageNo").c_str());
            int total = boardPosts.count(board) ? boardPosts[board] : 0;
            std::string rows;
            // Pages count from 1. With 25 posts, page 3 lists places 20 to 24 and page 4 is empty.
            // The ids are made from the board, so board 9 has posts 9000 to 9002.
            for (int i = (page - 1) * 10; i < total && i < page * 10; ++i)
                rows += (rows.empty() ? "" : ",") + postJson(board * 1000 + i, board);
            return HttpTestServer::Reply{200, "{\"totalCount\":" + std::to_string(total) + ",\"rows\":[" + rows + "]}"};
        });
        web.on("POST", "/VeskManager/bbsreply!showRepliesForClient", [this](const HttpTestServer::Request& r) {
            int post = std::atoi(r.params.at("postId").c_str());
            int page = std::atoi(r.params.at("pageNo").c_str());
            bool oldestFirst = r.params.at("order") == "1";
            if (!posts.count(post)) return HttpTestServer::Reply{200, "{\"fail\":1}"};
            // A copy, so that reversing it leaves the stored order as the test wrote it.
            std::vector<Entry> all = posts[post];
            // Only the replies turn round and the post stays first: e0, e1, e2, e3 becomes e0, e3,
            // e2, e1. This needs at least one entry, so a post must not be added with n of 0.
            if (!oldestFirst) std::reverse(all.begin() + 1, all.end());
            std::string rows;
            for (int i = (page - 1) * 10; i < static_cast<int>(all.size()) && i < page * 10; ++i) {
                const Entry& e = all[i];
                // The time follows the place in the order being served, so newest first it is the
                // latest reply that has "t1".
                rows += std::string(rows.empty() ? "" : ",") + "{\"userName\":" + jsonText(e.user) +
                        ",\"countryId\":" + std::to_string(e.country) + ",\"replyTime\":\"t" + std::to_string(i) +
                        "\",\"content\":" + jsonText(e.content) + ",\"image\":" + jsonText(e.image) + "}";
            }
            // The total includes the post itself: 25 means 24 replies.
            return HttpTestServer::Reply{200, "{\"totalCount\":" + std::to_string(all.size()) + ",\"rows\":[" + rows +
                                                  "]}"};
        });
    }
    // A post of n entries (the post and n - 1 replies) with texts "e0", "e1", ...
    void addPost(int id, int n) {
        // Replaces whatever the id held before, so changes to single entries have to come after
        // this call.
        std::vector<Entry> entries(n);
        for (int i = 0; i < n; ++i) entries[i].content = "e" + std::to_string(i);
        posts[id] = entries;
    }
    // Both caches are emptied, since a picture looked up earlier, or found missing, would keep its
    // old result.
    void picture(const std::string& rel, int w, int h) {
        testsupport::writeFileUnder(res, rel, testsupport::pngHeader(w, h));
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }

    // ---- driving ----
    void runMainScene() {
        eng::Scene* scene = eng::Scene::create();
        menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver->runScene(scene);
    }
    // One frame (next-frame requests go out), then every web reply lands.
    void settle() {
        // One round is not enough, because a reply can lead to another request: a page of entries
        // names pictures, which are then fetched. A failed wait marks the test as failed but only
        // leaves this function, so the caller still runs on.
        for (int i = 0; i < 3; ++i) {
            driver->frame();
            ASSERT_TRUE(driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; }));
        }
    }
    // The post list as the main menu opens it.
    ForumLayer* openBoard(int board) {
        // Like openPost, gives back what stands under the tag after settling, which is nullptr if
        // the list has gone.
        ForumLayer* list = ForumLayer::create(board);
        menu->addChild(list, 20, forum::kPostListTag);
        settle();
        return postList();
    }
    // Drags a list's content up past its bottom (next page) or down past its top (previous page).
    void dragList(eng::ui::ListView* list, float dy) {
        // A positive dy moves the content up towards the next page, a negative one down towards
        // the previous. Any page this asks for has landed on return.
        driver->scrollBy(list, eng::Vec2(0, dy), 8, 1.0);
        settle();
    }
    ForumLayer* postList() const { return dynamic_cast<ForumLayer*>(menu->getChildByTag(forum::kPostListTag)); }
    ForumContent* postWindow() const {
        return dynamic_cast<ForumContent*>(menu->getChildByTag(forum::kPostWindowTag));
    }
    PostLayer* newPostWindow() const { return dynamic_cast<PostLayer*>(menu->getChildByTag(forum::kNewPostTag)); }
    ForumReply* replyWindow() const { return dynamic_cast<ForumReply*>(menu->getChildByTag(forum::kReplyWindowTag)); }
    // Looks at direct children only, and the last match wins, which is the one added latest among
    // equals in z order.
    template <class T>
    T* childOfType(eng::Node* parent) const {
        T* found = nullptr;
        for (eng::Node* n : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) found = t;
        return found;
    }
    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    // Empty both when there is no popup and when it has no label, so a test for "" cannot tell the
    // two apart.
    std::string popText() const {
        auto* p = dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag));
        return p && p->label ? p->label->getString() : "";
    }
    // Popups under a tag other than kPopBoxTag, which popText does not see.
    std::vector<PopBox*> callbackPopups() const {
        std::vector<PopBox*> out;
        for (auto* c : scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(c))
                if (p->getTag() != kPopBoxTag) out.push_back(p);
        return out;
    }
    // Copies in the order of arrival. The path is compared without the query, which is a field of
    // its own.
    std::vector<HttpTestServer::Request> requestsTo(const std::string& path) const {
        std::vector<HttpTestServer::Request> out;
        for (const auto& r : web.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Texts of a widget's children named name, in list order of the rows.
    static std::vector<std::string> rowTexts(eng::ui::ListView* list, const std::string& name) {
        // Rows without such a text are left out, so an index here need not be the row's index in
        // the list.
        std::vector<std::string> out;
        for (eng::ui::Widget* row : list->getItems())
            if (auto* t = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, name))) out.push_back(t->getString());
        return out;
    }
    static std::vector<int> rowTags(eng::ui::ListView* list) {
        std::vector<int> out;
        for (eng::ui::Widget* row : list->getItems()) out.push_back(row->getTag());
        return out;
    }
    eng::UserDefault* store() const { return eng::UserDefault::getInstance(); }
    std::string text(const char* key) const { return g_getText(key); }

    std::unique_ptr<eng::ui::UiTestDriver> driver;
    // Declared after the two maps its handlers read, so it is destroyed before them.
    HttpTestServer web;
    TopMenu* menu = nullptr;
    std::string res;
};

} // namespace forumtest
