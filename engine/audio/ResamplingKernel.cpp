#include "engine/audio/ResamplingKernel.h"

#include "engine/audio/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

ResamplingKernel::ResamplingKernel(double step) {
    // The cut-off in cycles per source frame: under the source's Nyquist when playing it
    // faster or as fast (step <= 1), under the card's when playing it slower (step > 1).
    const double cutoff = 0.5 * PASS / std::max(1.0, step);
    const double halfWidth = ZERO_CROSSINGS / (2.0 * cutoff);  // source frames each side
    m_taps = 2 * static_cast<int>(std::ceil(halfWidth));
    constexpr double BETA = 8.0;  // Kaiser window: about 80 dB of stop band
    m_table.resize(static_cast<size_t>((PHASES + 1) * m_taps));
    for (int phase = 0; phase <= PHASES; ++phase) {
        const double frac = static_cast<double>(phase) / PHASES;
        float* row = &m_table[static_cast<size_t>(phase * m_taps)];
        double sum = 0.0;
        for (int j = 0; j < m_taps; ++j) {
            // Tap j reads source frame whole - before() + 1 + j; its distance from the position.
            const double t = frac - static_cast<double>(j - before() + 1);
            const double x = 2.0 * cutoff * t;
            const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            row[j] = static_cast<float>(sinc * kaiserWindow(t / halfWidth, BETA));
            sum += row[j];
        }
        // Each phase passes DC at unity, so a constant sound stays constant.
        for (int j = 0; j < m_taps; ++j) row[j] = static_cast<float>(row[j] / sum);
    }
}

void ResamplingKernel::weights(double frac, float* out) const {
    const double at = std::clamp(frac, 0.0, 1.0) * PHASES;
    const int phase = std::min(static_cast<int>(at), PHASES - 1);
    const auto mix = static_cast<float>(at - phase);
    const float* a = &m_table[static_cast<size_t>(phase * m_taps)];
    const float* b = a + m_taps;
    for (int j = 0; j < m_taps; ++j) out[j] = a[j] + (b[j] - a[j]) * mix;
}

} // namespace engine
