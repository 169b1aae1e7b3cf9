#pragma once
// The audio engine's sound on the desktop through SDL2_mixer: background music and effects on mixer
// channels. The sound device opens at the first play and closes when the engine is shut down; a file
// that is missing or does not decode gives a log line naming it, and silence.
#include <map>
#include <string>

#include "platform/engine/AudioOutput.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace eng {
namespace window {

class MixerAudio : public AudioOutput {
public:
    MixerAudio() = default;
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(unsigned id, const std::string& file, bool loop, float gain) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void shutDown() override;
    // Takes the audio engine's volumes (once a frame).
    void followVolumes(float music, float effects);

private:
    bool open();
    // The full path of a sound file, or empty (with the log line) when there is none.
    std::string found(const std::string& file, const char* what);
    // The channel still playing effect `id`, or -1.
    int channelOf(unsigned id) const;

    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;
    struct Playing {
        int channel;
        Mix_Chunk* chunk;
    };
    std::map<unsigned, Playing> effects_;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
};

} // namespace window
} // namespace eng
