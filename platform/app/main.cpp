// The client program: launches the application headless, runs its frame loop in real time at the
// frame interval and, with a script, plays the player's actions written in it. Progress lines (scene
// changes, pop-ups, requests sent, screenshots) go to stdout, the engine's debug log to stderr or a
// file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "platform/app/ClientSession.h"
#include "platform/app/ScriptRunner.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UserDefault.h"
#include "platform/window/WindowDevice.h"

namespace {

// The text is passed as the format string itself, so a percent sign added to it must be doubled.
// The caller picks the stream: stdout when help was asked for, stderr after a bad command line.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: vesk_client [options]\n"
                 "  --resources DIR   application data (default Resources)\n"
                 "  --writable DIR    settings, screenshots and other files the client writes (default writable)\n"
                 "  --script FILE     player actions to play, one command a line (see below)\n"
                 "  --seconds N       run length; with a script, the script fails when it has not ended by then\n"
                 "                    (default: until the script ends, or without one until stopped)\n"
                 "  --frame WxH       device frame in pixels (default 640x1136)\n"
                 "  --window          play in a desktop window: the left mouse button touches, Escape is the\n"
                 "                    back key, the keyboard types into the open edit box (Return, Escape or a\n"
                 "                    click elsewhere ends the edit), the wheel scrolls lists and turns pages\n"
                 "  --scale F         window pixels per frame pixel (default: as large as fits the desktop)\n"
                 "  --web URL         web service base address in place of the build's (\".../VeskManager/\")\n"
                 "  --website URL     operator's website in place of the build's\n"
                 "  --control-port N  the stand-in game server's control port on 127.0.0.1, for \"push\"\n"
                 "  --log FILE        write the engine's debug log to FILE instead of stderr\n"
                 "  --quiet           drop the engine's debug log\n"
                 "  --tree            print the scene tree at the end\n"
                 "SIGINT and SIGTERM (or closing the window) end the run cleanly.\n"
                 "Script commands: include NAME | tap PATH | tapat PATH X Y | drag PATH X Y DX DY [STEPS] |\n"
                 "  slider PATH PERCENT | hold PATH SECONDS | page PATH next|previous | expect PATH TEXT | push NAME |\n"
                 "  type PATH TEXT | do VERB PATH [ARG] | wait SECONDS |\n"
                 "  waitfor PATH[|PATH...] [SECONDS] | waitgone PATH [SECONDS] | if PATH[|PATH...] / else / end |\n"
                 "  screenshot NAME | back | print TEXT | fail TEXT\n"
                 "  (X Y: points of the node from its lower left; DX DY: screen points; expect waits up to 5 s\n"
                 "  for the text; push asks the --control-port for pushes/NAME.json of the stand-in server)\n"
                 "Paths: names joined by \"/\", \"#TAG\", \"*\" (any one level), \"@Type\" (a node's type).\n");
}

// Setting a flag is all that is done inside the handler, where few calls are allowed. The run then
// ends through the normal tail of main, which still writes the settings.
void onStopSignal(int) { client::ClientSession::stopFlag().store(true); }

// Tells a closed window from a signal, since both raise the same stop flag. It is read after a run
// without a script, to report the cause.
bool windowClosed = false;

// The trailing %c catches leftovers: "640x1136" converts two items and passes, "640x1136px"
// converts three and is refused. Zero or negative sizes are refused as well. The outputs may
// already be overwritten when this returns false, which does no harm here because the caller then
// exits.
bool parseFrame(const char* v, int* w, int* h) {
    char extra = 0;
    return std::sscanf(v, "%dx%d%c", w, h, &extra) == 2 && *w > 0 && *h > 0;
}

} // namespace

