// LoudnessMeter: how loud a stretch of sound is, the way the broadcast standard (ITU-R BS.1770-4)
// reads it, with its true peak and the samples that clipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/PeakInterpolator.h"

namespace engine {

class LoudnessMeter {
public:
    // One or two channels (left and right weigh 1 each), any rate.
    LoudnessMeter(int sampleRate, int channels);

    // Interleaved samples; any number of frames at a time.
    void add(const float* samples, size_t frames);

    // Integrated loudness over everything added, LUFS: 400 ms blocks every 100 ms, gated at
    // -70 LUFS and then at 10 LU under the mean of what passed. -inf for silence or for
    // less than one block.
    double integratedLufs() const;
    // The largest magnitude at four times the rate, dBTP (-inf for silence).
    double truePeakDb() const;
    double samplePeakDb() const;
    // Samples at or beyond full scale (|x| >= 1): what a converter clips.
    uint64_t clippedSamples() const { return m_clipped; }
    double seconds() const { return static_cast<double>(m_frames) / m_rate; }

    static constexpr int MAX_CHANNELS = 2;

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double z1 = 0.0, z2 = 0.0;
        double run(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    struct Channel {
        Biquad shelf, highPass;
        PeakInterpolator::Channel peak;
    };

    int m_rate;
    int m_channels;
    std::array<Channel, MAX_CHANNELS> m_state;
    size_t m_quarterFrames;  // 100 ms
    size_t m_inQuarter = 0;
    double m_quarterEnergy = 0.0;
    std::array<double, 4> m_lastQuarters{};
    size_t m_quarters = 0;
    std::vector<double> m_blocks;  // mean-square energy of each 400 ms block
    uint64_t m_frames = 0;
    uint64_t m_clipped = 0;
    float m_truePeak = 0.f;
    float m_samplePeak = 0.f;
};

} // namespace engine
