/*
 * Runs the application's frame loop and connects the game to its surroundings: the browser, sound
 * and the Java side. A request is noted in the service's own state and, where something is there
 * to take it, passed on: sound to the installed output, an address to the current device, a Java
 * call to its handler. The URL log and the two singletons are built on first use and register a
 * reset hook with the director at that moment, so a reset empties what they recorded.
 */
#include "platform/engine/Platform.h"

#include <cstdlib>
#include <thread>

#include "platform/base/Log.h"
#include "platform/engine/AudioOutput.h"
#include "platform/engine/Device.h"
#include "platform/engine/Director.h"

namespace eng {

// ---- Application ----

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }

Application::~Application() {
    // A newer application may have taken the slot since, and destroying the older one must not
    // clear it.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

// Time here is virtual: each pass adds the director's animation interval, whatever the clock says.
// With a limit of 1 and an interval of 0.25, four frames run; a limit of 0 runs none, and a
// negative one never stops the loop. A refused launch returns 1 before any frame.
int Application::run(double maxSeconds) {
    if (!applicationDidFinishLaunching()) return 1;
    Director* d = Director::getInstance();
    double elapsed = 0;
    while (!d->isEnded()) {
        // The small tolerance keeps rounding in the summed intervals from letting an extra frame
        // through.
        if (maxSeconds >= 0 && elapsed + 1e-9 >= maxSeconds) break;
        d->mainLoop();
        elapsed += d->getAnimationInterval();
        // If an end has been requested, the loop carries on so that mainLoop gets another turn.
        if (!d->isAnimating() && !d->isEndRequested()) break; // headless: nothing would wake us up
    }
    return 0;
}

void Application::enterBackground() { applicationDidEnterBackground(); }
void Application::enterForeground() { applicationWillEnterForeground(); }

namespace {
std::vector<std::string>& urlLog() {
    // The initialiser runs once, so the hook is registered once however often the log is used.
    static auto* urls = [] {
        auto* v = new std::vector<std::string>(); // reachable at exit
        Director::addResetHook([] { clearOpenedURLs(); });
        return v;
    }();
    return *urls;
}
} // namespace

bool openURL(const std::string& url) {
    // Recorded before the empty check, so an empty address appears in the log although the device
    // is not asked and the result is false.
    urlLog().push_back(url);
    eng::log("openURL: %s", url.c_str());
    if (url.empty()) return false;
    return currentDevice()->openURL(url);
}

const std::vector<std::string>& openedURLs() { return urlLog(); }
void clearOpenedURLs() { urlLog().clear(); }

// ---- audio ----

namespace {
AudioOutput* g_audioOutput = nullptr;
}

// Keeps a bare pointer and takes no ownership: the output must stay alive until another one, or
// null, is set here. Null leaves the audio engine with its recorded state alone.
void setAudioOutput(AudioOutput* output) { g_audioOutput = output; }
AudioOutput* audioOutput() { return g_audioOutput; }

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine* instance = [] {
        auto* a = new SimpleAudioEngine(); // never destroyed: reachable at exit
        Director::addResetHook([] { SimpleAudioEngine::getInstance()->resetState(); });
        return a;
    }();
    return instance;
}

void SimpleAudioEngine::end() {
    SimpleAudioEngine* a = getInstance();
    // Music and effects are stopped first, while the output can still take the stop calls; its own
    // shutdown comes last.
    a->stopBackgroundMusic(true);
    a->stopAllEffects();
    a->shutDown_ = true;
    if (g_audioOutput) g_audioOutput->shutDown();
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string&) {}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoop_ = loop;
    musicPlaying_ = true;
    // Clearing the pause matters: otherwise a later resume would act on music that is already
    // playing.
    musicPaused_ = false;
    shutDown_ = false;
    if (g_audioOutput) g_audioOutput->playMusic(file, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    // Without releaseData the file name stays readable after the stop.
    if (releaseData) music_.clear();
    if (g_audioOutput) g_audioOutput->stopMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    // Playing and paused are never both true. Pausing twice, or with nothing playing, returns here
    // and does not reach the output.
    if (!musicPlaying_) return;
    musicPlaying_ = false;
    musicPaused_ = true;
    if (g_audioOutput) g_audioOutput->pauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    // Only paused music resumes; after a stop the flag is false, so this does nothing.
    if (!musicPaused_) return;
    musicPaused_ = false;
    musicPlaying_ = true;
    if (g_audioOutput) g_audioOutput->resumeMusic();
}

unsigned SimpleAudioEngine::playEffect(const std::string& file, bool loop, float, float, float gain) {
    // Ids start at 1 and resetState leaves the counter alone, so an id kept from before a reset
    // does not name a new effect. The pitch and pan arguments are ignored.
    unsigned id = nextEffect_++;
    effects_[id] = Effect{file, loop, false};
    effectHistory_.push_back(file);
    if (!loop) effects_.erase(id); // a one-off sound is over at once in the recorded state
    if (g_audioOutput) g_audioOutput->playEffect(id, file, loop, gain);
    return id;
}

void SimpleAudioEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
    // Forwarded even for an id not in the map, because one-off sounds leave the map at once but
    // may still be sounding in the output.
    if (g_audioOutput) g_audioOutput->pauseEffect(id);
}

void SimpleAudioEngine::pauseAllEffects() {
    for (auto& kv : effects_) {
        kv.second.paused = true;
        if (g_audioOutput) g_audioOutput->pauseEffect(kv.first);
    }
}

void SimpleAudioEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
    if (g_audioOutput) g_audioOutput->resumeEffect(id);
}

void SimpleAudioEngine::resumeAllEffects() {
    for (auto& kv : effects_) {
        kv.second.paused = false;
        if (g_audioOutput) g_audioOutput->resumeEffect(kv.first);
    }
}

void SimpleAudioEngine::stopEffect(unsigned id) {
    effects_.erase(id);
    if (g_audioOutput) g_audioOutput->stopEffect(id);
}

void SimpleAudioEngine::stopAllEffects() {
    // The ids to stop come from the map, so it can be cleared only after this loop.
    if (g_audioOutput)
        for (auto& kv : effects_) g_audioOutput->stopEffect(kv.first);
    effects_.clear();
}

void SimpleAudioEngine::preloadEffect(const std::string&) {}
void SimpleAudioEngine::unloadEffect(const std::string&) {}

size_t SimpleAudioEngine::playingEffectCount() const {
    size_t n = 0;
    // Adds 1 for an effect that is not paused: two looping effects with one paused give 1.
    for (auto& kv : effects_) n += !kv.second.paused;
    return n;
}

void SimpleAudioEngine::resetState() {
    if (g_audioOutput) g_audioOutput->shutDown();
    music_.clear();
    musicPlaying_ = musicPaused_ = musicLoop_ = false;
    musicVolume_ = effectsVolume_ = 1.f;
    effects_.clear();
    effectHistory_.clear();
    shutDown_ = false;
}

// ---- Java bridge ----

JavaBridge* JavaBridge::getInstance() {
    static JavaBridge* instance = [] {
        auto* j = new JavaBridge(); // never destroyed: reachable at exit
        Director::addResetHook([] { JavaBridge::getInstance()->reset(); });
        return j;
    }();
    return instance;
}

std::string JavaBridge::dispatch(Call call) {
    // The call is recorded before the lookup, so unanswered calls are in the list too. The handler
    // key is class, dot, method; the signature plays no part in it.
    calls_.push_back(call);
    auto it = handlers_.find(call.className + "." + call.method);
    if (it == handlers_.end()) return "";
    // The handler gets the local copy, not the element in calls_, which could move if the handler
    // makes another bridge call.
    return it->second(call);
}

void JavaBridge::callStaticVoidMethod(const std::string& cls, const std::string& m, const std::string& sig,
                                      const std::vector<std::string>& args) {
    dispatch(Call{cls, m, sig, args});
}

std::string JavaBridge::callStaticStringMethod(const std::string& cls, const std::string& m, const std::string& sig,
                                               const std::vector<std::string>& args) {
    return dispatch(Call{cls, m, sig, args});
}

int JavaBridge::callStaticIntMethod(const std::string& cls, const std::string& m, const std::string& sig,
                                    const std::vector<std::string>& args) {
    // atoi turns an unanswered call's empty text into 0, and reads "12abc" as 12.
    return std::atoi(dispatch(Call{cls, m, sig, args}).c_str());
}

bool JavaBridge::callStaticBooleanMethod(const std::string& cls, const std::string& m, const std::string& sig,
                                         const std::vector<std::string>& args) {
    std::string r = dispatch(Call{cls, m, sig, args});
    // Exactly these two texts count as true; "TRUE" and an unanswered call give false.
    return r == "true" || r == "1";
}

void JavaBridge::setHandler(const std::string& cls, const std::string& m, Handler h) {
    handlers_[cls + "." + m] = std::move(h);
}

void JavaBridge::reset() {
    calls_.clear();
    handlers_.clear();
}

void JavaBridge::registerNative(const std::string& cls, const std::string& m, NativeEntry entry) {
    natives_[cls + "." + m] = std::move(entry);
}

bool JavaBridge::callNativeFromJavaThread(const std::string& cls, const std::string& m, const std::string& arg) {
    auto it = natives_.find(cls + "." + m);
    if (it == natives_.end()) return false;
    NativeEntry entry = it->second;
    std::thread javaThread([entry, arg] { entry(arg); });
    // The caller blocks here until the entry returns, so an entry that waits for work on the
    // calling thread would deadlock.
    javaThread.join();
    return true;
}

} // namespace eng
