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
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/StandInServers.h"

using namespace std::chrono_literals;
using e2e::ChildProcess;
using e2e::TempDir;
using namespace e2e;

namespace {

// The reviewed layout findings: "PICTURE: KIND PATH[ | PATH] -- why", where PICTURE is SCRIPT/NAME,
// SCRIPT/* or * (every picture); "placeholder FILE" names a missing picture file wherever it is shown.
struct LayoutException {
    std::string picture, key;
    int line = 0;
};

std::vector<LayoutException> layoutExceptions(std::string* error) {
    std::vector<LayoutException> out;
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/e2e/layout_exceptions.txt");
    if (!in) {
        *error = "tests/e2e/layout_exceptions.txt cannot be read";
        return out;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(": "), why = line.find(" -- ");
        if (colon == std::string::npos || why == std::string::npos || why < colon || why + 4 >= line.size()) {
            *error += "layout_exceptions.txt:" + std::to_string(number) + ": not \"PICTURE: FINDING -- why\"\n";
            continue;
        }
        out.push_back(LayoutException{line.substr(0, colon), line.substr(colon + 2, why - colon - 2), number});
    }
    return out;
}

// "[*]" in a reviewed path stands for any place among same-named siblings ("[3]", or none when alone):
// rows of a list, markers on a map. Another "*" stands for any part of one name ("city*": every city).
bool sameFinding(const std::string& reviewed, const std::string& key, size_t r = 0, size_t k = 0) {
    while (r < reviewed.size()) {
        if (reviewed.compare(r, 3, "[*]") == 0) {
            r += 3;
            if (k < key.size() && key[k] == '[') {
                size_t close = key.find(']', k);
                if (close == std::string::npos) return false;
                k = close + 1;
            }
            continue;
        }
        if (reviewed[r] == '*') {
            for (size_t end = k;; ++end) {
                if (sameFinding(reviewed, key, r + 1, end)) return true;
                if (end >= key.size() || key[end] == '/' || key[end] == ' ') return false;
            }
        }
        if (k >= key.size() || reviewed[r] != key[k]) return false;
        ++r, ++k;
    }
    return k == key.size();
}

bool excuses(const LayoutException& e, const std::string& script, const std::string& picture, const std::string& key) {
    return (e.picture == "*" || e.picture == script + "/*" || e.picture == script + "/" + picture) &&
           sameFinding(e.key, key);
}

// The findings the layout check wrote beside each picture of a run that no reviewed line excuses.
std::string unexcusedFindings(const std::string& writable, const std::string& script, int* pictures) {
    std::string error;
    std::vector<LayoutException> excused = layoutExceptions(&error);
    std::vector<std::string> reports;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(writable, ec)) {
        const std::string name = e.path().filename().string();
        const std::string suffix = ".layout.txt";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            reports.push_back(name.substr(0, name.size() - suffix.size()));
    }
    std::sort(reports.begin(), reports.end());
    *pictures = static_cast<int>(reports.size());
    std::string out = error;
    std::vector<bool> used(excused.size(), false);
    for (const auto& picture : reports) {
        std::ifstream in(writable + "/" + picture + ".layout.txt");
        std::string line;
        while (std::getline(in, line)) {
            const size_t colon = line.find(": ");
            const std::string key = line.substr(0, colon);
            // A missing picture may be named by its file, wherever it is shown.
            const std::string byFile = key.rfind("placeholder ", 0) == 0 && colon != std::string::npos
                                           ? "placeholder " + line.substr(colon + 2)
                                           : std::string();
            bool ok = false;
            for (size_t i = 0; i < excused.size(); ++i)
                if (excuses(excused[i], script, picture, key) ||
                    (!byFile.empty() && excuses(excused[i], script, picture, byFile)))
                    ok = used[i] = true;
            if (!ok) out += script + "/" + picture + ": " + line + "\n";
        }
    }
    // A line of this script's own that no longer matches is only told, so that mending never fails a run.
    for (size_t i = 0; i < excused.size(); ++i)
        if (!used[i] && excused[i].picture.rfind(script + "/", 0) == 0)
            std::cout << "layout_exceptions.txt:" << excused[i].line << ": no longer found in " << script << "\n";
    return out;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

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
    // Every picture reads as a finished game's, but for the reviewed exceptions.
    int pictures = 0;
    const std::string unexcused = unexcusedFindings(dir.path + "/w", GetParam(), &pictures);
    EXPECT_EQ(unexcused, "") << "layout findings in the pictures of " << GetParam()
                             << " (each mended, or reviewed into tests/e2e/layout_exceptions.txt)";
    EXPECT_EQ(pictures, countOf(client.out, "screenshot: ")) << "a layout report beside every picture";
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
