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
#include "platform/testing/TestDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources";
const std::string kClosedWeb = "http://127.0.0.1:1/VeskManager/";

class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "vesk-client-XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name, const std::string& text) const {
        std::string p = path + "/" + name;
        std::ofstream(p) << text;
        return p;
    }
    std::string path;
};

// The program with its stdout and stderr read through pipes.
class Client {
public:
    explicit Client(std::vector<std::string> args) {
        args.insert(args.begin(), VESK_CLIENT);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            close(err[0]);
            close(err[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~Client() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    // Reads until stdout holds `text`; false after the time-out or the end of the output.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 20000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!pump(50)) return out.find(text) != std::string::npos;
        }
        return true;
    }

    // Exit code once it ends by itself (optionally after a signal), -1 when it does not end in time.
    int wait(int sig = 0, std::chrono::milliseconds timeout = 30000ms) {
        if (sig) kill(pid_, sig);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pump(20);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                while (pump(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    std::string out, err;

private:
    // Reads what is there; false once both pipes have ended.
    bool pump(int ms) {
        pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        ::poll(p, 2, ms);
        bool open = false;
        for (int i = 0; i < 2; ++i) {
            char buf[4096];
            ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
            if (n != 0) open = true; // data, or nothing yet (EAGAIN)
        }
        return open;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool reaped_ = false;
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
