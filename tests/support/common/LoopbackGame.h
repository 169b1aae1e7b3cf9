#pragma once
// The game's connection against a loopback game server over real TCP, as the fixtures set it up.
// Needs vesk_game and vesk_sfs_testserver.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "SFS/QuaymarkServer.h"
#include "core/BuildSettings.h"
#include "core/MyListener.h"
#include "platform/engine/UserDefault.h"
#include "tests/support/sfs/LoopbackServer.h"

namespace testsupport {

// Delivers the connection's events until pred holds (bounded wall time); the clock stands.
inline bool pumpGameEvents(const std::function<bool()>& pred, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MyListener::getInstance()->updateEvent(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A server for zone taking the login password of the build settings already loaded.
inline sfs::testserver::ServerConfig gameServerConfig(const std::string& zone) {
    sfs::testserver::ServerConfig cfg;
    cfg.zone = zone;
    cfg.password = BuildSettings::getInstance()->game_login_password;
    return cfg;
}

// Loads the shipped build settings and starts a server for zone that lets every login in.
inline std::unique_ptr<sfs::testserver::LoopbackServer> acceptingGameServer(const std::string& zone) {
    BuildSettings::getInstance()->load("config/build.json");
    auto server = std::make_unique<sfs::testserver::LoopbackServer>(gameServerConfig(zone));
    server->setLoginHandler(
        [](const sfs::testserver::LoginAttempt&) { return sfs::testserver::LoginResult::accept(); });
    return server;
}

// Keeps the server as the one chosen, as the login screen stores it.
inline void storeGameServer(const sfs::testserver::LoopbackServer& server, const std::string& zone) {
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey("server_extension", zone);
    store->setStringForKey("server_ip", server.host());
    store->setIntegerForKey("server_port", server.port());
}

// Connects the game to the server and waits until both ends see the login.
inline bool connectAndLogIn(const sfs::testserver::LoopbackServer& server) {
    MyListener::getInstance()->connect(server.host(), server.port());
    if (!pumpGameEvents([&] { return !server.loggedInUsers().empty(); })) return false;
    return pumpGameEvents([] {
        auto* s = MyListener::getInstance()->getServer();
        return s && s->getSmartFox()->isLoggedIn();
    });
}

} // namespace testsupport
