// The master limiter: what it lets through untouched, and that nothing loud gets past its ceiling,
// between the samples included.
#include "engine/audio/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AudioSignals.h"
#include "engine/audio/LoudnessMeter.h"

namespace engine {
namespace {

using test::fromDb;

constexpr int RATE = 44100;

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Limiter, BelowTheCeilingTheSignalOnlyLags) {
    Limiter limiter(RATE, {});
    const auto input = test::sine(RATE, 2, 440.0, fromDb(-3.0), 1.0);
    auto output = input;
    limiter.process(output.data(), output.size() / 2);
    const size_t lag = limiter.latencyFrames() * 2;
    ASSERT_GT(lag, 0u);
    for (size_t i = 0; i < lag; ++i) ASSERT_EQ(output[i], 0.f);
    for (size_t i = lag; i < output.size(); ++i) ASSERT_EQ(output[i], input[i - lag]) << i;
    EXPECT_EQ(limiter.deepestReductionDb(), 0.f);
}

TEST(Limiter, NothingLoudPassesTheCeilingNotEvenBetweenSamples) {
    struct Case {
        const char* what;
        std::vector<float> signal;
    };
    const std::vector<float> silence(RATE / 2 * 2, 0.f);
    const std::vector<Case> cases = {
        {"a tone 12 dB over full scale", test::sine(RATE, 2, 440.0, fromDb(12.0), 2.0)},
        {"noise 20 dB over", test::noise(2, RATE * 2, fromDb(20.0))},
        {"a click out of silence", concat(concat(silence, {fromDb(18.0), fromDb(18.0)}), silence)},
        // Samples off the crests of a tone near the top of the band: the wave peaks between them.
        {"a high tone 6 dB over", test::sine(RATE, 2, 11025.0, fromDb(6.0), 1.0, 0.785)},
        {"bursts of noise in silence", concat(concat(silence, test::noise(2, RATE / 20, fromDb(15.0), 7)), silence)},
    };
    for (const Case& c : cases) {
        Limiter limiter(RATE, {});
        auto output = c.signal;
        // Pushed through in blocks as a sound card asks, then the tail out of the delay line.
        for (size_t at = 0; at < output.size(); at += 2 * 1024)
            limiter.process(output.data() + at, std::min<size_t>(1024, (output.size() - at) / 2));
        std::vector<float> tail(limiter.latencyFrames() * 2, 0.f);
        limiter.process(tail.data(), tail.size() / 2);
        output.insert(output.end(), tail.begin(), tail.end());
        LoudnessMeter meter(RATE, 2);
        meter.add(output.data(), output.size() / 2);
        EXPECT_LE(meter.truePeakDb(), limiter.settings().thresholdDb + 0.1) << c.what;
        EXPECT_EQ(meter.clippedSamples(), 0u) << c.what;
        EXPECT_LT(limiter.deepestReductionDb(), -1.f) << c.what;
    }
}

TEST(Limiter, TheGainRampsDownAheadOfAPeakAndRecoversWithoutAStep) {
    Limiter limiter(RATE, {});
    const std::vector<float> quiet = test::sine(RATE, 2, 220.0, fromDb(-12.0), 0.5);
    auto signal = concat(concat(quiet, test::sine(RATE, 2, 220.0, fromDb(6.0), 0.1)), quiet);
    signal = concat(signal, test::sine(RATE, 2, 220.0, fromDb(-12.0), 1.0));
    std::vector<float> gains;
    for (size_t at = 0; at < signal.size(); at += 2) {
        limiter.process(signal.data() + at, 1);
        gains.push_back(limiter.gain());
    }
    // The deepest cut ramps in over the look-ahead: no gain step larger than one ramp's slice.
    const float lookAhead = limiter.settings().lookAheadSeconds * RATE;
    const float depth = 1.f - fromDb(limiter.deepestReductionDb());
    for (size_t i = 1; i < gains.size(); ++i) ASSERT_LE(std::abs(gains[i] - gains[i - 1]), depth / lookAhead + 1e-4f) << i;
    // Five release times after the burst, the gain is back within 0.1 dB.
    const size_t burstEnd = static_cast<size_t>(0.6 * RATE) + limiter.latencyFrames();
    const size_t later = burstEnd + static_cast<size_t>(5 * limiter.settings().releaseSeconds * RATE);
    EXPECT_GT(test::dB(gains[later]), -0.1);
    EXPECT_NEAR(test::dB(*std::min_element(gains.begin(), gains.end())), limiter.settings().thresholdDb - 6.0, 0.5);
}

} // namespace
} // namespace engine
