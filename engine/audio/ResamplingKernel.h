// ResamplingKernel: the windowed-sinc filter that plays a sound at another rate than its own,
// without the mirror images a short interpolator leaves above the sound's own band.
#pragma once

#include <vector>

namespace engine {

class ResamplingKernel {
public:
    // `step`: source frames per output frame (0.5 plays a 22.05 kHz sound on a 44.1 kHz card).
    explicit ResamplingKernel(double step);

    int taps() const { return m_taps; }
    // The taps cover source frames whole - before() + 1 .. whole + taps() - before() for a
    // position whole + frac.
    int before() const { return m_taps / 2; }
    // The weights of the taps for a position `frac` (0..1) past a source frame, into `out`.
    void weights(double frac, float* out) const;

    // Zero crossings of the sinc each side: stop-band images sit some 80 dB down.
    static constexpr int ZERO_CROSSINGS = 8;
    static constexpr int PHASES = 256;
    // The pass band ends at this share of the lower of the two Nyquist frequencies.
    static constexpr double PASS = 0.91;

private:
    int m_taps;
    std::vector<float> m_table;  // (PHASES + 1) rows of m_taps weights
};

} // namespace engine
