/*
 * Runs the real game and web server programs as child processes and checks that they answer, stop
 * on a signal and refuse a port in use. With port 0 the system picks a free port, which the tests
 * read from the programs' first output lines. The game program has to start first, because the web
 * program is given its port. Child owns the process and the pipe, so a test that stops at a failed
 * ASSERT leaves no server running.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One of the server programs as a child, its stdout read through a pipe.
class Child {
public:
    // With `withErrors` its stderr comes through the same pipe.
    explicit Child(std::vector<std::string> args, bool withErrors = false) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Once the output is redirected both original descriptors are surplus in the child, so
            // they are closed before the program starts.
            dup2(fds[1], STDOUT_FILENO);
            if (withErrors) dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            // execv wants a null-terminated array of pointers. They point into args, which lives
            // until the new program replaces this one.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        // While the parent held the write end, read() would not report the end of output after the
        // child is gone.
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Child() {
        // A child already waited for is skipped, since its process id may belong to another
        // process by now.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }

    // The next whole line of output, or "" after the time-out or the end.
    std::string readLine(std::chrono::milliseconds timeout = 5000ms) {
        // One deadline for the whole call, so output that trickles in without a newline cannot
        // stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // The buffer comes first: a single read may bring several lines, and later calls take
            // them from here without waiting.
            size_t nl = buf_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || fd_ < 0) return {};
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char tmp[512];
            ssize_t n = read(fd_, tmp, sizeof tmp);
            // The output has ended. A last piece without a newline stays in the buffer and is not
            // returned.
            if (n <= 0) return {};
            buf_.append(tmp, static_cast<size_t>(n));
        }
    }

    // Exit code after a stop signal, or -1 when it does not end in time (or ends by a signal).
    int stop(int sig) {
        kill(pid_, sig);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Asks without blocking, so a child that ignores the signal is given up after five seconds
        // and left to the destructor to kill.
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    // Output read but not yet handed out; it may end in the middle of a line.
    std::string buf_;
};

// The searched text is ten characters long, so the digits start at colon + 10, and atoi stops at
// the first character that is no digit. A line without it, such as an empty one after a time-out,
// gives 0, which the tests reject.
int portOf(const std::string& line) {
    size_t colon = line.find("127.0.0.1:");
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 10);
}

} // namespace

TEST(DevPrograms, BothListenOnAFreePortAnswerAndStopCleanlyOnTheirSignals) {
    const std::string resources = std::string(VESK_SOURCE_DIR) + "/Resources";
    // Each signal gets a new pair of programs, since the first pair is gone after its round.
    for (int sig : {SIGTERM, SIGINT}) {
        Child game({VESK_DEVGAME, "--port", "0", "--resources", resources});
        const int gamePort = portOf(game.readLine());
        ASSERT_GT(gamePort, 0);

        Child web({VESK_DEVWEB, "--port", "0", "--resources", resources, "--game-port", std::to_string(gamePort)});
        const int webPort = portOf(web.readLine());
        ASSERT_GT(webPort, 0);
        httplib::Client client("127.0.0.1", webPort);
        auto r = client.Post("/VeskManager/interface/serverList!showServerList?plat=internal", "",
                             "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        // The server list must name the port passed with --game-port, which shows that the web
        // program hands it on.
        EXPECT_NE(r->body.find("\"port\":" + std::to_string(gamePort)), std::string::npos) << r->body;
        // Also takes the request's log line out of the way, so that the next line read is the stop
        // message.
        EXPECT_NE(web.readLine().find("serverList!showServerList"), std::string::npos);

        EXPECT_EQ(web.stop(sig), 0);
        // Can be read after the exit, because the pipe keeps what the program wrote.
        EXPECT_EQ(web.readLine(), "web service stopped");
        EXPECT_EQ(game.stop(sig), 0);
        EXPECT_EQ(game.readLine(), "game server stopped");
    }
}

TEST(DevPrograms, EachRefusesAPortInUseWithAClearMessageAndTheOneThereGoesOn) {
    const std::string resources = std::string(VESK_SOURCE_DIR) + "/Resources";
    Child game({VESK_DEVGAME, "--port", "0", "--control-port", "0", "--resources", resources});
    int gamePort = 0;
    // With a control port the program prints two port lines; the prefix tells them apart, so their
    // order does not matter.
    for (int i = 0; i < 2; ++i) {
        const std::string line = game.readLine(); // the game server's port and the control port's
        if (line.rfind("game server on ", 0) == 0) gamePort = portOf(line);
    }
    ASSERT_GT(gamePort, 0);
    Child web({VESK_DEVWEB, "--port", "0", "--resources", resources, "--game-port", std::to_string(gamePort)});
    const int webPort = portOf(web.readLine());
    ASSERT_GT(webPort, 0);

    struct Case {
        std::vector<std::string> command;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{VESK_DEVWEB, "--port", std::to_string(webPort), "--resources", resources},
         "vesk_devweb: cannot listen on 127.0.0.1:" + std::to_string(webPort) + ": Address already in use"},
        {{VESK_DEVGAME, "--port", std::to_string(gamePort), "--control-port", "0", "--resources", resources},
         "cannot listen on 127.0.0.1:" + std::to_string(gamePort)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[0]);
        // Takes in stderr as well, so the message is found whichever stream it is written to.
        Child second(c.command, true);
        // Reads until readLine() gives "", which happens once the refused program ends and its
        // side of the pipe closes.
        std::string said, line;
        while (!(line = second.readLine()).empty()) said += line + "\n";
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        // Used here to collect the exit code: a signal has no effect on a child that has ended but
        // was not yet waited for.
        EXPECT_EQ(second.stop(SIGTERM), 1);
    }
    // The first web service still answers every request.
    httplib::Client client("127.0.0.1", webPort);
    for (int i = 0; i < 4; ++i) {
        auto r = client.Post("/VeskManager/interface/serverList!showServerList?plat=internal", "",
                             "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        // The second web program was started without --game-port, so this port in the reply ties
        // the answer to the first one.
        EXPECT_NE(r->body.find("\"port\":" + std::to_string(gamePort)), std::string::npos) << r->body;
    }
}
