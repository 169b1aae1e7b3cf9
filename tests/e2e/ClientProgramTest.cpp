// The client program itself as a child process: its options, scripts, exit codes and stop signals.
// Its web service address points at a closed port, so no run here talks to a server somebody else
// started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Texture.h"
#include "tests/e2e/ChildProcess.h"
#include "platform/testing/TestDriver.h"

using namespace std::chrono_literals;

namespace {

using e2e::ChildProcess;
using e2e::TempDir;

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources";
const std::string kClosedWeb = "http://127.0.0.1:1/VeskManager/";

// The client program with its output read through pipes.
class Client : public ChildProcess {
public:
    explicit Client(std::vector<std::string> args, const std::vector<std::string>& env = {})
        : ChildProcess(withProgram(std::move(args)), env) {}

private:
    static std::vector<std::string> withProgram(std::vector<std::string> args) {
        args.insert(args.begin(), VESK_CLIENT);
        return args;
    }
};

std::vector<std::string> baseArgs(const TempDir& dir) {
    return {"--resources", kResources, "--writable", dir.path + "/w", "--web", kClosedWeb, "--quiet"};
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(ClientProgram, ScriptRunsToItsEndAndSavesItsPicture) {
    TempDir dir;
    std::string script = dir.file("s.txt", "waitfor @LoginLayer2 10\nscreenshot first\n");
    Client c(with(baseArgs(dir), {"--script", script, "--frame", "720x1280"}));
    EXPECT_EQ(c.wait(), 0) << c.err;
    EXPECT_NE(c.out.find("scene: Scene: LoginLayer2#99999"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("screenshot: " + dir.path + "/w/first.png"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("script done: " + script), std::string::npos) << c.out;
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/w/first.png"));
}

TEST(ClientProgram, FailingScriptsEndWithTheirLineAndAStatus) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"print hello\nwaitfor @Nothing 0.3\nprint never\n", 1, "s.txt:2: timed out after 0.3 s waiting for @Nothing"},
        {"waitfor @LoginLayer2 10\ntype layer1/btnEnter x\n", 1,
         "s.txt:2: type: layer1/btnEnter is neither an edit box nor a text field"},
        {"tap\n", 2, "s.txt:1: tap needs a path"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.script);
        TempDir dir;
        std::string script = dir.file("s.txt", k.script);
        Client c(with(baseArgs(dir), {"--script", script}));
        EXPECT_EQ(c.wait(), k.status);
        EXPECT_NE(c.err.find(k.message), std::string::npos) << c.err;
        EXPECT_EQ(c.out.find("never"), std::string::npos);
    }
}

TEST(ClientProgram, WithoutAScriptItRunsUntilStopped) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        Client c(baseArgs(dir));
        ASSERT_TRUE(c.waitForOutput("scene: Scene: LoginLayer2#99999")) << c.out << c.err;
        EXPECT_EQ(c.wait(sig), 0) << c.err;
        EXPECT_NE(c.out.find("\nstopped\n"), std::string::npos) << c.out;
    }
}

TEST(ClientProgram, RunLengthEndsARun) {
    TempDir dir;
    Client plain(with(baseArgs(dir), {"--seconds", "0.5"}));
    EXPECT_EQ(plain.wait(), 0) << plain.err;
    EXPECT_NE(plain.out.find("run length reached"), std::string::npos) << plain.out;

    // A script still running when the run length ends has failed.
    std::string script = dir.file("s.txt", "wait 30\n");
    Client scripted(with(baseArgs(dir), {"--script", script, "--seconds", "0.5"}));
    EXPECT_EQ(scripted.wait(), 1);
    EXPECT_NE(scripted.err.find("the run length of 0.5 s ended before the script"), std::string::npos)
        << scripted.err;
}

TEST(ClientProgram, BadOptionsAreRefusedBeforeAnythingRuns) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frame", "wide"}, {"--seconds", "-2"}, {"--seconds", "soon"}, {"--bogus"}, {"--script"},
        {"--script", "/nonexistent/script.txt"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        TempDir dir;
        Client c(with(baseArgs(dir), args));
        EXPECT_EQ(c.wait(), 2) << c.err;
        EXPECT_EQ(c.out.find("scene:"), std::string::npos);
    }
}

TEST(ClientProgram, AWindowWithoutADisplayIsRefusedNamingTheVariable) {
    TempDir dir;
    for (const auto& extra : std::vector<std::vector<std::string>>{{"--window"}, {"--window", "--scale", "1"}}) {
        Client c(with(baseArgs(dir), extra), {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(c.wait(), 1) << c.err;
        EXPECT_NE(c.err.find("vesk_client: --window needs a display, but DISPLAY (or WAYLAND_DISPLAY) is not set"),
                  std::string::npos)
            << c.err;
        EXPECT_EQ(c.out.find("scene:"), std::string::npos);
    }
    // The window's options are checked like the others.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--scale", "1"}, {"--window", "--scale", "0"},
                                                                 {"--window", "--scale", "big"}}) {
        Client c(with(baseArgs(dir), bad), {"DISPLAY=:99"});
        EXPECT_EQ(c.wait(), 2) << c.err;
    }
}

// What the program turns on for the device's pacing: a picture load asked for in one frame arrives
// in a later one, so a loading screen shows for a frame at least.
TEST(DevicePacing, AsynchronousLoadsArriveNoSoonerThanTheNextFrame) {
    eng::TestDriver driver;
    auto* cache = eng::TextureCache::getInstance();
    for (bool after : {false, true}) {
        SCOPED_TRACE(after);
        cache->setDeliverAfterFrame(after);
        int arrived = 0;
        cache->addImageAsync("new/none/missing.png", [&](eng::Texture2D*) { ++arrived; });
        // Asked between frames: the coming frame counts as the one that asked. Only the main-thread
        // queue runs here, as within that frame.
        bool sameFrame = driver.pumpUntil([&] { return arrived == 1; }, after ? 0.3 : 5.0);
        EXPECT_EQ(sameFrame, !after);
        driver.frame();
        EXPECT_EQ(arrived, after ? 0 : 1);
        driver.frame();
        EXPECT_EQ(arrived, 1);
        EXPECT_EQ(cache->pendingAsyncLoads(), 0u);
    }
    cache->setDeliverAfterFrame(false);
}

} // namespace
