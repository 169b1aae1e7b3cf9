#pragma once
// The client program in a window on its own virtual display, against both stand-in server programs,
// with its progress lines read as it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/StandInServers.h"
#include "tests/e2e/Xvfb.h"

namespace e2e {

class WindowClient : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11.up()) << x11.why();
        ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    }
    // The client at scale 1 with `script` (empty: none) and `env` on top of the display's.
    void start(const std::string& script, const std::vector<std::string>& env = {}) {
        std::vector<std::string> args = servers.clientArgs(dir, script);
        args.insert(args.end(), {"--window", "--scale", "1"});
        std::vector<std::string> all = x11.env();
        all.insert(all.end(), env.begin(), env.end());
        client = std::make_unique<ChildProcess>(args, all);
    }
    // Until the client's progress holds `line` `times` times, reading the servers' pipes meanwhile.
    bool progress(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30),
                  size_t times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count(client->out, line) < times) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client->pump(50);
            servers.drain();
        }
        return true;
    }
    // Lets the game run (frames of a sanitizer build are slow: an input lands in the next one).
    void settle(std::chrono::milliseconds how = std::chrono::milliseconds(1500)) {
        const auto until = std::chrono::steady_clock::now() + how;
        while (std::chrono::steady_clock::now() < until) {
            client->pump(50);
            servers.drain();
        }
    }
    int exitStatus() {
        return client->wait(0, std::chrono::seconds(60), [&] { servers.drain(); });
    }
    std::string shown() const { return "\n--- client ---\n" + tail(client->out) + "\n" + tail(client->err, 1500); }

    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    static std::string tail(const std::string& text, size_t n = 3000) {
        return text.size() > n ? text.substr(text.size() - n) : text;
    }

    Xvfb x11;
    Servers servers;
    TempDir dir;
    std::unique_ptr<ChildProcess> client;
};

} // namespace e2e
