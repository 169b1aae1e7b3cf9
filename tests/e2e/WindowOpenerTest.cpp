// Web addresses the window hands to the desktop's opener: when none can be started, or the one started
// finds nothing to open the address with, the log names the address so the player can open it by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/Device.h"
#include "platform/window/WindowDevice.h"
#include "tests/e2e/Xvfb.h"

using namespace std::chrono_literals;

namespace {

TEST(WindowOpener, AnAddressNoOpenerCanTakeIsALogLineNamingIt) {
    e2e::Xvfb x11;
    ASSERT_TRUE(x11.up()) << x11.why();
    setenv("DISPLAY", x11.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const char* oldPath = std::getenv("PATH");
    const std::string keepPath = oldPath ? oldPath : "/usr/bin:/bin";

    std::mutex mu;
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) {
        std::lock_guard<std::mutex> lk(mu);
        lines.push_back(l);
    });
    auto logged = [&](const std::string& part) {
        std::lock_guard<std::mutex> lk(mu);
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };

    std::string error;
    auto window = eng::window::WindowDevice::open(64, 64, 1.f, &error);
    ASSERT_TRUE(window) << error;

    struct Case {
        const char* name;
        const char* opener; // the xdg-open on PATH: a shell script's body, or nullptr for none
        bool started;
        bool lineNamingTheAddress;
    };
    const std::vector<Case> cases = {
        {"no opener installed", nullptr, false, true},
        {"an opener that finds no browser", "exit 3", true, true},
        {"an opener that opens it", "exit 0", true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir bin;
        if (c.opener) {
            const std::string path = bin.file("xdg-open", std::string("#!/bin/sh\n") + c.opener + "\n");
            chmod(path.c_str(), 0755);
        }
        // Only the case's folder: the machine's own xdg-open (in /usr/bin, and /bin where that is a link to it)
        // must not stand in for the opener a case leaves out.
        setenv("PATH", bin.path.c_str(), 1);
        {
            std::lock_guard<std::mutex> lk(mu);
            lines.clear();
        }
        const std::string url = "http://127.0.0.1:9/notice/" + std::to_string(++n);
        EXPECT_EQ(window->openURL(url), c.started);
        // The opener's end is collected at the start of the frames after it.
        for (int i = 0; i < 100; ++i) {
            window->beginFrame();
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(logged(url), c.lineNamingTheAddress);
    }
    setenv("PATH", keepPath.c_str(), 1);
    eng::setLogSink(nullptr);
}

} // namespace
