// PeakInterpolator: the peaks between samples, which a sample-peak reading misses and a
// converter still reconstructs, read from four times the sample rate.
#pragma once

#include <array>

namespace engine {

class PeakInterpolator {
public:
    static constexpr int FACTOR = 4;
    // Samples either side of the interval read: the interval after sample m uses m-7..m+8.
    static constexpr int TAPS = 16;
    static constexpr int BEFORE = TAPS / 2 - 1;
    static constexpr int AFTER = TAPS / 2;

    // The largest magnitude of the signal over [m, m+1): sample m itself and the three points
    // between it and the next, from `window` = x[m-7] .. x[m+8].
    static float intervalPeak(const std::array<float, TAPS>& window);
    // The value at m + phase/FACTOR (phase 1 to 3).
    static float at(const std::array<float, TAPS>& window, int phase);

    // Holds the last TAPS samples of one channel: push a sample, and once AFTER more have come
    // read the interval peak of the sample pushed that long ago.
    class Channel {
    public:
        float push(float sample);
        void reset() { m_window.fill(0.f); }

    private:
        std::array<float, TAPS> m_window{};
    };
};

} // namespace engine
