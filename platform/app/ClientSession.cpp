/*
 * Runs the game application without its usual shell, stepping it frame by frame and reporting its
 * progress as lines of text. launch sets up logging, files and the web observer, starts the
 * application and checks that it has a first scene; it has to succeed before runFor or frame is
 * called. Each frame advances the engine in real or virtual time, then observe compares the scene
 * with the previous frame and reports what is new. Log lines and web requests reach the same
 * output through say. The launched_ flag decides whether teardown has connections to close.
 */
#include "platform/app/ClientSession.h"

#include "platform/app/ControlLine.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "core/BuildSettings.h"
#include "core/GameApplication.h"
#include "core/MyListener.h"
#include "core/StartupData.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/render/FontMetrics.h"
#include "platform/ui/UI.h"
#include "platform/ui/UiTestDriver.h"

namespace client {

namespace {

// logLine matches these prefixes against the start of log lines written elsewhere; if that wording
// changes, the progress lines stop appearing and nothing else reports it.
constexpr const char* kSentPrefix = "sfs: sent ";
constexpr const char* kConnectPrefix = "Send CONNECTION:";
// Longest step of one real-time frame: after a stall the game catches up in steps, not in one jump.
constexpr double kMaxFrameStep = 0.25;

// One lock for both the log and the progress output, shared by all sessions. It is not recursive,
// so the options_.log and options_.out callbacks run under it and must not call back into say or
// logLine.
std::mutex& outMutex() {
    static std::mutex mu;
    return mu;
}

// The first text shown in a pop-up, for the progress line.
std::string firstText(eng::Node* root) {
    // Searches breadth first, so the text nearest the root wins over one nested deeper; empty
    // texts are passed over. The root must not be null.
    std::deque<eng::Node*> q{root};
    while (!q.empty()) {
        eng::Node* n = q.front();
        q.pop_front();
        if (auto* t = dynamic_cast<eng::ui::Text*>(n))
            if (!t->getString().empty()) return t->getString();
        if (auto* l = dynamic_cast<eng::Label*>(n))
            if (!l->getString().empty()) return l->getString();
        for (eng::Node* c : n->getChildren()) q.push_back(c);
    }
    return "";
}

bool isPopup(const std::string& type) { return type == "PopBox" || type == "WarnBox"; }

} // namespace

// One flag for the whole process, atomic so that another thread can set it. While it is set,
// runFor starts no further frame.
std::atomic<bool>& ClientSession::stopFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

ClientSession::ClientSession(ClientOptions options) : options_(std::move(options)) {}

ClientSession::~ClientSession() {
    if (launched_) {
        // Close the game-server connection before the engine goes, so no event outlives it.
        MyListener::getInstance()->resetForTests();
        eng::HttpClient::getInstance()->setSendObserver(nullptr);
    }
    // The application goes before the driver it was launched on, the reverse of the order in
    // launch.
    app_.reset();
    driver_.reset();
    eng::TextureCache::getInstance()->setDeliverAfterFrame(false);
    if (options_.fontMetrics) eng::render::uninstallFontMetrics();
    // The sink calls into this session, so it must not outlive it. Removing it last lets lines
    // logged during the teardown above still come through.
    eng::setLogSink(nullptr);
}

void ClientSession::closeConnections() {
    if (launched_) MyListener::getInstance()->resetForTests();
}

// With a control port the request goes there as "push " plus the name, and the reply text is
// dropped; without one, ScriptHost handles it directly.
bool ClientSession::requestPush(const std::string& name, std::string* error) {
    if (options_.controlPort <= 0) return ScriptHost::requestPush(name, error);
    std::string reply;
    return eng::askControlPort(options_.controlPort, "push " + name, &reply, error);
}

// A recognised line yields a readable progress line first, then every line goes to the log
// unaltered. say takes the output lock itself, so the lock here may only be taken after those
// calls.
void ClientSession::logLine(const std::string& line) {
    auto startsWith = [&line](const char* prefix) {
        return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    };
    if (startsWith(kSentPrefix))
        say("request: game server: " + line.substr(std::char_traits<char>::length(kSentPrefix)));
    else if (startsWith(kConnectPrefix)) {
        std::string address = line.substr(std::char_traits<char>::length(kConnectPrefix)); // "host,port"
        // Only the last comma is replaced, so "host,9933" becomes "host:9933"; a line without a
        // comma is passed on as it is.
        size_t comma = address.rfind(',');
        if (comma != std::string::npos) address[comma] = ':';
        say("connect: game server " + address);
    }
    std::lock_guard<std::mutex> lk(outMutex());
    if (options_.log) options_.log(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

void ClientSession::say(const std::string& line) {
    std::lock_guard<std::mutex> lk(outMutex());
    if (options_.out) {
        options_.out(line);
    } else {
        std::printf("%s\n", line.c_str());
        // Flushed per line so that a reader on a pipe sees progress at once instead of when the
        // buffer fills.
        std::fflush(stdout);
    }
}

// Hides query values for the progress output while keeping the names: "/list?plat=a&token=b"
// becomes "/list?plat=a&token=***". A URL without a query is returned unchanged.
std::string ClientSession::maskedUrl(const std::string& url) {
    size_t q = url.find('?');
    if (q == std::string::npos) return url;
    // Names match exactly, case included. A new parameter is masked until it is listed here.
    static const char* const kShown[] = {"plat", "start", "limit", "id", "channel_code"};
    std::string out = url.substr(0, q + 1);
    std::string query = url.substr(q + 1);
    size_t pos = 0;
    bool firstPair = true;
    // Running up to and including the end lets a query that closes with '&' produce one last empty
    // pair, so the trailing '&' is kept.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (!firstPair) out += '&';
        firstPair = false;
        // Splits at the first '=', so a value that itself contains '=' is masked whole.
        size_t eq = pair.find('=');
        if (eq == std::string::npos) {
            out += pair;
        } else {
            std::string name = pair.substr(0, eq);
            bool shown = false;
            for (const char* k : kShown) shown = shown || name == k;
            out += name + "=" + (shown ? pair.substr(eq + 1) : std::string("***"));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return out;
}

bool ClientSession::launch(std::string* error) {
    // Installed first so that whatever the driver and the application log while starting is
    // caught.
    eng::setLogSink([this](const std::string& line) { logLine(line); });

    driver_ = std::make_unique<eng::ui::UiTestDriver>(options_.writable);
    if (options_.frameWidth > 0 && options_.frameHeight > 0)
        driver_->setFrameSize(static_cast<float>(options_.frameWidth), static_cast<float>(options_.frameHeight));
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({options_.resources});
    files->purgeCache();
    if (options_.fontMetrics) eng::render::installFontMetrics();
    // Pictures take frames to arrive on a device; a screen that loads some is seen for a frame at least.
    eng::TextureCache::getInstance()->setDeliverAfterFrame(true);

    // In place before the application starts, so requests sent during its launch are reported too.
    eng::HttpClient::getInstance()->setSendObserver([this](const eng::HttpRequest& r) {
        const char* method = r.getRequestType() == eng::HttpRequest::Type::POST ? "POST" : "GET";
        say(std::string("request: web: ") + method + " " + maskedUrl(r.getUrl()) + " (" + r.getTag() + ")");
    });

    app_ = std::make_unique<GameApplication>();
    if (!app_->applicationDidFinishLaunching()) {
        if (error) *error = "the application did not launch";
        return false;
    }
    launched_ = true;
    // Launch has chosen the addresses from the build; a run against servers elsewhere replaces them
    // before the first frame, when the login screen asks for the server list.
    if (!options_.webBase.empty()) {
        serverUrl = options_.webBase;
        BuildSettings::getInstance()->web_base_local = options_.webBase;
    }
    if (!options_.website.empty()) BuildSettings::getInstance()->website = options_.website;

    eng::Director* director = eng::Director::getInstance();
    // No frame has run yet, so the first scene may still be waiting as the next one; either
    // counts.
    if (!director->getRunningScene() && !director->getNextScene()) {
        if (error) *error = "the application ran no first scene";
        return false;
    }
    // The three times start equal, so the first frame is due at once and the time spent launching
    // counts neither as a game step nor as run length.
    start_ = lastFrame_ = nextFrame_ = std::chrono::steady_clock::now();
    virtualNow_ = 0;
    say("launched: web service " + maskedUrl(serverUrl) + ", writable folder " + files->getWritablePath());
    return true;
}

void ClientSession::frame() {
    eng::Director* director = eng::Director::getInstance();
    double interval = director->getAnimationInterval();
    if (options_.realTime) {
        auto now = std::chrono::steady_clock::now();
        if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
        // Read again after the sleep, so the step covers the time slept.
        now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - lastFrame_).count();
        dt = std::min(std::max(dt, 0.0), kMaxFrameStep);
        lastFrame_ = now;
        auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(interval));
        // Counting from the planned time keeps the average rate steady when a frame is slightly
        // late. With a step of 16.7 ms and a frame due at 100 ms, starting at 103 ms plans the
        // next for 116.7; starting at 300 ms plans it for 300, so missed frames are not made up in
        // a burst.
        nextFrame_ = std::max(nextFrame_ + step, now);
        director->mainLoop(static_cast<float>(dt));
    } else {
        director->mainLoop();
        // Virtual time advances by the nominal interval whatever the frame really took, so with
        // the short pause below a run can pass faster than real time.
        virtualNow_ += interval;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    observe();
    if (onFrame) onFrame();
}

double ClientSession::now() {
    if (!options_.realTime) return virtualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// A negative run length means no limit; zero is reached as soon as the launch has succeeded.
bool ClientSession::runLengthReached() { return launched_ && runLength_ >= 0 && now() >= runLength_; }

bool ClientSession::stopRequested() { return stopFlag().load() || runLengthReached(); }

// Negative seconds set no limit of their own, and zero runs no frame. The time is checked between
// frames, so a run may overshoot by part of a frame.
void ClientSession::runFor(double seconds) {
    double start = now();
    while (!stopRequested() && !eng::Director::getInstance()->isEnded()) {
        if (seconds >= 0 && now() - start >= seconds) break;
        frame();
    }
}

void ClientSession::observe() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // A transition is a passage between two scenes; the change shows once it is done.
    if (!scene || dynamic_cast<eng::TransitionScene*>(scene)) return;
    if (lastScene_.get() != scene) {
        lastScene_.reset(scene);
        // Forgetting the old layers makes pop-ups already present in the new scene count as new.
        lastLayers_.clear();
        say("scene: " + eng::ScriptRunner::sceneSummary());
    }
    std::vector<eng::WeakRef<eng::Node>> layers;
    for (eng::Node* child : scene->getChildren()) {
        layers.emplace_back(child);
        // Layers are compared by identity, so two pop-ups of the same type are each reported. Only
        // direct children of the scene are looked at.
        bool seen = std::any_of(lastLayers_.begin(), lastLayers_.end(),
                                [child](const eng::WeakRef<eng::Node>& w) { return w.get() == child; });
        if (seen) continue;
        std::string type = eng::ScriptRunner::typeName(child);
        if (isPopup(type)) say("pop-up: " + type + " \"" + firstText(child) + "\"");
    }
    // Replaced on each pass, so a layer that was taken away and later added again is reported
    // anew; the weak references keep no closed layer alive.
    lastLayers_ = std::move(layers);
}

} // namespace client
