// Limiter: the master's last stage, a look-ahead stereo peak limiter that keeps the mix, peaks
// between samples included, under its ceiling without clipping.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/PeakInterpolator.h"

namespace engine {

class Limiter {
public:
    struct Settings {
        // The true-peak ceiling, dBTP: no sample and no point between samples goes above it.
        float thresholdDb = -1.5f;
        // The gain reaches its new value over this time before the peak it makes room for
        // (the attack), so the signal is delayed by it.
        float lookAheadSeconds = 0.005f;
        // Time constant of the recovery after the peak has passed.
        float releaseSeconds = 0.08f;
    };

    Limiter(int sampleRate, Settings settings);

    // Limits `frames` interleaved stereo frames in place. The output lags the input by
    // latencyFrames(); the first frames out are the silence the delay line started with.
    void process(float* stereo, size_t frames);
    size_t latencyFrames() const { return m_delay.size() / 2; }
    // The gain applied to the last frame out (1 when nothing is limited).
    float gain() const { return m_lastGain; }
    // The deepest gain reduction since construction, dB (0 or negative).
    float deepestReductionDb() const;
    const Settings& settings() const { return m_settings; }

private:
    float holdMinimum(float required);

    Settings m_settings;
    float m_threshold;
    size_t m_lookAhead;
    float m_release;
    PeakInterpolator::Channel m_peakLeft, m_peakRight;
    // Sliding minimum of the required gain over the look-ahead and one frame more.
    struct Held {
        size_t index;
        float gain;
    };
    std::vector<Held> m_holdRing;
    size_t m_holdHead = 0, m_holdCount = 0;
    size_t m_index = 0;
    float m_envelope = 1.f;
    // Moving average of the envelope over the look-ahead: the gain ramps into a peak linearly.
    std::vector<float> m_boxRing;
    size_t m_boxAt = 0;
    double m_boxSum;
    std::vector<float> m_delay;  // interleaved stereo
    size_t m_delayAt = 0;
    float m_lastGain = 1.f;
    float m_lowestGain = 1.f;
};

} // namespace engine
