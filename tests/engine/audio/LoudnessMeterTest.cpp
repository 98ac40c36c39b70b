// The loudness meter against the standard's reference signals: what it reads decides whether the
// mix test passes, so it must read them as the standard says.
#include "engine/audio/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "AudioSignals.h"

namespace engine {
namespace {

using test::sine;

double measure(int rate, int channels, const std::vector<float>& samples) {
    LoudnessMeter meter(rate, channels);
    meter.add(samples.data(), samples.size() / static_cast<size_t>(channels));
    return meter.integratedLufs();
}

TEST(LoudnessMeter, ReadsAOneKilohertzToneAtTheStandardsLevels) {
    struct Case {
        int rate, channels;
        double dbfs, lufs;
    };
    // A 1 kHz tone at -23 dBFS in both channels reads -23 LUFS; in one channel 3 dB less.
    for (const Case c : {Case{48000, 2, -23.0, -23.0}, Case{44100, 2, -23.0, -23.0}, Case{44100, 1, -23.0, -26.01},
                         Case{22050, 1, -20.0, -23.01}, Case{48000, 2, -3.0, -3.0}}) {
        const auto tone = sine(c.rate, c.channels, 1000.0, std::pow(10.0, c.dbfs / 20.0), 5.0);
        EXPECT_NEAR(measure(c.rate, c.channels, tone), c.lufs, 0.1) << c.rate << " Hz, " << c.channels << " channels";
    }
}

TEST(LoudnessMeter, GatesOutTheQuietPartsAndSilence) {
    // -36 dBFS for 10 s, -23 for 60 s, -36 for 10 s: the relative gate leaves only the loud part.
    std::vector<float> samples = sine(48000, 2, 1000.0, std::pow(10.0, -36.0 / 20.0), 10.0);
    const auto loud = sine(48000, 2, 1000.0, std::pow(10.0, -23.0 / 20.0), 60.0);
    samples.insert(samples.end(), loud.begin(), loud.end());
    const auto quiet = sine(48000, 2, 1000.0, std::pow(10.0, -36.0 / 20.0), 10.0);
    samples.insert(samples.end(), quiet.begin(), quiet.end());
    EXPECT_NEAR(measure(48000, 2, samples), -23.0, 0.1);

    // Silence around a tone changes nothing (the absolute gate); silence alone is -inf.
    std::vector<float> padded(48000 * 2 * 20, 0.f);
    padded.insert(padded.begin() + 48000 * 2 * 10, loud.begin(), loud.end());
    EXPECT_NEAR(measure(48000, 2, padded), -23.0, 0.1);
    EXPECT_TRUE(std::isinf(measure(48000, 2, std::vector<float>(48000 * 2 * 5, 0.f))));
    EXPECT_TRUE(std::isinf(measure(48000, 2, sine(48000, 2, 1000.0, 0.5, 0.3)))) << "less than one 400 ms block";
}

TEST(LoudnessMeter, SeesThePeakBetweenSamplesAndCountsClippedOnes) {
    // A quarter-rate tone sampled 45 degrees off its crests: every sample is at 0.707, the wave
    // itself reaches 1.
    LoudnessMeter meter(48000, 1);
    const auto tone = sine(48000, 1, 12000.0, 1.0, 1.0, std::numbers::pi / 4.0);
    meter.add(tone.data(), tone.size());
    EXPECT_NEAR(meter.samplePeakDb(), -3.01, 0.05);
    EXPECT_NEAR(meter.truePeakDb(), 0.0, 0.3);
    EXPECT_EQ(meter.clippedSamples(), 0u);

    LoudnessMeter clipped(48000, 2);
    const std::vector<float> square = {1.f, -1.f, 0.5f, 1.2f, -0.99f, -1.f};
    clipped.add(square.data(), 3);
    EXPECT_EQ(clipped.clippedSamples(), 4u);
    EXPECT_NEAR(clipped.samplePeakDb(), test::dB(1.2), 1e-4);
}

} // namespace
} // namespace engine
