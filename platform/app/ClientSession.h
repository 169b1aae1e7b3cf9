#pragma once
// One run of the client: the application launched on the engine, its frame loop paced in real time
// (the program) or on the virtual clock (tests), and the progress lines a person follows a run by:
// each scene change, each pop-up, each request sent to the game server or the web service (names
// and addresses only, never a body or a secret).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/ScriptRunner.h"
#include "platform/engine/Ref.h"

class GameApplication;

namespace eng {
class Node;
class Scene;
namespace ui {
class UiTestDriver;
}
} // namespace eng

namespace client {

struct ClientOptions {
    std::string resources = "Resources";
    // The writable folder; empty takes a fresh temporary one (removed at the end).
    std::string writable;
    // The device frame; 0 keeps 640 x 1136.
    int frameWidth = 0, frameHeight = 0;
    // Overrides of the build's web-service base address and operator's website (servers on other
    // ports); empty keeps the build's.
    std::string webBase;
    std::string website;
    // True: frames follow the wall clock at the frame interval. False: each frame is one interval of
    // virtual time, with a short real pause so network threads keep up (tests).
    bool realTime = true;
    // Real font metrics for texts (the program); tests keep the deterministic estimates.
    bool fontMetrics = false;
    // The stand-in game server's control port on 127.0.0.1 for the script verb "push"; 0: none.
    int controlPort = 0;
    // Progress lines; null prints them to stdout.
    std::function<void(const std::string&)> out;
    // The engine's debug log; null writes it to stderr.
    std::function<void(const std::string&)> log;
};

class ClientSession : public eng::ScriptHost {
public:
    explicit ClientSession(ClientOptions options);
    ~ClientSession() override;
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Sets up the engine and runs the application's launch; false with *error when launch fails or
    // runs no first scene.
    bool launch(std::string* error);

    // ---- ScriptHost ----
    eng::ui::UiTestDriver& driver() override { return *driver_; }
    void frame() override;
    double now() override;
    bool stopRequested() override;
    void say(const std::string& line) override;
    bool requestPush(const std::string& name, std::string* error) override;

    // Closes the game-server connection now (the display is gone and the process ends).
    void closeConnections();

    // Runs frames until stopped or, with `seconds` >= 0, for that long on the session's clock.
    void runFor(double seconds);

    // The run ends once this many seconds have passed on the session's clock (< 0: no limit).
    void setRunLength(double seconds) { runLength_ = seconds; }
    bool runLengthReached();

    // Set from a signal handler: the run ends at the next frame.
    static std::atomic<bool>& stopFlag();
    // Runs after every frame (tests poll their servers there).
    std::function<void()> onFrame;

    // A web address as printed: query values other than harmless ones are masked.
    static std::string maskedUrl(const std::string& url);

private:
    void observe();
    void logLine(const std::string& line);

    ClientOptions options_;
    std::unique_ptr<eng::ui::UiTestDriver> driver_;
    std::unique_ptr<GameApplication> app_;
    eng::WeakRef<eng::Scene> lastScene_;
    std::vector<eng::WeakRef<eng::Node>> lastLayers_;
    std::chrono::steady_clock::time_point start_, lastFrame_, nextFrame_;
    double virtualNow_ = 0;
    double runLength_ = -1;
    bool launched_ = false;
};

} // namespace client
