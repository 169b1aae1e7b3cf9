#pragma once
// Where the audio engine's sound goes when a device plays it (the desktop window). The engine keeps
// the same state with or without one (what tests read); headless there is none and nothing sounds.
// Volumes are the engine's own state, which the output follows.
#include <string>

namespace eng {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // `file` as the game names it (search paths apply).
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void playEffect(unsigned id, const std::string& file, bool loop, float gain) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    // The engine shut down: everything stops and the sound device closes until the next play.
    virtual void shutDown() = 0;
};

// Not owned; nullptr: state only again.
void setAudioOutput(AudioOutput* output);
AudioOutput* audioOutput();

} // namespace eng
