// Backend interface: music and sound effects. Paths are full paths resolved by Files.
#pragma once

#include <string>

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;

    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0..1

    virtual void preloadEffect(const std::string& path) = 0;
    // Returns an id for stopEffect, 0 when the effect could not be played.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;  // 0..1
};

} // namespace engine
