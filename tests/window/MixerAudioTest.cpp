// The audio engine sounding through SDL2_mixer, heard through SDL's disk audio driver (no sound card,
// no display): the recorded state stays the engine's own, a missing or broken file is a log line and
// silence, and an engine shut down plays again at the next play.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/AudioOutput.h"
#include "platform/engine/Platform.h"
#include "platform/testing/TestDriver.h"
#include "platform/window/MixerAudio.h"
#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/DiskAudio.h"

namespace {

using namespace std::chrono_literals;

// Ties the engine to a mixer whose output goes to a file in a temporary folder, so that sound can
// be counted as samples. The engine is a single shared object, while mixer, folder and log are new
// for each test.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio.path = dir.path + "/out.raw";
        // Read when the sound device opens, at the first play.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.path.c_str(), 1);
        dir.file("broken.mp3", "ID3 this is no sound at all");
        eng::FileUtils::getInstance()->setSearchPaths({dir.path, std::string(VESK_SOURCE_DIR) + "/Resources"});
        // The sink holds a pointer to this fixture and has to be taken out before the fixture
        // goes.
        eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
        eng::setAudioOutput(&mixer);
    }
    void TearDown() override {
        // The engine lets go of the mixer before the mixer closes, so no later call can reach it.
        // The log sink goes last, while the list it writes to is still there.
        eng::setAudioOutput(nullptr);
        mixer.shutDown();
        eng::setLogSink(nullptr);
    }
    // Loud samples written over the next `how` of real time.
    size_t heard(std::chrono::milliseconds how = 700ms) {
        // Without this wait, sound mixed before a pause or stop would still be counted and a
        // silent stretch could seem loud. With the default length a call takes about a second.
        std::this_thread::sleep_for(300ms); // what was mixed before
        size_t from = audio.written();
        std::this_thread::sleep_for(how);
        return audio.loudSamples(from, audio.written());
    }
    bool loggedLine(const std::string& part) const {
        for (const auto& l : logged)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    eng::TestDriver driver;
    e2e::TempDir dir;
    e2e::DiskAudio audio;
    eng::window::MixerAudio mixer;
    std::vector<std::string> logged;
    // Shared by the whole process, so its state outlives a test.
    eng::SimpleAudioEngine* engine = eng::SimpleAudioEngine::getInstance();
};

TEST_F(MixerAudioTest, MissingOrBrokenMusicIsALogLineAndSilenceWithTheStateKept) {
    engine->playBackgroundMusic("new/music/login.mp3", true);
    EXPECT_GT(heard(), 10000u);
    struct Case {
        const char* file;
        const char* line;
    };
    // One file is not there at all; the other exists, written by the set-up, but holds no sound.
    // They fail at different steps and have their own log lines.
    for (const Case& c : {Case{"new/music/nothing_here.mp3", "audio: music file new/music/nothing_here.mp3 is missing"},
                          Case{"broken.mp3", "audio: music file broken.mp3 does not decode"}}) {
        SCOPED_TRACE(c.file);
        // Emptied so that the line found below comes from this play and not from the case before.
        logged.clear();
        engine->playBackgroundMusic(c.file, true);
        EXPECT_TRUE(loggedLine(c.line));
        EXPECT_EQ(heard(), 0u);
        // The engine's state is what it was asked, as headless.
        EXPECT_EQ(engine->getCurrentMusic(), c.file);
        EXPECT_TRUE(engine->isBackgroundMusicPlaying());
        EXPECT_TRUE(engine->isMusicLooping());
    }
    logged.clear();
    engine->playEffect("no_such_effect.wav");
    EXPECT_TRUE(loggedLine("audio: effect file no_such_effect.wav is missing"));
}

TEST_F(MixerAudioTest, MusicPausesResumesStopsAndPlaysAgainAfterTheEngineIsShutDown) {
    engine->playBackgroundMusic("new/music/world.mp3", true);
    EXPECT_GT(heard(), 10000u);
    engine->pauseBackgroundMusic();
    EXPECT_EQ(heard(), 0u);
    engine->resumeBackgroundMusic();
    EXPECT_GT(heard(), 10000u);
    engine->setBackgroundMusicVolume(0.f); // taken at the next frame
    // No frame runs here to hand the volumes on, so the test does it. Setting the volume on the
    // engine alone would not reach the mixer.
    mixer.followVolumes(engine->getBackgroundMusicVolume(), engine->getEffectsVolume());
    EXPECT_EQ(heard(), 0u);
    engine->setBackgroundMusicVolume(1.f);
    mixer.followVolumes(engine->getBackgroundMusicVolume(), engine->getEffectsVolume());
    EXPECT_GT(heard(), 10000u);
    engine->stopBackgroundMusic();
    EXPECT_EQ(heard(), 0u);

    engine->playBackgroundMusic("new/music/battle.mp3", true);
    // Shut down in the middle of a track. The engine counts as shut down until the next play,
    // which has to open the sound again by itself.
    eng::SimpleAudioEngine::end();
    EXPECT_TRUE(engine->wasShutDown());
    EXPECT_EQ(heard(), 0u);
    engine->playBackgroundMusic("new/music/manor.mp3", false);
    EXPECT_FALSE(engine->wasShutDown());
    EXPECT_GT(heard(), 10000u);
}

TEST_F(MixerAudioTest, EffectsPlayOnChannelsThatPauseResumeAndStop) {
    // Looped, so that silence later on comes from the pause or stop and not from the effect
    // running out.
    const unsigned id = engine->playEffect("new/music/cityin.mp3", true);
    EXPECT_GT(heard(), 10000u);
    engine->pauseEffect(id);
    EXPECT_EQ(heard(), 0u);
    // The effect was paused by its id and is resumed with all the others, so both ways must work
    // on the same channel.
    engine->resumeAllEffects();
    EXPECT_GT(heard(), 10000u);
    engine->setEffectsVolume(0.f);
    mixer.followVolumes(engine->getBackgroundMusicVolume(), engine->getEffectsVolume());
    EXPECT_EQ(heard(), 0u);
    // The volume is back at full before the stop, so the silence that follows is due to the stop.
    engine->setEffectsVolume(1.f);
    mixer.followVolumes(engine->getBackgroundMusicVolume(), engine->getEffectsVolume());
    engine->stopEffect(id);
    EXPECT_EQ(heard(), 0u);
    EXPECT_EQ(engine->playingEffectCount(), 0u);
}

} // namespace
