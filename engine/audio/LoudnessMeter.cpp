/*
 * Sums up the loudness, peaks and clipping of a stream fed in pieces. add() takes the peaks from
 * the raw samples, then runs each sample through two filters and gathers its square into 100 ms
 * quarters, the last four of which make a block. integratedLufs() gates the stored blocks afresh
 * on each call and changes nothing. Filter memory and the unfinished quarter carry over between
 * calls of add(), so how the sound is cut up does not alter the result.
 */
#include "engine/audio/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {
namespace {

// Takes a mean square, hence 10 and not 20 before the logarithm: an energy of 0.01 reads -20.691.
double toLufs(double energy) {
    return energy > 0.0 ? -0.691 + 10.0 * std::log10(energy) : -std::numeric_limits<double>::infinity();
}

double toDb(float magnitude) {
    return magnitude > 0.f ? 20.0 * std::log10(static_cast<double>(magnitude)) : -std::numeric_limits<double>::infinity();
}

} // namespace

LoudnessMeter::LoudnessMeter(int sampleRate, int channels)
    : m_rate(std::max(1, sampleRate)),
      m_channels(std::clamp(channels, 1, MAX_CHANNELS)),
      m_quarterFrames(std::max<size_t>(1, static_cast<size_t>(std::lround(m_rate * 0.1)))) {
    // The K-weighting's two stages from their analogue prototypes, so that any rate gets the
    // curve the standard tabulates for 48 kHz: a +4 dB shelf above about 1.7 kHz, and a
    // high-pass at 38 Hz.
    const double rate = m_rate;
    // The tangent warps the corner frequency so that it lands in the right place after the
    // bilinear transform at this rate.
    const double shelfK = std::tan(std::numbers::pi * 1681.974450955533 / rate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double shelfA0 = 1.0 + shelfK / shelfQ + shelfK * shelfK;
    // Coefficients go in as b0, b1, b2, a1, a2, already divided by a0, because Biquad::run() does
    // no division.
    const Biquad shelf{(vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2.0 * (shelfK * shelfK - vh) / shelfA0,
                       (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2.0 * (shelfK * shelfK - 1.0) / shelfA0,
                       (1.0 - shelfK / shelfQ + shelfK * shelfK) / shelfA0};
    const double passK = std::tan(std::numbers::pi * 38.13547087602444 / rate);
    const double passQ = 0.5003270373238773;
    const double passA0 = 1.0 + passK / passQ + passK * passK;
    const Biquad highPass{1.0, -2.0, 1.0, 2.0 * (passK * passK - 1.0) / passA0, (1.0 - passK / passQ + passK * passK) / passA0};
    for (Channel& channel : m_state) {
        channel.shelf = shelf;
        channel.highPass = highPass;
    }
}

void LoudnessMeter::add(const float* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < m_channels; ++c) {
            const float x = samples[i * static_cast<size_t>(m_channels) + static_cast<size_t>(c)];
            Channel& channel = m_state[static_cast<size_t>(c)];
            const float magnitude = std::abs(x);
            if (magnitude >= 1.f) ++m_clipped;
            m_samplePeak = std::max(m_samplePeak, magnitude);
            m_truePeak = std::max(m_truePeak, channel.peak.push(x));
            const double weighted = channel.highPass.run(channel.shelf.run(static_cast<double>(x)));
            // Channels add up and are not averaged: the same signal in both sides reads 3 dB above
            // one side alone.
            m_quarterEnergy += weighted * weighted;
        }
        ++m_frames;
        if (++m_inQuarter < m_quarterFrames) continue;
        // Overwrites the oldest quarter; their order in the ring does not matter to a mean. One
        // second gives 10 quarters and so 7 blocks.
        m_lastQuarters[m_quarters % 4] = m_quarterEnergy / static_cast<double>(m_quarterFrames);
        ++m_quarters;
        m_inQuarter = 0;
        m_quarterEnergy = 0.0;
        // A 400 ms block ends every 100 ms once four quarters have come.
        if (m_quarters >= 4)
            m_blocks.push_back((m_lastQuarters[0] + m_lastQuarters[1] + m_lastQuarters[2] + m_lastQuarters[3]) / 4.0);
    }
}

double LoudnessMeter::integratedLufs() const {
    // Absolute gate -70 LUFS, then the relative gate 10 LU under the mean of the blocks passing it.
    const double absolute = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    double sum = 0.0;
    size_t count = 0;
    for (double block : m_blocks)
        if (block > absolute) {
            sum += block;
            ++count;
        }
    if (count == 0) return -std::numeric_limits<double>::infinity();
    // A tenth of the mean is 10 LU down. Blocks of 1, 1 and 0.01 average 0.67, so the gate is
    // 0.067, the quiet block drops out and the result is -0.691 LUFS.
    const double relative = (sum / static_cast<double>(count)) * std::pow(10.0, -10.0 / 10.0);
    sum = 0.0;
    count = 0;
    // Both gates are tested again, since for very quiet sound the relative one lies below the
    // absolute one.
    for (double block : m_blocks)
        if (block > absolute && block > relative) {
            sum += block;
            ++count;
        }
    return count ? toLufs(sum / static_cast<double>(count)) : -std::numeric_limits<double>::infinity();
}

// Taking the larger of the two keeps the true peak from ever reading below the sample peak.
double LoudnessMeter::truePeakDb() const { return toDb(std::max(m_truePeak, m_samplePeak)); }
double LoudnessMeter::samplePeakDb() const { return toDb(m_samplePeak); }

} // namespace engine
