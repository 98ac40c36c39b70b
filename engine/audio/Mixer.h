// Mixer: plays decoded sounds on two buses (music, effects), each with its headroom, pans mono
// sounds at constant power and limits the sum; one block of stereo frames at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/ResamplingKernel.h"
#include "engine/audio/SoundBuffer.h"

namespace engine {

// Not thread-safe: the owner serialises its calls with render() (MixingAudioDevice holds a lock
// around both). Every change of level is a short ramp, so stopping, pausing or a volume change
// in the middle of a sound never clicks.
class Mixer {
public:
    enum class Bus { Music, Effects };

    struct Settings {
        // Each bus's fixed gain, dB. The music comes in loudness-normalised (MixingAudioDevice),
        // so its level is set there; the effects, written to peak near full scale, get 5.5 dB
        // of headroom: with them, a busy battle sits 1 LU over the menu's music alone, both in
        // a phone game's -16 to -14 LUFS, and the limiter only trims the rare pile-up.
        float musicBusDb = 0.f;
        float effectsBusDb = -6.5f;
        // A sound started while this many copies of it still sound takes the place of the
        // oldest (which fades out): a preview that fires its flame ten times a second would
        // otherwise stack eight copies of it, 9 dB over the sound itself.
        int maxCopiesOfASound = 2;
        Limiter::Settings limiter;
    };

    Mixer(int sampleRate, Settings settings);

    // Starts `sound` on `bus`; its id (never 0). `volume` is the bus volume the game had set
    // when it asked (0..1): a voice plays at the lower of that and the bus volume now, so a
    // volume lowered for one call stays with that sound, and muting reaches every voice.
    // `pan` -1 (left) to 1 (right), constant power for mono sounds. `gain` scales this voice
    // alone (a track's loudness normalisation).
    unsigned play(std::shared_ptr<const SoundBuffer> sound, Bus bus, bool loop, float volume, float pan = 0.f,
                  float gain = 1.f);
    // Fades the voice out over a few milliseconds and drops it; unknown ids do nothing.
    void stop(unsigned id);
    void stopBus(Bus bus);
    // Every voice reading `sound` (it is being unloaded); each keeps the samples it fades out on.
    void stopSound(const SoundBuffer* sound);
    void setPaused(unsigned id, bool paused);
    void setBusPaused(Bus bus, bool paused);
    // The game's volume of a bus, 0..1 (NaN reads as 0).
    void setBusVolume(Bus bus, float volume);
    float busVolume(Bus bus) const { return m_busVolume[index(bus)]; }

    // Playing and not paused (a voice fading out after stop() is no longer playing).
    bool isPlaying(unsigned id) const;
    bool isBusPlaying(Bus bus) const;
    size_t voiceCount() const;  // voices not stopped, paused ones included
    int sampleRate() const { return m_rate; }
    const Settings& settings() const { return m_settings; }
    const Limiter& limiter() const { return m_limiter; }

    // Mixes the next `frames` stereo frames into `out` (interleaved, overwritten).
    void render(float* out, size_t frames);

    static constexpr float RAMP_SECONDS = 0.005f;

private:
    struct Voice {
        unsigned id;
        std::shared_ptr<const SoundBuffer> sound;
        Bus bus;
        bool loop;
        float volume;  // the bus volume when it started
        float left, right;  // pan and gain
        double position = 0.0;  // in the sound's frames
        double step = 1.0;      // sound frames per output frame
        const ResamplingKernel* kernel = nullptr;  // null at the card's own rate
        float level = 0.f;      // where the ramp is now
        float target = 0.f;
        bool paused = false;
        bool stopping = false;
        bool finished = false;
    };
    static size_t index(Bus bus) { return bus == Bus::Music ? 0 : 1; }
    float levelFor(const Voice& voice) const;
    void retarget(Voice& voice) const;
    Voice* find(unsigned id);
    const Voice* find(unsigned id) const;
    // Adds the voice's next frames to `into` (stereo); false once it has nothing more to play.
    void mixVoice(Voice& voice, float* into, size_t frames);
    const ResamplingKernel* kernelFor(double step);

    int m_rate;
    Settings m_settings;
    float m_busGain[2];
    float m_busVolume[2] = {1.f, 1.f};
    float m_rampStep;
    std::vector<Voice> m_voices;
    unsigned m_nextId = 1;
    Limiter m_limiter;
    std::vector<float> m_bus[2];
    // One kernel per rate ratio met so far (in practice one: the pack's 22.05 kHz).
    std::vector<std::pair<double, std::unique_ptr<ResamplingKernel>>> m_kernels;
    std::vector<float> m_weights;
};

} // namespace engine
