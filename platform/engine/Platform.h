#pragma once
// The application object and the device services around the engine: audio, the system browser and the
// bridge to the Java side. Headless, the services record what they were asked so tests can check it.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

// Opens an address in the system browser; headless it is recorded. Works with or without an Application.
bool openURL(const std::string& url);
const std::vector<std::string>& openedURLs();
void clearOpenedURLs();

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Once, after the engine is up; false stops the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Launches, then runs frames until the director ends. Headless with `maxSeconds` >= 0 it stops after
    // that much virtual time. Returns the process exit status.
    int run(double maxSeconds = -1);
    // What the device does when the player leaves and comes back.
    void enterBackground();
    void enterForeground();

    // Opens an address in the system browser (recorded headless).
    bool openURL(const std::string& url) { return eng::openURL(url); }
    const std::vector<std::string>& getOpenedURLs() const { return eng::openedURLs(); }
};

// Background music and sound effects. Headless: state only.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Shuts the engine down: everything stops.
    static void end();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic() {}
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    bool willPlayBackgroundMusic() const { return true; }
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float v) { musicVolume_ = v; }
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float v) { effectsVolume_ = v; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void pauseEffect(unsigned id);
    void pauseAllEffects();
    void resumeEffect(unsigned id);
    void resumeAllEffects();
    void stopEffect(unsigned id);
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    // ---- state for tests ----
    const std::string& getCurrentMusic() const { return music_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPaused() const { return musicPaused_; }
    size_t playingEffectCount() const;
    const std::vector<std::string>& getEffectHistory() const { return effectHistory_; }
    bool wasShutDown() const { return shutDown_; }
    void resetState();

private:
    SimpleAudioEngine() = default;
    struct Effect {
        std::string file;
        bool loop = false;
        bool paused = false;
    };
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool musicLoop_ = false;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
    std::map<unsigned, Effect> effects_;
    std::vector<std::string> effectHistory_;
    unsigned nextEffect_ = 1;
    bool shutDown_ = false;
};

// Calls into the application's Java part. Headless: each call is recorded and answered by a handler a
// test may install for the class and method.
class JavaBridge {
public:
    struct Call {
        std::string className;
        std::string method;
        std::string signature;
        std::vector<std::string> args;
    };
    using Handler = std::function<std::string(const Call&)>;

    static JavaBridge* getInstance();
    void callStaticVoidMethod(const std::string& cls, const std::string& method, const std::string& signature,
                              const std::vector<std::string>& args = {});
    // Object/text results come back as text ("" when nobody answers).
    std::string callStaticStringMethod(const std::string& cls, const std::string& method,
                                       const std::string& signature, const std::vector<std::string>& args = {});
    int callStaticIntMethod(const std::string& cls, const std::string& method, const std::string& signature,
                            const std::vector<std::string>& args = {});
    bool callStaticBooleanMethod(const std::string& cls, const std::string& method, const std::string& signature,
                                 const std::vector<std::string>& args = {});

    void setHandler(const std::string& cls, const std::string& method, Handler h);
    const std::vector<Call>& getCalls() const { return calls_; }
    // Forgets the recorded calls and the handlers; registered native entries stay, as the native
    // library stays loaded.
    void reset();

    // A native method of a Java class, as the game's native library exports it; its argument is the
    // Java string it is given.
    using NativeEntry = std::function<void(const std::string& arg)>;
    void registerNative(const std::string& cls, const std::string& method, NativeEntry entry);
    // What the Java side does when it calls a native method: runs the entry on a thread of its own
    // and waits for it to return. False when no such entry is registered.
    bool callNativeFromJavaThread(const std::string& cls, const std::string& method, const std::string& arg);

private:
    JavaBridge() = default;
    std::string dispatch(Call call);
    std::vector<Call> calls_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, NativeEntry> natives_;
};

} // namespace eng
