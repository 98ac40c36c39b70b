// Music and sound effects through SDL_mixer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/backend/AudioDevice.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::sdl {

class MixerAudioDevice final : public AudioDevice {
public:
    MixerAudioDevice() = default;
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    // Opens the sound device; false with the reason in `error` when there is none.
    bool open(std::string& error);
    bool isOpen() const { return m_open; }

    const char* name() const override { return "sdl_mixer"; }
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

    // Mixing channels; more are allocated when all are busy, up to the maximum.
    static constexpr int INITIAL_CHANNELS = 32;
    static constexpr int MAX_CHANNELS = 128;

private:
    Mix_Music* music(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);
    void warnOnce(const std::string& path, const char* what);
    bool damaged(const std::string& path, const char* what);

    bool m_open = false;
    std::map<std::string, Mix_Music*> m_music;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<std::string, bool> m_warned;
    std::map<std::string, bool> m_damaged;  // checked files: true when damaged
    // The effect id each channel was last started with; an id is valid while its channel plays it.
    std::vector<unsigned> m_channelIds;
    unsigned m_nextId = 1;
    int m_effectsVolume = 128;
};

} // namespace engine::sdl
