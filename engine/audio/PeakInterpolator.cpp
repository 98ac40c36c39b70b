#include "engine/audio/PeakInterpolator.h"

#include "engine/audio/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// A Kaiser-windowed sinc for each of the three phases between samples, each normalised to a
// gain of 1 at DC. Phase 0 is the sample itself (the sinc is 0 at every other whole sample).
struct Phases {
    std::array<std::array<float, PeakInterpolator::TAPS>, PeakInterpolator::FACTOR> taps{};
    Phases() {
        constexpr double BETA = 7.0;
        const double half = PeakInterpolator::TAPS / 2.0;
        for (int phase = 1; phase < PeakInterpolator::FACTOR; ++phase) {
            double sum = 0.0;
            std::array<double, PeakInterpolator::TAPS> c{};
            for (int j = 0; j < PeakInterpolator::TAPS; ++j) {
                // Tap j holds x[m - BEFORE + j]; its distance from the point read.
                const double d = static_cast<double>(phase) / PeakInterpolator::FACTOR - (j - PeakInterpolator::BEFORE);
                const double sinc = std::sin(std::numbers::pi * d) / (std::numbers::pi * d);
                c[static_cast<size_t>(j)] = sinc * kaiserWindow(d / half, BETA);
                sum += c[static_cast<size_t>(j)];
            }
            for (int j = 0; j < PeakInterpolator::TAPS; ++j)
                taps[static_cast<size_t>(phase)][static_cast<size_t>(j)] = static_cast<float>(c[static_cast<size_t>(j)] / sum);
        }
    }
};

const Phases& phases() {
    static const Phases table;
    return table;
}

} // namespace

float PeakInterpolator::at(const std::array<float, TAPS>& window, int phase) {
    if (phase <= 0 || phase >= FACTOR) return window[BEFORE];
    const auto& taps = phases().taps[static_cast<size_t>(phase)];
    float sum = 0.f;
    for (size_t j = 0; j < static_cast<size_t>(TAPS); ++j) sum += taps[j] * window[j];
    return sum;
}

float PeakInterpolator::intervalPeak(const std::array<float, TAPS>& window) {
    float peak = std::abs(window[BEFORE]);
    for (int phase = 1; phase < FACTOR; ++phase) peak = std::max(peak, std::abs(at(window, phase)));
    return peak;
}

float PeakInterpolator::Channel::push(float sample) {
    std::copy(m_window.begin() + 1, m_window.end(), m_window.begin());
    m_window.back() = sample;
    return intervalPeak(m_window);
}

} // namespace engine
