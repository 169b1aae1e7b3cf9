#pragma once
// A fresh engine and game state, the shipped string table and layouts, a scripted web service and a
// loopback game server over real sockets, and the login scene run the way launch runs it.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/BuildSettings.h"
#include "core/GameApplication.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoginLayer2.h"
#include "login/NoticeLayer.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/HttpClient.h"
#include "platform/engine/Platform.h"
#include "platform/engine/UserDefault.h"
#include "platform/sdk/JPushBridge.h"
#include "platform/sdk/QuickSDK.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/support/common/LoopbackGame.h"
#include "tests/support/common/TestFiles.h"
#include "tests/support/http/HttpTestServer.h"
#include "tests/support/sfs/LoopbackServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ChineseText.h"
#include "ui/ViewInfo.h"
#include "ui/WaitingLayer.h"
#include "ui/WarnBox.h"

namespace logintest {

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using testsupport::HttpTestServer;
using testsupport::pngHeader;
using testsupport::repoResources;
namespace ts = sfs::testserver;

constexpr const char* kZone = "Vesk";
constexpr const char* kListPath = "/VeskManager/interface/serverList!showServerList";


// A version record (pieces joined by "|") and server records, as the web service sends them.
struct ServerListSpec {
    std::string newest = "1.0";  // "verion"
    std::string necessary = "0";
    std::string url = "http://dl.example/new.apk";
    int noticeDate = 0;
    std::vector<std::string> servers;  // JSON objects
};

inline std::string serverJson(int id, const std::string& name, int zone, int port, const std::string& extra = "") {
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"zone\":" + std::to_string(zone) +
           ",\"serial\":" + std::to_string(100 + id) + ",\"beginTime\":1700000000,\"ip\":\"127.0.0.1\",\"port\":" +
           std::to_string(port) + ",\"extension\":\"" + kZone + "\"" + extra + "}";
}

inline std::string serverListJson(const ServerListSpec& s) {
    std::string out = "[{\"version_news\":\"v|update news\",\"url\":\"u|" + s.url + "\",\"verion\":\"v|" + s.newest +
                      "\",\"isNecessary\":\"n|" + s.necessary + "\",\"noticeNewDate\":" + std::to_string(s.noticeDate) +
                      "}";
    for (const auto& srv : s.servers) out += "," + srv;
    return out + "]";
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<eng::ui::UiTestDriver>();
        // Pictures of the widgets the screens make in code, so that they have a size to tap.
        const std::string res = driver->writablePath() + "res/";
        for (const auto& p : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"new/login/kuang0.png", {160, 60}},
                 {"new/login/kuang1.png", {160, 60}},
                 {"new/login/kuang2.png", {280, 60}},
                 {"new/login/zoneIcon.png", {80, 80}},
                 {"new/login/btn_notic.png", {70, 70}},
                 {"new/login/btn_notic1.png", {70, 70}},
                 {"new/public/lowerLine1.png", {120, 36}},
                 {"new/public/lowerLine2.png", {120, 36}},
                 {"new/public/lowerLine3.png", {96, 30}},
                 {"new/public/lowerLine4.png", {96, 30}},
                 {"new/gui/selected01.png", {36, 36}},
                 {"new/gui/selected02.png", {36, 36}},
                 {"new/public/inputbox.png", {40, 40}},
                 {"new/public/close.png", {72, 72}},
             })
            testsupport::writeFileUnder(res, p.first, pngHeader(p.second.first, p.second.second));
        eng::FileUtils::getInstance()->setSearchPaths({res, repoResources()});
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
        testsupport::resetPlayerState();
        PluginChannel::getInstance()->resetForTests();
        sdk::QuickSDKStandIn::reset();
        sdk::JPushBridge::reset();
        eng::clearOpenedURLs();
        gIsAnySdkLogined = false;
        gIsSdkLoaded = false;
        gIsLocal = false;
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        BuildSettings::getInstance()->load("config/build.json");
        BuildSettings::getInstance()->website = web.url("/");
        serverUrl = web.url("/VeskManager/");

        game = std::make_unique<ts::LoopbackServer>(testsupport::gameServerConfig(kZone));
        game->setLoginHandler([this](const ts::LoginAttempt& a) {
            std::lock_guard<std::mutex> lk(loginMu);
            logins.push_back(a);
            return ts::LoginResult::accept();
        });
        LoginLayer2::registerWithChannel();
    }

    void TearDown() override {
        driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; });
        // After every flow: whatever passwords the store holds, the file holds none in clear.
        expectNoClearPassword({store()->getStringForKey("password"), store()->getStringForKey("tmp_password")});
        MyListener::getInstance()->resetForTests();
        eng::ui::purgePictureCache();
        game.reset();
        PluginChannel::setLoginScreen({});
        sdk::QuickSDKStandIn::reset();
        DataCacheManager::getInstance()->resetForTests();
        driver.reset();
    }

    // Replaces a string-table entry for this test (SetUp reloads the shipped table).
    void setText(const char* key, const char* value) { globalString[key] = Variant(value); }

    // The server list, and an empty notice page for a board that opens by itself.
    void scriptList(const ServerListSpec& s) {
        web.onJson(kListPath, serverListJson(s));
        web.onJson("/VeskManager/NoticeAction_pageNoticeTitle.action", R"({"rows":[],"totalCount":0})");
    }
    // One server in zone 1 on the loopback game server, no update, no unread notices.
    void scriptDefaultList() {
        ServerListSpec s;
        s.noticeDate = 5;
        s.servers = {serverJson(7, "Alpha", 1, game->port())};
        scriptList(s);
        store()->setIntegerForKey("noticeNewDate", 5);
    }

    // Runs the login scene as launch does and lets its first-frame request be answered.
    LoginLayer2* openLogin() {
        driver->runScene(GameApplicationFirstScene());
        settle();
        settle();
        return login();
    }
    // The first scene of launch.
    static eng::Scene* GameApplicationFirstScene() { return GameApplication::launchHooks().firstScene(); }
    std::vector<ts::LoginAttempt> gameLogins() {
        std::lock_guard<std::mutex> lk(loginMu);
        return logins;
    }

    void settleWeb() {
        ASSERT_TRUE(driver->runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; }));
    }
    // Taps a widget at a name path below the login layer, then lets web replies land.
    bool tap(const std::string& path) {
        bool took = driver->tapWidget(path);
        settle();
        return took;
    }
    // One frame (next-frame requests go out), then every web reply lands.
    void settle() {
        driver->frame();
        settleWeb();
    }
    void closePopup(PopBox* p) {
        p->removeSelf(p);
        settle();
    }
    bool type(const std::string& path, const std::string& text) { return driver->typeInto(path, text); }

    LoginLayer2* login() const { return dynamic_cast<LoginLayer2*>(scene()->getChildByTag(kLoginLayerTag)); }
    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    eng::UserDefault* store() const { return eng::UserDefault::getInstance(); }
    PopBox* plainPopup() const { return dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag)); }
    std::string popText() const {
        PopBox* p = plainPopup();
        return p && p->label ? p->label->getString() : "";
    }
    // Pop-ups with a closing callback (untagged).
    std::vector<PopBox*> callbackPopups() const {
        std::vector<PopBox*> out;
        for (auto* c : scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(c))
                if (p->getTag() != kPopBoxTag) out.push_back(p);
        return out;
    }
    NoticeLayer* noticeBoard() const {
        return login() ? dynamic_cast<NoticeLayer*>(login()->getChildByTag(LoginLayer2::kNoticeBoardTag)) : nullptr;
    }
    // Closes what a tap anywhere closes, and lets it go.
    void dismissPopups() {
        for (PopBox* p : callbackPopups()) p->removeSelf(p);
        if (PopBox* p = plainPopup()) p->removeSelf(p);
        driver->frame();
        settleWeb();
    }
    // The settings file never holds a password in clear: neither what would be written nor the file.
    void expectNoClearPassword(const std::vector<std::string>& secrets) {
        ASSERT_TRUE(store()->flush());
        std::ifstream in(store()->getStoreFilePath(), std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(file.empty());
        const std::string pending = store()->getRawStoreText();
        for (const std::string* text : std::initializer_list<const std::string*>{&file, &pending}) {
            for (const auto& secret : secrets) {
                if (secret.empty()) continue;
                // A value kept in clear would stand alone between the plist's tags.
                EXPECT_EQ(text->find(">" + secret + "<"), std::string::npos) << "in clear: " << secret;
                if (secret.size() >= 8) {
                    EXPECT_EQ(text->find(secret), std::string::npos) << "in clear: " << secret;
                }
            }
        }
    }
    // Waits for the client to have logged in to the loopback game server.
    bool waitForGameLogin() {
        return driver->runUntil([] {
            auto* s = MyListener::getInstance()->getServer();
            return s && s->getSmartFox()->isLoggedIn();
        });
    }
    std::vector<HttpTestServer::Request> requestsTo(const std::string& path) const {
        std::vector<HttpTestServer::Request> out;
        for (const auto& r : web.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    std::unique_ptr<eng::ui::UiTestDriver> driver;
    HttpTestServer web;
    std::unique_ptr<ts::LoopbackServer> game;
    std::mutex loginMu;
    std::vector<ts::LoginAttempt> logins;
};

} // namespace logintest
