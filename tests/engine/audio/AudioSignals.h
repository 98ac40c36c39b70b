// Test signals for the mixer's tests: tones, noise and the sounds made from them.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/SoundBuffer.h"

namespace engine::test {

// `seconds` of a sine of `amplitude` (peak) at `hertz`, the same in every channel.
inline std::vector<float> sine(int rate, int channels, double hertz, double amplitude, double seconds, double phase = 0.0) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate + phase));
    return samples;
}

// White noise in -amplitude..amplitude from a fixed generator, so every run hears the same.
inline std::vector<float> noise(int channels, size_t frames, double amplitude, uint32_t seed = 1) {
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(amplitude * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0));
    }
    return samples;
}

inline std::shared_ptr<const SoundBuffer> sound(int rate, int channels, std::vector<float> samples) {
    auto buffer = std::make_shared<SoundBuffer>();
    buffer->sampleRate = rate;
    buffer->channels = channels;
    buffer->samples = std::move(samples);
    return buffer;
}

inline double dB(double gain) { return 20.0 * std::log10(gain); }
inline float fromDb(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

} // namespace engine::test
