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
    // The first run to the world map (the shipped script), then `rest`.
    std::string scriptAfterFirstRun(const std::string& rest) {
        std::ifstream firstRun(e2e::serverResources() + "/scripts/first_run.txt");
        std::string text((std::istreambuf_iterator<char>(firstRun)), std::istreambuf_iterator<char>());
        dir.file("first_run.txt", text);
        return dir.file("then.txt", "include first_run.txt\n" + rest);
    }
    std::string settings() const {
        std::ifstream in(dir.path + "/w/UserDefault.xml");
        std::stringstream stored;
        stored << in.rdbuf();
        return stored.str();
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
    EXPECT_NE(client->out.find("\nwindow closed\nstopped\n"), std::string::npos) << shown();
    EXPECT_NE(settings().find("if_approve_policy"), std::string::npos) << settings();
}

TEST_F(WindowPlay, AWindowDestroyedByAnotherClientIsTheWindowClosedWithTheSettingsKept) {
    start("");
    ASSERT_TRUE(progress("scene: Scene: LoginLayer2#99999")) << shown();
    window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();
    ASSERT_TRUE(progress("request: web: POST", 30000ms, 2)) << shown();
    settle(3000ms);
    click(620, 1014); // the notice board's close button
    settle();
    click(219, 235); // the policy consent, a setting to keep
    settle();
    ASSERT_EQ(x11.run({"xdotool", "windowclose", std::to_string(window)}), 0);
    EXPECT_EQ(exitStatus(), 0) << shown();
    EXPECT_NE(client->out.find("\nwindow closed\nstopped\n"), std::string::npos) << shown();
    EXPECT_EQ(client->err.find("BadWindow"), std::string::npos) << shown();
    EXPECT_NE(settings().find("if_approve_policy"), std::string::npos) << settings();
}

TEST_F(WindowPlay, ALostDisplayEndsTheRunWithStatusZeroAndTheSettingsKept) {
    start("");
    ASSERT_TRUE(progress("scene: Scene: LoginLayer2#99999")) << shown();
    window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();
    ASSERT_TRUE(progress("request: web: POST", 30000ms, 2)) << shown();
    settle(3000ms);
    click(620, 1014);
    settle();
    click(219, 235);
    settle();
    x11.stop();
    EXPECT_EQ(exitStatus(), 0) << shown();
    EXPECT_NE(client->out.find("the display connection was lost: window closed, settings kept"), std::string::npos)
        << shown();
    EXPECT_NE(settings().find("if_approve_policy"), std::string::npos) << settings();
}

TEST_F(WindowPlay, TheWheelOverTheBagsGridTurnsItsPageAndChoosesNoCell) {
    const std::string script = scriptAfterFirstRun(
        "tap #106/menu6\n"
        "waitfor @PackageProp 5\n"
        "expect @PackageProp/pageLabel 1/4\n"
        "print bag open\n"
        "wait 3\n"
        "expect @PackageProp/pageLabel 2/4\n"
        // Nothing was chosen: the use button asks for a prop.
        "tap @PackageProp/btnUse\n"
        "waitfor @PopBox 5\n"
        "expect @PopBox/label 请先选择一个道具。\n");
    start(script);
    ASSERT_TRUE(progress("bag open", 240000ms)) << shown();
    window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();
    // Over the cell of the second row's first prop, a notch down (button 5).
    ASSERT_EQ(x11.run({"xdotool", "mousemove", "--window", std::to_string(window), "150", "540", "click", "5"}), 0);
    EXPECT_EQ(exitStatus(), 0) << shown();
    EXPECT_EQ(servers.game.out.find("user_pro."), std::string::npos) << tail(servers.game.out);
}

TEST_F(WindowPlay, WhatIsTypedIsBookedWhenAClickElsewhereOrEscapeEndsTheEditAndTheNextEscapeAsksToQuit) {
    const std::string script = scriptAfterFirstRun(
        "tap city4029\n"
        "waitfor ring/ringText 5\n"
        "waitgone #126 10\n"
        "wait 0.6\n"
        "tap ring27\n"
        "waitfor @InnerCity2 10\n"
        "waitgone #126 10\n"
        "wait 0.5\n"
        "tap @InnerCity2/building6\n"
        "waitfor @InnerCity2/ring1017 5\n"
        "wait 0.3\n"
        "tap @InnerCity2/ring1017\n"
        "waitfor @ResBuy 5\n"
        "wait 0.6\n"
        "tap @ResBuy/gold_food\n"
        "print typing food\n"
        "wait 6\n"
        "expect @ResBuy/txtSpend 250\n"
        "tap @ResBuy/gold_iron\n"
        "print typing iron\n"
        "wait 6\n"
        "expect @ResBuy/txtSpend 350\n"
        "tap @ResBuy/btnBuy\n"
        "waitgone @ResBuy 10\n"
        "waitgone @PopBox 5\n"
        "print bought\n"
        "waitfor @WarnBox 15\n");
    start(script);
    ASSERT_TRUE(progress("typing food", 240000ms)) << shown();
    window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();
    const std::string w = std::to_string(window);
    keys({"key", "--window", w, "--delay", "50", "--repeat", "4", "BackSpace"});
    keys({"type", "--window", w, "--delay", "80", "250"});
    // The dialog's title, away from every box and button.
    ASSERT_EQ(x11.run({"xdotool", "mousemove", "--window", w, "320", "240", "click", "1"}), 0);
    ASSERT_TRUE(progress("typing iron", 30000ms)) << shown();
    keys({"key", "--window", w, "--delay", "50", "--repeat", "4", "BackSpace"});
    keys({"type", "--window", w, "--delay", "80", "100"});
    keys({"key", "--window", w, "Escape"});
    ASSERT_TRUE(progress("bought", 30000ms)) << shown();
    EXPECT_EQ(count(client->out, "pop-up: WarnBox"), 0u) << "Escape while typing asked to quit" << shown();
    EXPECT_NE(servers.game.out.find("cmd=game_user.buy_res"), std::string::npos) << tail(servers.game.out);
    EXPECT_NE(servers.game.out.find("\"food\":250"), std::string::npos) << tail(servers.game.out);
    EXPECT_NE(servers.game.out.find("\"iron\":100"), std::string::npos) << tail(servers.game.out);
    settle(1000ms);
    keys({"key", "--window", w, "Escape"});
    ASSERT_TRUE(progress("pop-up: WarnBox", 15000ms)) << shown();
    EXPECT_EQ(exitStatus(), 0) << shown();
}

} // namespace
