// Every script in Resources/scripts played by the client program, each from a fresh writable folder
// against both stand-in server programs on free loopback ports (the game server with its control
// port, for "push").
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/StandInServers.h"

using namespace std::chrono_literals;
using e2e::ChildProcess;
using e2e::TempDir;
using namespace e2e;

namespace {

class ShippedScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScript, PlaysToItsEndAgainstBothStandInServers) {
    const std::string script = kResources + "/scripts/" + GetParam() + ".txt";
    Servers servers;
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    TempDir dir;
    ChildProcess client(servers.clientArgs(dir, script));
    const int status = client.wait(0, 660s, [&] { servers.drain(); });
    EXPECT_EQ(status, 0) << client.err << "\n--- client ---\n"
                         << tail(client.out) << "\n--- game server ---\n"
                         << tail(servers.game.out);
    EXPECT_NE(client.out.find("script done: " + script), std::string::npos) << tail(client.out);
    // Every picture a script takes is of a screen it reached, none behind an "if" that did not hold.
    EXPECT_NE(client.out.find("screenshots skipped: 0\n"), std::string::npos) << tail(client.out);
}

INSTANTIATE_TEST_SUITE_P(Resources, ShippedScript, ::testing::ValuesIn(shippedScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return testName(info.param); });

// The script verb "push" goes through the client's --control-port to the server program, whose
// refusal (nobody logged in yet) fails the script at that line.
TEST(ScriptPush, TheServersAnswerReachesTheScript) {
    Servers servers;
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    TempDir dir;
    const std::string script = dir.file("p.txt", "print before\npush 01_top_message\nprint never\n");
    ChildProcess client(servers.clientArgs(dir, script));
    EXPECT_EQ(client.wait(0, 60s, [&] { servers.drain(); }), 1) << client.err;
    EXPECT_NE(client.err.find("p.txt:2: push 01_top_message: error: no player is logged in"), std::string::npos)
        << client.err;
    EXPECT_EQ(client.out.find("never"), std::string::npos);
}

// With the player on the world map, "push" has the server program send the named push to it.
TEST(ScriptPush, ALoggedInPlayerGetsTheNamedPush) {
    Servers servers;
    ASSERT_TRUE(servers.up()) << servers.game.out << servers.game.err;
    TempDir dir;
    std::ifstream firstRun(kResources + "/scripts/first_run.txt");
    std::stringstream text;
    text << firstRun.rdbuf() << "\npush 02_person_message\nwait 0.5\n";
    const std::string script = dir.file("p.txt", text.str());
    ChildProcess client(servers.clientArgs(dir, script));
    EXPECT_EQ(client.wait(0, 300s, [&] { servers.drain(); }), 0) << client.err << tail(client.out);
    EXPECT_NE(client.out.find("push: 02_person_message"), std::string::npos) << tail(client.out);
    servers.drain();
    EXPECT_NE(servers.game.out.find("control push 02_person_message to 1 users"), std::string::npos)
        << tail(servers.game.out);
    EXPECT_NE(servers.game.out.find(": person_message"), std::string::npos) << tail(servers.game.out);
}

} // namespace
