#pragma once
// Both local stand-in server programs on free loopback ports, and the client's arguments to play
// against them.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace e2e {

inline std::string serverResources() { return std::string(VESK_SOURCE_DIR) + "/Resources"; }

// The port in "... on 127.0.0.1:PORT ..." of the line starting with `prefix`.
inline int portAfter(const std::string& out, const std::string& prefix) {
    size_t at = out.find(prefix);
    if (at == std::string::npos) return 0;
    size_t colon = out.find("127.0.0.1:", at);
    return colon == std::string::npos ? 0 : std::atoi(out.c_str() + colon + 10);
}

// Both stand-in servers as programs, on free ports.
struct Servers {
    Servers()
        : game({VESK_DEVGAME, "--port", "0", "--control-port", "0", "--resources", serverResources()}) {
        if (!game.waitForOutput("control port on 127.0.0.1:", 10s)) return;
        gamePort = portAfter(game.out, "game server on ");
        controlPort = portAfter(game.out, "control port on ");
        web = std::make_unique<ChildProcess>(std::vector<std::string>{
            VESK_DEVWEB, "--port", "0", "--resources", serverResources(), "--game-port", std::to_string(gamePort)});
        if (web->waitForOutput("web service on http://127.0.0.1:", 10s)) webPort = portAfter(web->out, "web service on ");
    }
    bool up() const { return gamePort > 0 && controlPort > 0 && webPort > 0; }
    // Keeps their pipes read while the client runs.
    void drain() {
        game.pump(0);
        if (web) web->pump(0);
    }
    // Without a script (empty) the client runs until stopped.
    std::vector<std::string> clientArgs(const TempDir& dir, const std::string& script) const {
        const std::string site = "http://127.0.0.1:" + std::to_string(webPort) + "/";
        std::vector<std::string> args = {VESK_CLIENT, "--resources", serverResources(), "--writable", dir.path + "/w",
                                         "--web", site + "VeskManager/", "--website", site, "--control-port",
                                         std::to_string(controlPort), "--log", dir.path + "/client.log", "--seconds",
                                         "600"};
        if (!script.empty()) args.insert(args.end(), {"--script", script});
        return args;
    }

    ChildProcess game;
    std::unique_ptr<ChildProcess> web;
    int gamePort = 0, controlPort = 0, webPort = 0;
};

} // namespace e2e
