// RecordingAudioDevice: the headless audio device; remembers every call and the state a real device would be in, and on request renders what they sound like.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixingAudioDevice.h"
#include "engine/backend/AudioDevice.h"

namespace engine {

class RecordingAudioDevice final : public AudioDevice {
public:
    enum class Op {
        PreloadMusic, PlayMusic, StopMusic, PauseMusic, ResumeMusic, SetMusicVolume,
        PreloadEffect, PlayEffect, StopEffect, PauseAllEffects, ResumeAllEffects, StopAllEffects,
        UnloadEffect, SetEffectsVolume,
    };
    struct Call {
        Op op;
        std::string path;   // empty for calls without one
        bool loop = false;
        unsigned id = 0;    // the id handed out (PlayEffect) or asked for (StopEffect)
        float volume = 0.0f;
    };
    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
    };

    const char* name() const override { return "recording"; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return !m_music.empty() && !m_bMusicPaused; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

    // What tests read.
    const std::vector<Call>& calls() const { return m_calls; }
    size_t count(Op op) const;
    // Plays of this path as an effect or as music. `path` may be the tail of the full path after
    // a '/' ("sound/fire.ogg" matches "/assets/sound/fire.ogg") so tests need not know the root.
    size_t playCount(const std::string& path) const;
    const std::string& currentMusic() const { return m_music; }  // "" when stopped
    bool isMusicLooping() const { return m_bMusicLoop; }
    bool isMusicPaused() const { return !m_music.empty() && m_bMusicPaused; }
    float musicVolume() const { return m_musicVolume; }
    float effectsVolume() const { return m_effectsVolume; }
    // Effects started and not stopped; a one-shot effect stays here until stopped or
    // finished by the test, since the recorder knows no durations.
    const std::map<unsigned, Effect>& activeEffects() const { return m_effects; }
    bool isEffectPlaying(unsigned id) const;
    void finishEffect(unsigned id) { m_effects.erase(id); }
    // A track that does not loop ends by itself on a real device; tests end it here.
    void finishMusic() {
        m_music.clear();
        m_bMusicPaused = false;
    }
    void clearCalls() { m_calls.clear(); }

    // Rendering: from now on every call also reaches the mixer the desktop plays through
    // (decoding the files as it does), and advance() mixes the sound of that much time into
    // `sink`, interleaved stereo at `sampleRate`. Off by default: most tests need no samples.
    using Sink = std::function<void(const float* stereo, size_t frames)>;
    void startRendering(int sampleRate, Sink sink);
    // Where the rendering mixer decodes preloads (the platform's step runner: at the next
    // step, as the desktop's arrive from its workers); null decodes them at once.
    void setTaskRunner(TaskRunner* tasks) { m_tasks = tasks; }
    bool isRendering() const { return m_mix != nullptr; }
    // Mixes `seconds` more (the platform calls it after each step); whole frames, the rest
    // carried to the next call.
    void advance(double seconds);
    // The mixer behind the rendering, null when not rendering.
    const MixingAudioDevice* mix() const { return m_mix.get(); }

private:
    void record(Op op, const std::string& path = {}, bool loop = false, unsigned id = 0, float volume = 0.0f);

    std::vector<Call> m_calls;
    std::string m_music;
    bool m_bMusicLoop = false;
    bool m_bMusicPaused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::map<unsigned, Effect> m_effects;
    unsigned m_nextId = 1;

    std::unique_ptr<MixingAudioDevice> m_mix;
    TaskRunner* m_tasks = nullptr;
    Sink m_sink;
    std::map<unsigned, unsigned> m_mixIds;  // our effect ids to the mixer's
    std::vector<std::string> m_preloaded;   // effects preloaded and not unloaded, in order
    double m_owedFrames = 0.0;
    std::vector<float> m_block;
};

} // namespace engine
