#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sampleRate, Settings settings)
    : m_settings(settings),
      m_threshold(std::pow(10.f, settings.thresholdDb / 20.f)),
      m_lookAhead(std::max<size_t>(1, static_cast<size_t>(std::lround(settings.lookAheadSeconds * static_cast<float>(sampleRate))))),
      m_release(1.f - std::exp(-1.f / std::max(1.f, settings.releaseSeconds * static_cast<float>(sampleRate)))),
      m_holdRing(m_lookAhead + 1),
      m_boxRing(m_lookAhead, 1.f),
      m_boxSum(static_cast<double>(m_lookAhead)),
      // The interpolator reads PeakInterpolator::AFTER frames ahead, and the gain that makes
      // room for a peak has ramped all the way down look-ahead - 1 frames after it is asked for:
      // then both ends of the interval holding the peak carry a gain no higher than it needs.
      m_delay(2 * (PeakInterpolator::AFTER + m_lookAhead - 1), 0.f) {}

float Limiter::holdMinimum(float required) {
    // A ring used as a deque whose gains rise from front to back: the front is the minimum.
    const size_t capacity = m_holdRing.size();
    while (m_holdCount > 0) {
        const size_t back = (m_holdHead + m_holdCount - 1) % capacity;
        if (m_holdRing[back].gain < required) break;
        --m_holdCount;
    }
    m_holdRing[(m_holdHead + m_holdCount) % capacity] = {m_index, required};
    ++m_holdCount;
    // Entries older than the hold window (look-ahead + 1 frames) leave at the front.
    while (m_holdRing[m_holdHead].index + capacity <= m_index) {
        m_holdHead = (m_holdHead + 1) % capacity;
        --m_holdCount;
    }
    return m_holdRing[m_holdHead].gain;
}

void Limiter::process(float* stereo, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        const float peak = std::max(m_peakLeft.push(left), m_peakRight.push(right));
        const float required = peak > m_threshold ? m_threshold / peak : 1.f;
        const float held = holdMinimum(required);
        // Down at once (the moving average below makes it a ramp), up with the release.
        m_envelope = held < m_envelope ? held : m_envelope + (held - m_envelope) * m_release;
        m_boxSum += static_cast<double>(m_envelope) - static_cast<double>(m_boxRing[m_boxAt]);
        m_boxRing[m_boxAt] = m_envelope;
        m_boxAt = (m_boxAt + 1) % m_boxRing.size();
        if (m_boxAt == 0) {
            // Re-summed once a window so rounding cannot creep.
            m_boxSum = 0.0;
            for (float g : m_boxRing) m_boxSum += static_cast<double>(g);
        }
        const float gain = std::min(1.f, static_cast<float>(m_boxSum / static_cast<double>(m_boxRing.size())));
        ++m_index;

        const float delayedLeft = m_delay[m_delayAt], delayedRight = m_delay[m_delayAt + 1];
        m_delay[m_delayAt] = left;
        m_delay[m_delayAt + 1] = right;
        m_delayAt = (m_delayAt + 2) % m_delay.size();
        left = delayedLeft * gain;
        right = delayedRight * gain;
        m_lastGain = gain;
        m_lowestGain = std::min(m_lowestGain, gain);
    }
}

float Limiter::deepestReductionDb() const { return 20.f * std::log10(std::max(m_lowestGain, 1e-6f)); }

} // namespace engine
