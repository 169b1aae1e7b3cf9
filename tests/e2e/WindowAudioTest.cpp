// What a player hears in the window: the client on a virtual display with SDL's disk audio driver,
// which writes the mixed output to a file at the pace of real time, so a stretch of the file is a
// stretch of the run.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/DiskAudio.h"
#include "tests/e2e/WindowClient.h"

using namespace std::chrono_literals;

namespace {

constexpr size_t kBytesPerSecond = e2e::DiskAudio::kBytesPerSecond;

class WindowAudio : public e2e::WindowClient {
protected:
    void SetUp() override {
        WindowClient::SetUp();
        audio.path = dir.path + "/audio.raw";
    }
    void startWithSound(const std::string& script) {
        start(script, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio.path});
    }
    size_t written() const { return audio.written(); }
    size_t loudSamples(size_t from, size_t to) const { return audio.loudSamples(from, to); }
    e2e::DiskAudio audio;
};

TEST_F(WindowAudio, TheLoginMusicSoundsAndIsSilentWhileTheWindowIsHidden) {
    startWithSound("");
    ASSERT_TRUE(progress("scene: Scene: LoginLayer2#99999")) << shown();
    const unsigned long window = x11.windowOf(client->pid());
    ASSERT_NE(window, 0u) << shown();
    settle(3000ms);
    const size_t playing = written();
    ASSERT_GT(playing, kBytesPerSecond) << "the disk audio file grows with the run";
    EXPECT_GT(loudSamples(playing - kBytesPerSecond, playing), 10000u) << shown();

    // Hidden, as a window manager hides a minimized window: the application is in the background.
    // (Without a window manager on the virtual display, a request to minimize reaches nobody.)
    ASSERT_EQ(x11.run({"xdotool", "windowunmap", std::to_string(window)}), 0);
    settle(2000ms); // a frame notices, then the mixer's buffers run out
    const size_t hidden = written();
    settle(2000ms);
    EXPECT_EQ(loudSamples(hidden, written()), 0u) << shown();

    ASSERT_EQ(x11.run({"xdotool", "windowmap", std::to_string(window)}), 0);
    settle(2000ms);
    const size_t back = written();
    settle(2000ms);
    EXPECT_GT(loudSamples(back, written()), 10000u) << shown();

    ASSERT_TRUE(x11.askToClose(window));
    EXPECT_EQ(exitStatus(), 0) << shown();
}

TEST_F(WindowAudio, TheMusicBoxOffInTheSettingsLeavesTheRestOfAScriptSilent) {
    // The first run to the world map, then the music box of the base settings.
    std::ifstream firstRun(e2e::serverResources() + "/scripts/first_run.txt");
    std::string firstRunText((std::istreambuf_iterator<char>(firstRun)), std::istreambuf_iterator<char>());
    dir.file("first_run.txt", firstRunText);
    const std::string script = dir.file("music_off.txt",
                                        "include first_run.txt\n"
                                        "print world music\n"
                                        "wait 2\n"
                                        "tap @TopMenu/expandSwitch\n"
                                        "wait 1\n"
                                        "tap @TopMenu/menu3\n"
                                        "waitfor @BaseSet 10\n"
                                        "tap @BaseSet/cbxMusic\n"
                                        "print music off\n"
                                        "wait 4\n");
    startWithSound(script);
    ASSERT_TRUE(progress("world music", 180000ms)) << shown();
    const size_t world = written();
    ASSERT_TRUE(progress("music off", 60000ms)) << shown();
    const size_t before = written();
    EXPECT_GT(loudSamples(world, before), 10000u) << "the world map's music" << shown();
    settle(1500ms); // what the mixer had buffered
    const size_t off = written();
    EXPECT_EQ(exitStatus(), 0) << shown();
    const size_t end = written();
    // The box shuts the audio engine down: the device writes nothing more, or only silence, while the
    // script goes on for seconds.
    EXPECT_EQ(loudSamples(off, end), 0u) << shown();
}

} // namespace
