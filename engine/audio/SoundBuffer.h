// SoundBuffer: a decoded sound, the samples the mixer reads, shared by every voice that plays it.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Interleaved float samples in -1..1 at the file's own rate; one or two channels. Immutable
// once made, so the audio thread may read it while the main thread lets go of its reference.
struct SoundBuffer {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

} // namespace engine
