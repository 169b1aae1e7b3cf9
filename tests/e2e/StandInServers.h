#pragma once
// Both stand-in server programs on free loopback ports (the game server with its control port, for
// "push"), and the shipped scripts the client program plays against them.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace e2e {

inline const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources";
inline std::string serverResources() { return kResources; }

inline std::vector<std::string> shippedScripts() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kResources + "/scripts", ec))
        if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
#ifndef VESK_DEV_BUILD
    // The GM tools exist only in the development build; its own job plays their script.
    out.erase(std::remove(out.begin(), out.end(), "gm_tools"), out.end());
#endif
    std::sort(out.begin(), out.end());
    return out;
}

// The port in "... on 127.0.0.1:PORT ..." of the line starting with `prefix`.
inline int portAfter(const std::string& out, const std::string& prefix) {
    size_t at = out.find(prefix);
    if (at == std::string::npos) return 0;
    size_t colon = out.find("127.0.0.1:", at);
    return colon == std::string::npos ? 0 : std::atoi(out.c_str() + colon + 10);
}

// `gameArgs` go to the game server after the ports and resources, `webArgs` to the web service.
struct Servers {
    explicit Servers(const std::vector<std::string>& gameArgs = {}, const std::vector<std::string>& webArgs = {})
        : game(gameCommand(gameArgs)) {
        if (!game.waitForOutput("control port on 127.0.0.1:", 10s)) return;
        gamePort = portAfter(game.out, "game server on ");
        controlPort = portAfter(game.out, "control port on ");
        std::vector<std::string> webCommand{VESK_DEVWEB, "--port", "0", "--resources", kResources, "--game-port",
                                            std::to_string(gamePort)};
        webCommand.insert(webCommand.end(), webArgs.begin(), webArgs.end());
        web = std::make_unique<ChildProcess>(webCommand);
        if (web->waitForOutput("web service on http://127.0.0.1:", 10s)) webPort = portAfter(web->out, "web service on ");
    }
    static std::vector<std::string> gameCommand(const std::vector<std::string>& extra) {
        std::vector<std::string> c{VESK_DEVGAME, "--port", "0", "--control-port", "0", "--resources", kResources};
        c.insert(c.end(), extra.begin(), extra.end());
        return c;
    }
    bool up() const { return gamePort > 0 && controlPort > 0 && webPort > 0; }
    // Keeps their pipes read while the client runs.
    void drain() {
        game.pump(0);
        if (web) web->pump(0);
    }
    // Without a script (empty) the client runs until stopped.
    std::vector<std::string> clientArgs(const TempDir& dir, const std::string& script, int seconds = 600) const {
        const std::string site = "http://127.0.0.1:" + std::to_string(webPort) + "/";
        std::vector<std::string> args = {VESK_CLIENT, "--resources", kResources, "--writable", dir.path + "/w",
                                         "--web", site + "VeskManager/", "--website", site, "--control-port",
                                         std::to_string(controlPort), "--log", dir.path + "/client.log", "--seconds",
                                         std::to_string(seconds)};
        if (!script.empty()) args.insert(args.end(), {"--script", script});
        return args;
    }

    ChildProcess game;
    std::unique_ptr<ChildProcess> web;
    int gamePort = 0, controlPort = 0, webPort = 0;
};

inline std::string tail(const std::string& text, size_t n = 3000) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

// A test name made of a text: letters and digits, everything else "_".
inline std::string testName(const std::string& text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace e2e
