// The client in a desktop window on a virtual display, played with the desktop's mouse and keyboard
// (xdotool) against both stand-in server programs: through the policy consent, the server list, the
// enter button and role creation to the world map, Escape for the exit dialog, then the window's
// close button ending the run as SIGTERM does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/StandInServers.h"
#include "tests/e2e/Xvfb.h"

using namespace std::chrono_literals;

namespace {

using e2e::ChildProcess;
using e2e::Servers;
using e2e::TempDir;
using e2e::Xvfb;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string tail(const std::string& text, size_t n = 3000) { return text.size() > n ? text.substr(text.size() - n) : text; }

class WindowPlay : public ::testing::Test {
protected:
    // Until the client's progress holds `line` `times` times, reading the servers' pipes meanwhile.
    bool progress(const std::string& line, std::chrono::milliseconds timeout = 30000ms, size_t times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count(client->out, line) < times) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            client->pump(50);
            servers.drain();
        }
        return true;
    }
    // Lets the game run (frames of a sanitizer build are slow: a click lands in the next one).
    void settle(std::chrono::milliseconds how = 1500ms) {
        const auto until = std::chrono::steady_clock::now() + how;
        while (std::chrono::steady_clock::now() < until) {
            client->pump(50);
            servers.drain();
        }
    }
    // A left click at a design point of the 640 x 1136 frame shown at scale 1 (design y runs upwards).
    void click(int x, int y) {
        ASSERT_EQ(x11.run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                           std::to_string(1136 - y), "click", "1"}),
                  0);
    }
    void keys(const std::vector<std::string>& args) {
        std::vector<std::string> cmd = {"xdotool"};
        cmd.insert(cmd.end(), args.begin(), args.end());
        ASSERT_EQ(x11.run(cmd), 0);
    }
    std::string shown() { return "\n--- client ---\n" + tail(client->out) + "\n" + tail(client->err, 1500); }

    Xvfb x11;
    Servers servers;
    TempDir dir;
    std::unique_ptr<ChildProcess> client;
    unsigned long window = 0;
};

TEST_F(WindowPlay, APlayerClicksAndTypesThroughTheFirstRunToTheWorldMapAndClosesTheWindow) {
    ASSERT_TRUE(x11.up()) << x11.why();
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    std::vector<std::string> args = servers.clientArgs(dir, "");
    args.insert(args.end(), {"--window", "--scale", "1"});
    client = std::make_unique<ChildProcess>(args, x11.env());
    ASSERT_TRUE(progress("scene: Scene: LoginLayer2#99999")) << shown();
    window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();

    // A fresh player has unread notices: the board opens over the login screen once they arrive.
    ASSERT_TRUE(progress("request: web: POST", 30000ms, 2)) << shown();
    settle(3000ms);
    click(620, 1014); // the board's close button
    settle();
    click(219, 235); // the policy consent
    settle();
    // The first two presses of the server button only show a hint that closes on a touch.
    for (size_t hint = 1; hint <= 2; ++hint) {
        click(360, 348);
        ASSERT_TRUE(progress("pop-up: PopBox", 15000ms, hint)) << shown();
        settle();
        click(320, 568);
        settle();
    }
    click(360, 348); // the server list
    settle(2000ms);
    click(390, 728); // its first server
    settle();
    click(320, 118); // enter
    ASSERT_TRUE(progress("scene: Scene: CreateRole", 30000ms)) << shown();
    settle();

    // The name box comes with a suggested name: the player clears it and types one.
    click(370, 200);
    settle();
    keys({"key", "--window", std::to_string(window), "--delay", "50", "--repeat", "12", "BackSpace"});
    keys({"type", "--window", std::to_string(window), "--delay", "80", "Pioneer7"});
    keys({"key", "--window", std::to_string(window), "Return"});
    settle();
    click(320, 90); // create the role
    ASSERT_TRUE(progress("scene: Scene: LoadingScene#100", 30000ms)) << shown();
    ASSERT_TRUE(progress("scene: Scene: WorldMap2#101", 60000ms)) << shown();
    EXPECT_NE(servers.game.out.find("\"nick_name\":\"Pioneer7\""), std::string::npos) << tail(servers.game.out);

    // Escape is the back key: on the world map it asks whether to leave the game.
    settle();
    keys({"key", "--window", std::to_string(window), "Escape"});
    ASSERT_TRUE(progress("pop-up: WarnBox", 15000ms)) << shown();

    // The close button ends the run cleanly, the player's settings kept.
    ASSERT_TRUE(x11.askToClose(window));
    EXPECT_EQ(client->wait(0, 60000ms, [&] { servers.drain(); }), 0) << shown();
    EXPECT_NE(client->out.find("\nstopped\n"), std::string::npos) << shown();
    std::ifstream settings(dir.path + "/w/UserDefault.xml");
    std::stringstream stored;
    stored << settings.rdbuf();
    EXPECT_NE(stored.str().find("if_approve_policy"), std::string::npos) << stored.str();
}

} // namespace
