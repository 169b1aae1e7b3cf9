/*
 * Plays one piece of music and a set of effects through SDL2_mixer. Both play calls first resolve
 * the file and then open the device on demand, so a missing file does not open it. Decoded effects
 * are cached by full path until shutDown, while a second map ties the caller's effect ids to mixer
 * channels; pausing, resuming and stopping go through channelOf, which tells whether an id still
 * has its channel. Volumes are remembered while the device is closed and applied when it opens.
 */
#include "platform/window/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

namespace eng {
namespace window {

namespace {
// Clamps to 0..1 and scales to SDL_mixer's 0..128: 0.5 gives 64, and 1.7 gives 128.
int mixerVolume(float v) { return static_cast<int>(std::lround(std::min(1.f, std::max(0.f, v)) * MIX_MAX_VOLUME)); }
} // namespace

MixerAudio::~MixerAudio() { shutDown(); }

bool MixerAudio::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        eng::log("audio: no sound device: %s", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        eng::log("audio: cannot open the sound device: %s", Mix_GetError());
        // SDL counts subsystem starts, so the one made above is given back; open_ stays false and
        // the next play tries again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    Mix_Volume(-1, mixerVolume(effectsVolume_));
    return true;
}

std::string MixerAudio::found(const std::string& file, const char* what) {
    auto* files = FileUtils::getInstance();
    std::string full = file.empty() ? "" : files->fullPathForFilename(file);
    if (full.empty() || !files->isFileExist(full)) {
        eng::log("audio: %s file %s is missing: silence", what, file.c_str());
        return "";
    }
    return full;
}

void MixerAudio::playMusic(const std::string& file, bool loop) {
    stopMusic();
    std::string full = found(file, "music");
    if (full.empty() || !open()) return;
    music_ = Mix_LoadMUS(full.c_str());
    if (!music_) {
        eng::log("audio: music file %s does not decode (%s): silence", file.c_str(), Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) eng::log("audio: cannot play %s: %s", file.c_str(), Mix_GetError());
}

void MixerAudio::stopMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerAudio::pauseMusic() {
    if (music_) Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    if (music_) Mix_ResumeMusic();
}

void MixerAudio::followVolumes(float music, float effects) {
    if (music != musicVolume_) {
        musicVolume_ = music;
        if (open_) Mix_VolumeMusic(mixerVolume(music));
    }
    if (effects != effectsVolume_) {
        effectsVolume_ = effects;
        if (open_) Mix_Volume(-1, mixerVolume(effects));
    }
}

int MixerAudio::channelOf(unsigned id) const {
    auto it = effects_.find(id);
    if (it == effects_.end()) return -1;
    // A channel that has ended may carry another effect since.
    const int ch = it->second.channel;
    // Mix_GetChunk can still name the chunk of a channel that has finished, so Mix_Playing is
    // asked as well.
    return Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk ? ch : -1;
}

void MixerAudio::playEffect(unsigned id, const std::string& file, bool loop, float gain) {
    std::string full = found(file, "effect");
    if (full.empty() || !open()) return;
    // A new path inserts a null entry that the load fills through the reference. If the load fails
    // the entry is erased, so no null stays in the cache and a later play tries the file again.
    Mix_Chunk*& chunk = chunks_[full];
    if (!chunk) chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        chunks_.erase(full);
        eng::log("audio: effect file %s does not decode (%s): silence", file.c_str(), Mix_GetError());
        return;
    }
    // Effects that ended leave their entries; forget them before adding one.
    for (auto it = effects_.begin(); it != effects_.end();)
        it = channelOf(it->first) < 0 ? effects_.erase(it) : std::next(it);
    // The count here is of repeats, so 0 plays once; Mix_PlayMusic counts plays, so once is 1
    // there.
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) return; // every channel busy: this one is not heard
    Mix_Volume(ch, mixerVolume(effectsVolume_ * gain));
    effects_[id] = Playing{ch, chunk};
}

void MixerAudio::pauseEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0) Mix_Pause(ch);
}

void MixerAudio::resumeEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0) Mix_Resume(ch);
}

void MixerAudio::stopEffect(unsigned id) {
    const int ch = channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
    effects_.erase(id);
}

// Channels are halted before their chunks are freed, and the chunks are freed before the mixer
// closes. The music needs no open_ check, since it is loaded only after open() succeeded. A second
// call does nothing, and a later play opens the device afresh.
void MixerAudio::shutDown() {
    stopMusic();
    if (!open_) return;
    Mix_HaltChannel(-1);
    effects_.clear();
    for (auto& kv : chunks_) Mix_FreeChunk(kv.second);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

} // namespace window
} // namespace eng
