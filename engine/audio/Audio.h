// Audio: the game's music and sound-effect calls, by asset name, over the engine's audio device.
#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Engine;
class AudioDevice;

// Names are resolved through Files. A name that no search path holds makes the call a silent
// no-op (playEffect returns 0), so a missing sound never stops the game. Main thread only.
class Audio {
public:
    explicit Audio(Engine& engine);
    static Audio& getInstance();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // Volumes are clamped to 0..1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_musicVolume; }

    void preloadEffect(const std::string& file);
    // The id to stop the effect with; 0 when nothing was played.
    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void unloadEffect(const std::string& file);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }

private:
    // The full path, "" when missing; found paths are remembered as effects repeat every second.
    const std::string& resolve(const std::string& file);

    AudioDevice& m_device;
    std::unordered_map<std::string, std::string> m_resolved;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace engine
