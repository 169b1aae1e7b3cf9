// The stand-in servers a test starts end with that test, even when it dies without its
// destructors (ctest stopped by ^C, or its time-out).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/e2e/StandInServers.h"

using namespace std::chrono_literals;

namespace {

// Reaps `pid` (a child, or an orphan this process took in); -1 when it has not ended in time.
int reap(pid_t pid, std::chrono::seconds timeout, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return 0;
        if (got < 0) return -1;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

TEST(StandInServers, TheyEndWhenTheTestThatStartedThemIsKilled) {
    // The servers' orphans come to this process, so that it can see how they ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t test = fork();
    if (test == 0) {
        close(fds[0]);
        e2e::Servers servers;
        pid_t pids[2] = {servers.up() ? servers.game.pid() : -1, servers.up() ? servers.web->pid() : -1};
        if (write(fds[1], pids, sizeof pids) != sizeof pids) _exit(2);
        raise(SIGKILL);
    }
    close(fds[1]);
    pid_t pids[2] = {-1, -1};
    const ssize_t got = read(fds[0], pids, sizeof pids);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof pids));
    for (pid_t pid : pids) {
        ASSERT_GT(pid, 0) << "the servers did not start";
        // Left running, a server would wait for a client forever.
        if (reap(pid, 30s, status) != 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "server " << pid << " outlived its test";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "server " << pid;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
