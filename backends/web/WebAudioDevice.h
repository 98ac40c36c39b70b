// WebAudioDevice: music and sound effects through the page's Web Audio context.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/backend/AudioDevice.h"

namespace engine::web {

// The mix is the engine's (engine/audio/README.md): the page's Web Audio graph carries out the
// engine mixer's buses, pan law, ramps and master limiter with the engine's own numbers.
// The browser decodes the pack's Ogg files itself (decodeAudioData, off the main thread): a
// sound is read from the pack and handed over once, on its preload or first play, and a play
// asked for before the decode is done starts when it is. Browsers keep the context silent
// until the player first touches the page; what was started before then is heard from there.
class WebAudioDevice final : public AudioDevice {
public:
    // Hands the page the engine mixer's numbers: the buses' gains, the ramps, the limiter.
    WebAudioDevice();
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    const char* name() const override { return "webaudio"; }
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

private:
    // The page's id of the decoded sound, 0 when the file cannot be read (logged once); music
    // is measured for its loudness once decoded.
    unsigned sound(const std::string& path, bool music);
    // Effects whose voice has ended are forgotten.
    void forgetEndedEffects();

    std::map<std::string, unsigned> m_sounds;  // 0: unreadable
    unsigned m_nextSound = 1;
    unsigned m_nextVoice = 1;  // effect ids and the music's voice share one count
    unsigned m_musicVoice = 0;
    bool m_musicPaused = false;
    std::map<unsigned, unsigned> m_effects;  // voice -> sound
    std::set<unsigned> m_pausedEffects;
};

} // namespace engine::web
