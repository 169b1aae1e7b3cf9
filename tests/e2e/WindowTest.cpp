// The client in a desktop window on a virtual display, played with the desktop's mouse and keyboard
// (xdotool) against both stand-in server programs: through the policy consent, the server list, the
// enter button and role creation to the world map, Escape for the exit dialog, then the window's
// close button ending the run as SIGTERM does.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/WindowClient.h"

using namespace std::chrono_literals;

namespace {

class WindowPlay : public e2e::WindowClient {
protected:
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
    unsigned long window = 0;
};

TEST_F(WindowPlay, APlayerClicksAndTypesThroughTheFirstRunToTheWorldMapAndClosesTheWindow) {
    start("");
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
    EXPECT_EQ(exitStatus(), 0) << shown();
    EXPECT_NE(client->out.find("\nstopped\n"), std::string::npos) << shown();
    std::ifstream settings(dir.path + "/w/UserDefault.xml");
    std::stringstream stored;
    stored << settings.rdbuf();
    EXPECT_NE(stored.str().find("if_approve_policy"), std::string::npos) << stored.str();
}

} // namespace
