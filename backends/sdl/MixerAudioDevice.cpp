/*
 * Plays one music track and many overlapping effects through SDL_mixer. Files are loaded on first
 * use, after a check for damage, and cached by path until unloaded or the device is destroyed.
 * Each started effect gets a fresh id, stored against its mixer channel, so an old id stops
 * nothing once its channel is reused. Until open() succeeds the playback calls do nothing and
 * effects return id 0.
 */
#include "backends/sdl/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "backends/sdl/QuietStderr.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"

namespace engine::sdl {

namespace {

// Maps 0..1 onto the mixer's 0..128 with rounding: 0.3 gives 38.4 and so 38, and 1 or more gives
// full volume.
int toMixerVolume(float volume) {
    if (!(volume >= 0.f)) return 0;  // NaN and negatives mute
    if (volume >= 1.f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

} // namespace

// Playback halts before the music and chunks are freed, and they are freed before the mixer
// closes. A device that never opened has nothing to undo, since open() cleans up after its own
// failures.
MixerAudioDevice::~MixerAudioDevice() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, m] : m_music) Mix_FreeMusic(m);
    for (auto& [path, c] : m_chunks) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioDevice::open(std::string& error) {
    if (m_open) return true;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // 1024 sample frames at 44100 Hz is a buffer of about 23 ms, which bounds how late an effect
    // starts.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("no sound device (") + Mix_GetError() + ")";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const int channels = Mix_AllocateChannels(INITIAL_CHANNELS);
    // One slot per mixer channel, indexed by channel number; 0 means no effect id.
    m_channelIds.assign(static_cast<size_t>(channels), 0);
    m_open = true;
    return true;
}

void MixerAudioDevice::warnOnce(const std::string& path, const char* what) {
    // The kind is part of the key, so a path that fails both as music and as an effect is reported
    // once for each. Only the message is limited: the load itself is tried again on the next call.
    const std::string key = std::string(what) + ':' + path;
    if (m_warned[key]) return;
    m_warned[key] = true;
    logWarning(std::string(what) + " " + path + " could not be loaded: " + Mix_GetError());
}

// The mixer opens a damaged file and plays it as silence without a word: one line says so,
// and the file is never handed to it. A file that cannot be read is left to the mixer's own
// error.
bool MixerAudioDevice::damaged(const std::string& path, const char* what) {
    // The verdict is kept for the life of the device, so a file is read and checked once and its
    // warning appears once.
    if (auto it = m_damaged.find(path); it != m_damaged.end()) return it->second;
    const std::optional<std::vector<uint8_t>> bytes = Files::readFile(path);
    const std::string problem = bytes ? SoundFile::problem(*bytes) : std::string();
    if (!problem.empty()) logWarning(std::string(what) + " " + path + " is damaged and is not played: it " + problem);
    m_damaged[path] = !problem.empty();
    return !problem.empty();
}

Mix_Music* MixerAudioDevice::music(const std::string& path) {
    if (!m_open || path.empty()) return nullptr;
    if (auto it = m_music.find(path); it != m_music.end()) return it->second;
    if (damaged(path, "music")) return nullptr;
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (!loaded) {
        warnOnce(path, "music");
        return nullptr;
    }
    // Only successful loads are cached; the map owns the pointer and the destructor frees it.
    m_music[path] = loaded;
    return loaded;
}

Mix_Chunk* MixerAudioDevice::chunk(const std::string& path) {
    if (!m_open || path.empty()) return nullptr;
    if (auto it = m_chunks.find(path); it != m_chunks.end()) return it->second;
    if (damaged(path, "sound effect")) return nullptr;
    Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
    if (!loaded) {
        warnOnce(path, "sound effect");
        return nullptr;
    }
    m_chunks[path] = loaded;
    return loaded;
}

void MixerAudioDevice::preloadMusic(const std::string& path) { music(path); }

void MixerAudioDevice::playMusic(const std::string& path, bool loop) {
    // The mixer counts repeats after the first play: -1 loops without end, 0 plays once.
    if (Mix_Music* m = music(path)) Mix_PlayMusic(m, loop ? -1 : 0);
}

void MixerAudioDevice::stopMusic() {
    if (m_open) Mix_HaltMusic();
}

void MixerAudioDevice::pauseMusic() {
    if (m_open) Mix_PauseMusic();
}

void MixerAudioDevice::resumeMusic() {
    if (m_open) Mix_ResumeMusic();
}

// Mix_PlayingMusic stays true for a paused track, so the pause state is asked separately.
bool MixerAudioDevice::isMusicPlaying() const { return m_open && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioDevice::setMusicVolume(float volume) {
    if (m_open) Mix_VolumeMusic(toMixerVolume(volume));
}

void MixerAudioDevice::preloadEffect(const std::string& path) { chunk(path); }

unsigned MixerAudioDevice::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // Channel -1 asks the mixer for the first free channel; a negative result means all are busy.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(m_channelIds.size()) < MAX_CHANNELS) {
        // Doubling from 32 gives 64 and then 128, where growth stops. At the limit a further
        // effect is dropped with id 0.
        const int grown = Mix_AllocateChannels(static_cast<int>(m_channelIds.size()) * 2);
        m_channelIds.resize(static_cast<size_t>(grown), 0);
        // New channels start at full volume, so the current effects volume is applied again before
        // one of them plays.
        Mix_Volume(-1, m_effectsVolume);
        channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(m_channelIds.size())) return 0;
    const unsigned id = m_nextId++;
    // When the counter wraps it skips 0, which callers receive as "nothing was started".
    if (m_nextId == 0) m_nextId = 1;
    m_channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

void MixerAudioDevice::stopEffect(unsigned id) {
    if (!m_open || id == 0) return;
    for (size_t channel = 0; channel < m_channelIds.size(); ++channel)
        if (m_channelIds[channel] == id) {
            m_channelIds[channel] = 0;
            Mix_HaltChannel(static_cast<int>(channel));
        }
}

void MixerAudioDevice::pauseAllEffects() {
    if (m_open) Mix_Pause(-1);
}

void MixerAudioDevice::resumeAllEffects() {
    if (m_open) Mix_Resume(-1);
}

void MixerAudioDevice::stopAllEffects() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    // The ids are cleared but the size is kept, because it mirrors the number of allocated
    // channels.
    m_channelIds.assign(m_channelIds.size(), 0);
}

void MixerAudioDevice::unloadEffect(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it == m_chunks.end()) return;
    // A chunk still in a channel must stop before it is freed, or the mixer reads freed memory.
    for (size_t channel = 0; channel < m_channelIds.size(); ++channel)
        if (Mix_GetChunk(static_cast<int>(channel)) == it->second) {
            Mix_HaltChannel(static_cast<int>(channel));
            m_channelIds[channel] = 0;
        }
    Mix_FreeChunk(it->second);
    m_chunks.erase(it);
}

void MixerAudioDevice::setEffectsVolume(float volume) {
    m_effectsVolume = toMixerVolume(volume);
    if (m_open) Mix_Volume(-1, m_effectsVolume);
}

} // namespace engine::sdl
