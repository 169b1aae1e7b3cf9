#pragma once
// A virtual X display for the window tests, on a display number the server picks itself (free, so
// tests in parallel never share one), and the desktop tools that act on its windows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Raster.h"
#include "tests/e2e/ChildProcess.h"

namespace e2e {

// Full path of a program on PATH; empty when it is not there.
inline std::string programPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= dirs.size()) {
        size_t colon = dirs.find(':', pos);
        std::string dir = dirs.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string::npos) break;
        pos = colon + 1;
    }
    return "";
}

bool askWindowToClose(const std::string& display, unsigned long window);

class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "800x1200x24")
        : server_(std::make_unique<ChildProcess>(std::vector<std::string>{
              programPath("Xvfb"), "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"})) {
        // The server writes its display number once it takes connections.
        if (server_->waitForOutput("\n", 20000ms)) display_ = ":" + server_->out.substr(0, server_->out.find('\n'));
    }
    ~Xvfb() { stop(); }
    // Ends the display server: its clients lose their connection.
    void stop() {
        if (!stopped_) server_->wait(SIGTERM, 5000ms);
        stopped_ = true;
    }
    bool up() const { return display_.size() > 1; }
    // ":N"
    const std::string& display() const { return display_; }
    std::string why() const { return programPath("Xvfb").empty() ? "Xvfb is not installed" : server_->err; }
    // The environment change a program needs to open windows here.
    std::vector<std::string> env() const { return {"DISPLAY=" + display_, "WAYLAND_DISPLAY"}; }

    // Runs a tool (xdotool, xwd, convert) on this display; its exit status, with its output in *out.
    int run(std::vector<std::string> args, std::string* out = nullptr, std::chrono::milliseconds timeout = 20000ms) const {
        args[0] = programPath(args[0]);
        ChildProcess tool(args, env());
        int status = tool.wait(0, timeout);
        if (out) *out = tool.out + tool.err;
        return status;
    }

    // The first window of process `pid`, waiting for it to be mapped; 0 when none comes.
    unsigned long windowOf(pid_t pid) const {
        std::string out;
        if (run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)}, &out, 60000ms) != 0)
            return 0;
        return std::strtoul(out.c_str(), nullptr, 10);
    }

    // What the window shows now, read back from the server (colours only, opaque).
    bool capture(unsigned long window, const std::string& pngPath, eng::render::Image* out) const {
        const std::string xwdPath = pngPath + ".xwd";
        if (run({"xwd", "-id", std::to_string(window), "-silent", "-out", xwdPath}) != 0) return false;
        if (run({"convert", "xwd:" + xwdPath, "png24:" + pngPath}) != 0) return false;
        return eng::render::loadPng(pngPath, out);
    }

    // What a window manager's close button sends: the window is asked to close (WM_DELETE_WINDOW).
    bool askToClose(unsigned long window) const { return askWindowToClose(display_, window); }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    bool stopped_ = false;
};

} // namespace e2e
