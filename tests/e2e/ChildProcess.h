#pragma once
// Child processes for the end-to-end tests: a fresh temporary folder and a program run with its
// output read through pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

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

extern "C" char** environ;

// A program with its stdout and stderr read through pipes; args[0] is its path. `env` changes the
// environment it gets: "NAME=VALUE" sets a variable, a bare "NAME" removes it. It is killed when the
// test that started it dies before its destructor runs (ctest stopped by ^C, or its time-out), so
// no stand-in server is left behind.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string var = *e;
            std::string name = var.substr(0, var.find('='));
            bool changed = false;
            for (const auto& c : env) changed = changed || c.substr(0, c.find('=')) == name;
            if (!changed) environment.push_back(var);
        }
        for (const auto& c : env)
            if (c.find('=') != std::string::npos) environment.push_back(c);
        std::vector<char*> envp;
        for (auto& v : environment) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A parent gone before the request was made is seen by the pid check.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            close(err[0]);
            close(err[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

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
    // `meanwhile` runs between reads (to read other children's pipes, so none of them blocks).
    int wait(int sig = 0, std::chrono::milliseconds timeout = 30000ms, const std::function<void()>& meanwhile = {}) {
        if (sig) kill(pid_, sig);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            pump(20);
            if (meanwhile) meanwhile();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                while (pump(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    // Reads what is there, waiting up to `ms` for it; false once both pipes have ended.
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

    std::string out, err;
    // The signal that ended it, once reaped; 0 when it exited.
    int endSignal = 0;
    pid_t pid() const { return pid_; }
    // Reaps it when it has ended by now.
    bool running() {
        int status = 0;
        if (pid_ > 0 && !reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return pid_ > 0 && !reaped_;
    }

private:

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool reaped_ = false;
};

} // namespace e2e