int main(int argc, char** argv) {
    client::ClientOptions options;
    options.writable = "writable";
    options.fontMetrics = true;
    std::string scriptFile, logFile;
    // Negative means that no run length was given; the option parser refuses negative numbers, so
    // a user cannot enter this value.
    double seconds = -1;
    bool quiet = false, tree = false, windowed = false;
    // Zero means that no scale was given, as the parser accepts only factors above 0. The window
    // is then sized to fit the desktop.
    float scale = 0;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop's own
        // increment then steps to the next option. Each option must call it once. A missing value
        // ends the process with status 2, which is why the callers need no check.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk_client: %s needs a value\n", a.c_str());
                usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--resources") {
            options.resources = value();
        } else if (a == "--writable") {
            options.writable = value();
        } else if (a == "--script") {
            scriptFile = value();
        } else if (a == "--seconds") {
            const char* v = value();
            char* end = nullptr;
            seconds = std::strtod(v, &end);
            // The whole argument has to be a number: for "10s" the parse stops at the "s", which
            // is not the end of the string, and the option is refused.
            if (!end || *end != '\0' || seconds < 0) {
                std::fprintf(stderr, "vesk_client: --seconds wants a number of seconds, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--frame") {
            const char* v = value();
            if (!parseFrame(v, &options.frameWidth, &options.frameHeight)) {
                std::fprintf(stderr, "vesk_client: --frame wants WIDTHxHEIGHT, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--window") {
            windowed = true;
        } else if (a == "--scale") {
            const char* v = value();
            char* end = nullptr;
            scale = std::strtof(v, &end);
            // Written as !(scale > 0) instead of scale <= 0 so that a NaN, which fails every
            // comparison, is refused too.
            if (!end || *end != '\0' || !(scale > 0.f) || scale > 8.f) {
                std::fprintf(stderr, "vesk_client: --scale wants a factor above 0 and up to 8, not \"%s\"\n", v);
                return 2;
            }
        } else if (a == "--web") {
            options.webBase = value();
        } else if (a == "--website") {
            options.website = value();
        } else if (a == "--control-port") {
            const char* v = value();
            char* end = nullptr;
            long port = std::strtol(v, &end, 10);
            // The range is checked while the value is still a long, before the cast to int, so
            // 70000 is refused and not cut down to some other port.
            if (!end || *end != '\0' || port < 1 || port > 65535) {
                std::fprintf(stderr, "vesk_client: --control-port wants a port number, not \"%s\"\n", v);
                return 2;
            }
            options.controlPort = static_cast<int>(port);
        } else if (a == "--log") {
            logFile = value();
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--tree") {
            tree = true;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "vesk_client: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }

    // Checked after the loop so that the two options may come in either order.
    if (scale > 0.f && !windowed) {
        std::fprintf(stderr, "vesk_client: --scale needs --window\n");
        return 2;
    }
    // An empty name means a display is there. The test applies to windowed runs, so a headless run
    // works on a machine without one. It ends with status 1, as the command line itself was fine,
    // whereas bad options give 2.
    if (windowed && !eng::window::missingDisplay().empty()) {
        std::fprintf(stderr, "vesk_client: --window needs a display, but %s (or WAYLAND_DISPLAY) is not set\n",
                     eng::window::missingDisplay().c_str());
        return 1;
    }

    std::shared_ptr<std::ofstream> logOut;
    if (!logFile.empty()) {
        // A std::function must be copyable and an ofstream is not, so the lambda holds the stream
        // through a shared_ptr: copies of the callback write to the same file, which closes with
        // the last of them. The file is appended to, and flushing after each line keeps the log
        // complete up to a crash. Given together with --quiet, the log file wins.
        logOut = std::make_shared<std::ofstream>(logFile, std::ios::app);
        if (!*logOut) {
            std::fprintf(stderr, "vesk_client: cannot write the log file %s\n", logFile.c_str());
            return 2;
        }
        options.log = [logOut](const std::string& line) { *logOut << line << '\n' << std::flush; };
    } else if (quiet) {
        options.log = [](const std::string&) {};
    }

    struct sigaction sa;
    // Zeroed flags leave SA_RESTART off, so a blocking call that would otherwise be restarted
    // returns when the signal comes and the stop flag can be noticed.
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The window outlives the session: the application's destruction still runs on its device.
    std::unique_ptr<eng::window::WindowDevice> window;
    if (windowed) {
        std::string error;
        // Without --frame the window falls back to the default frame named in the usage text.
        window = eng::window::WindowDevice::open(options.frameWidth > 0 ? options.frameWidth : 640,
                                                 options.frameHeight > 0 ? options.frameHeight : 1136, scale, &error);
        if (!window) {
            std::fprintf(stderr, "vesk_client: %s\n", error.c_str());
            return 1;
        }
        // Closing the window (or another client destroying it) is the player ending the run: the same
        // path as SIGTERM.
        window->onClose = [] {
            windowClosed = true;
            client::ClientSession::stopFlag().store(true);
        };
        // The device is handed over as a plain pointer while the unique_ptr keeps ownership. This
        // comes before the session is built, so the session starts with the window already in
        // place.
        eng::setDevice(window.get());
    }

    client::ClientSession session(options);
    if (window) {
        // Nothing can be drawn any more and the process ends when this returns: keep what matters.
        window->onDisplayLost = [&session] {
            // The flush at the end of main is not reached on this path, so the settings are
            // written here, before the connections are closed.
            eng::UserDefault::getInstance()->flush();
            session.closeConnections();
            session.say("the display connection was lost: window closed, settings kept");
        };
    }
    eng::ScriptRunner runner(session);
    runner.setBusyPath("#126"); // the waiting overlay takes every touch while a reply is awaited
    if (!scriptFile.empty()) {
        std::string error;
        // The script is read before the launch, so a mistyped command ends the program with status
        // 2 before the application has started.
        if (!runner.loadFile(scriptFile, &error)) {
            std::fprintf(stderr, "vesk_client: %s\n", error.c_str());
            return 2;
        }
    }

    std::string error;
    if (!session.launch(&error)) {
        std::fprintf(stderr, "vesk_client: %s\n", error.c_str());
        return 1;
    }
    // Has to come before the run below, since it bounds both the script and the plain frame loop.
    session.setRunLength(seconds);

    int status = 0;
    if (!scriptFile.empty()) {
        eng::ScriptResult result = runner.run();
        session.say("screenshots skipped: " + std::to_string(result.skippedScreenshots));
        // The order of these branches matters, because a stopped result can come from the run
        // length or from a stop request. With --seconds 30 and a script that waits 60, the stop
        // flag is clear and the status is 1, a failed script. After a signal or a closed window
        // the flag is set, and the status is 130 even if the run length was reached as well. What
        // remains is a line that failed, also status 1.
        if (result.ok) {
            session.say("script done: " + scriptFile);
        } else if (result.stopped && session.runLengthReached() && !client::ClientSession::stopFlag().load()) {
            std::fprintf(stderr, "vesk_client: %s:%d: the run length of %g s ended before the script\n",
                         result.file.c_str(), result.line, seconds);
            status = 1;
        } else if (result.stopped) {
            std::fprintf(stderr, "vesk_client: stopped at %s:%d before the script ended\n", result.file.c_str(),
                         result.line);
            status = 130;
        } else {
            std::fprintf(stderr, "vesk_client: %s:%d: %s\n", result.file.c_str(), result.line,
                         result.message.c_str());
            status = 1;
        }
    } else {
        // The -1 sets no length of its own; the limit given by setRunLength and the stop flag end
        // this loop.
        session.runFor(-1);
        // Closing the window also raises the stop flag, so that case prints "window closed" and
        // then "stopped".
        if (windowClosed) session.say("window closed");
        session.say(client::ClientSession::stopFlag().load() ? "stopped" : "run length reached");
    }

    // What the player changed is kept however the run ends.
    eng::UserDefault::getInstance()->flush();
    auto* director = eng::Director::getInstance();
    std::printf("frames: %llu, seconds: %.2f\n", static_cast<unsigned long long>(director->getTotalFrames()),
                session.now());
    // The running scene can be null, for which there is no tree to print. The session is still
    // alive at this point; it is destroyed when main returns.
    if (tree && director->getRunningScene()) std::fputs(eng::describeSceneTree(director->getRunningScene()).c_str(), stdout);
    // Pushes the summary out before the session and the window are torn down.
    std::fflush(stdout);
    return status;
}
