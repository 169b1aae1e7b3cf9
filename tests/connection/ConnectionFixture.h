#pragma once
// A fresh engine and game state against a loopback game server reached over real TCP. Events are
// pumped without advancing the virtual clock, so timers only move when a test says so.
#include "tests/support/common/GameState.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SFS/QuaymarkServer.h"
#include "core/BuildSettings.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/LoadingScene.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/TestDriver.h"
#include "tests/support/sfs/LoopbackServer.h"
#include "ui/PopBox.h"
#include "ui/PopupFunctions.h"
#include "ui/WaitingLayer.h"

namespace conntest {

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using eng::VariantIntMap;
namespace ts = sfs::testserver;

constexpr const char* kZone = "vesk";
constexpr int kWorldRoom = 1;
constexpr int kCountryRoom = 2;
constexpr int kArmyRoom = 3;
constexpr int kOtherRoom = 4;

// A screen stand-in that waits for replies: it records every reply it gets and claims the ones
// whose "cmd" it waits for.
class Probe : public eng::Node {
public:
    static Probe* make(std::string waitsFor) {
        auto* p = new Probe();
        p->waitsFor = std::move(waitsFor);
        p->autorelease();
        return p;
    }
    bool onReply(VariantMap* reply) {
        got.push_back(*reply);
        if (onCall) onCall(reply);
        return eng::vString(*reply, "cmd") == waitsFor;
    }
    std::string waitsFor;
    std::vector<VariantMap> got;
    std::function<void(VariantMap*)> onCall;
};

inline std::string repoResources() { return (std::filesystem::current_path() / "Resources").string(); }

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<eng::TestDriver>();
        eng::FileUtils::getInstance()->setSearchPaths({repoResources()});
        eng::FileUtils::getInstance()->purgeCache();
        testsupport::resetPlayerState();
        isLoaded_global_bool = false;
        g_currentSelectedCity.reset();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        BuildSettings::getInstance()->load("config/build.json");

        ts::ServerConfig cfg;
        cfg.zone = kZone;
        cfg.password = BuildSettings::getInstance()->game_login_password;
        cfg.rooms = {{kWorldRoom, "World", "default", 500, false, true},
                     {kCountryRoom, "Country3", "default", 500, false, true},
                     {kArmyRoom, "Army7", "default", 500, false, true},
                     {kOtherRoom, "Lobby", "default", 500, false, true}};
        server = std::make_unique<ts::LoopbackServer>(cfg);
        server->setLoginHandler([this](const ts::LoginAttempt& a) {
            std::lock_guard<std::mutex> lk(loginMu_);
            loginNames_.push_back(a.userName);
            return refuseLogins ? ts::LoginResult::refuse(refuseCode) : ts::LoginResult::accept();
        });

        auto* store = eng::UserDefault::getInstance();
        store->setStringForKey("server_extension", kZone);
        store->setStringForKey("server_ip", server->host());
        store->setIntegerForKey("server_port", server->port());

        driver->runScene(eng::Scene::create());
    }

    void TearDown() override {
        MyListener::getInstance()->resetForTests();
        server.reset();
        DataCacheManager::getInstance()->resetForTests();
        driver.reset();
    }

    // Delivers the connection's events until pred holds (bounded wall time); the clock stands.
    bool pumpUntil(const std::function<bool()>& pred, double seconds = 5.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            MyListener::getInstance()->updateEvent(0);
            if (pred()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits until every push sent so far has been handled: a clock sync goes last and its
    // time shows when it has arrived. The slot is not touched.
    void settle() {
        marker += 100000;
        auto p = sfs::SFSObject::newInstance();
        p->putInt("time", marker);
        ASSERT_TRUE(server->push(userId, "game_user.res_sync", p));
        ASSERT_TRUE(pumpUntil([&] { return g_serverTime_sec == marker; }));
    }

    // Connects with the stored server and waits for the login.
    void connectAndLogin() {
        size_t before = loginCount();
        MyListener::getInstance()->connect(server->host(), server->port());
        ASSERT_TRUE(pumpUntil([&] { return loginCount() > before; }));
        ASSERT_TRUE(server->waitUntil([&] { return !server->loggedInUsers().empty(); }));
        userId = server->loggedInUsers().back();
        ASSERT_TRUE(pumpUntil([] {
            auto* s = MyListener::getInstance()->getServer();
            return s && s->getSmartFox()->isLoggedIn();
        }));
        // The server puts us in its rooms right after the login; chat needs them joined.
        ASSERT_TRUE(pumpUntil([] {
            auto* s = MyListener::getInstance()->getServer();
            return s && s->getSmartFox()->getJoinedRooms().size() >= 4;
        }));
    }

    void push(const std::string& cmd, const sfs::SFSObjectPtr& params) {
        ASSERT_TRUE(server->push(userId, cmd, params));
        settle();
    }

    // Extension calls the server has received with that command.
    std::vector<ts::ExtensionCall> received(const std::string& cmd) const {
        std::vector<ts::ExtensionCall> out;
        for (const auto& r : server->received()) {
            if (r.controller != 1 || r.action != sfs::action::CALL_EXTENSION || !r.params) continue;
            if (r.params->getUtfString("c") != cmd) continue;
            ts::ExtensionCall c;
            c.cmd = cmd;
            c.params = r.params->getSFSObject("p");
            out.push_back(c);
        }
        return out;
    }

    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    PopBox* plainPopup() const { return dynamic_cast<PopBox*>(scene()->getChildByTag(kPopBoxTag)); }
    // Pop-ups of the running scene, tagged or not.
    std::vector<PopBox*> popups() const {
        std::vector<PopBox*> out;
        for (auto* c : scene()->getChildren())
            if (auto* p = dynamic_cast<PopBox*>(c)) out.push_back(p);
        return out;
    }
    bool hasWaitingLayer() const { return dynamic_cast<WaitingLayer*>(scene()->getChildByTag(126)) != nullptr; }

    std::unique_ptr<eng::TestDriver> driver;
    std::unique_ptr<ts::LoopbackServer> server;
    // Login user names the server saw (its thread writes them).
    size_t loginCount() const {
        std::lock_guard<std::mutex> lk(loginMu_);
        return loginNames_.size();
    }
    std::string lastLoginName() const {
        std::lock_guard<std::mutex> lk(loginMu_);
        return loginNames_.empty() ? "" : loginNames_.back();
    }
    std::atomic<bool> refuseLogins{false};
    std::atomic<int> refuseCode{2};
    int userId = -1;
    int marker = 1000000;

private:
    mutable std::mutex loginMu_;
    std::vector<std::string> loginNames_;
};

} // namespace conntest
