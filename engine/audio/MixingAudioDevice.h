// MixingAudioDevice: an audio device that decodes the sounds itself and mixes them with the
// engine's Mixer; a platform pulls the mix from it (the desktop's sound card, the headless
// recorder when it renders).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/backend/AudioDevice.h"

namespace engine {

class TaskRunner;

// Every AudioDevice call is made on the main thread; render() may run on another (the sound
// card's callback). Files are read, checked (SoundFile) and decoded on first use and kept
// until unloaded; a file that is missing, damaged or cannot be decoded is one log line and a
// silent no-op from then on. With a task runner, a preload decodes in the background (a
// battle's thirty sounds would hold a frame); a play that comes first decodes at once. Before
// start() nothing plays.
class MixingAudioDevice : public AudioDevice {
public:
    MixingAudioDevice() = default;

    // Makes the mixer for this output rate; calls before it are no-ops.
    void start(int sampleRate, Mixer::Settings settings = {});
    bool isStarted() const { return m_mixer != nullptr; }
    // Where preloads decode (the engine's runner); null decodes them at once.
    void setTaskRunner(TaskRunner* tasks) { m_tasks = tasks; }

    const char* name() const override { return "mixer"; }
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

    // The next `frames` stereo frames, interleaved; silence before start(). Any thread.
    void render(float* out, size_t frames);
    int sampleRate() const;
    bool isEffectPlaying(unsigned id) const;
    // Voices sounding or paused, music included.
    size_t voiceCount() const;
    // Decoded and kept (main thread).
    bool isLoaded(const std::string& path) const { return m_effects.count(path) || m_music.count(path); }
    // The deepest gain reduction of the master limiter so far, dB.
    float deepestLimitingDb() const;

    // The rate the desktop asks of its sound card, and the one a test renders at.
    static constexpr int SAMPLE_RATE = 44100;
    // More voices than this at once and a new effect is not started (returns 0).
    static constexpr size_t MAX_VOICES = 128;
    // Every music track is played at this loudness, measured once when it is decoded: the
    // tracks differ by several LU as written (-16.3 to -13.5 in the pack), and the menu, where
    // the music is nearly all there is, should sit in the middle of -16 to -14 LUFS.
    static constexpr double MUSIC_LUFS = -15.5;
    // A track is not raised or lowered by more than this, dB.
    static constexpr double MUSIC_MAX_CORRECTION_DB = 12.0;
    // The gain that brings a track to MUSIC_LUFS (at most MUSIC_MAX_CORRECTION_DB either way);
    // 1 for a silent one. The page, whose browser decodes the music, measures its tracks with it.
    static float musicGain(const SoundBuffer& sound);

private:
    struct Loaded {
        std::shared_ptr<const SoundBuffer> sound;
        float gain = 1.f;
    };
    // The decoded sound (from the cache or read now); null when it cannot be played.
    const Loaded* load(const std::string& path, bool music);
    // A preload: in the background when there is a runner, else load().
    void preload(const std::string& path, bool music);
    // What load() keeps of a file: the sound, or why it cannot play. Any thread.
    static Loaded decodeFile(const std::string& path, bool music, std::string& problem);
    void keep(const std::string& path, bool music, Loaded loaded, const std::string& problem);

    std::unique_ptr<Mixer> m_mixer;
    TaskRunner* m_tasks = nullptr;
    std::set<std::string> m_decoding;  // preloads in the background, by their cache keys
    mutable std::mutex m_lock;  // guards m_mixer's state against render()
    // Main thread only.
    std::map<std::string, Loaded> m_effects;
    std::map<std::string, Loaded> m_music;
    std::set<std::string> m_failed;
};

} // namespace engine
