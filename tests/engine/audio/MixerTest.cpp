// The mixer: its pan law, bus headroom and volumes, and that starting, stopping, pausing, looping
// and resampling never click or drift.
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioSignals.h"

namespace engine {
namespace {

using Bus = Mixer::Bus;
constexpr int RATE = 44100;

// A mixer whose buses and limiter change nothing, so a test reads the voices themselves.
Mixer::Settings transparent() {
    Mixer::Settings settings;
    settings.musicBusDb = 0.f;
    settings.effectsBusDb = 0.f;
    // Twenty dB is ten times full scale, far above any sum the tests using these settings play, so
    // the limiter adds only its delay.
    settings.limiter.thresholdDb = 20.f;
    return settings;
}

// Renders `frames` and drops the limiter's lag, so output frame i is the mix's frame i.
class Render {
public:
    // Wrap a mixer before it has rendered anything and keep the same wrapper for all its output:
    // the lag is dropped once, on the first next(), and a second wrapper would throw away real
    // frames.
    explicit Render(Mixer& mixer) : m_mixer(mixer) {
        std::vector<float> lag(mixer.limiter().latencyFrames() * 2);
        // The buffer holds interleaved stereo, so half its size is the lag in frames.
        m_pending = lag.size() / 2;
    }
    std::vector<float> next(size_t frames) {
        std::vector<float> out((frames + m_pending) * 2);
        m_mixer.render(out.data(), frames + m_pending);
        out.erase(out.begin(), out.begin() + static_cast<long>(m_pending * 2));
        // The delay line is primed now, so later calls join on without a gap and can be appended
        // to one another.
        m_pending = 0;
        return out;
    }

private:
    Mixer& m_mixer;
    size_t m_pending;
};

// With a constant signal the output level is the gain itself, so a step in the output can only
// come from a gain change.
std::shared_ptr<const SoundBuffer> constant(float value, double seconds, int rate = RATE, int channels = 1) {
    return test::sound(rate, channels, std::vector<float>(static_cast<size_t>(seconds * rate) * static_cast<size_t>(channels), value));
}

TEST(Mixer, MonoSoundsPanAtConstantPowerAndStereoKeepsItsSides) {
    struct Case {
        float pan, left, right;
    };
    // Pan maps to an angle from 0 to 90 degrees, with the cosine on the left and the sine on the
    // right: -0.5 is 22.5 degrees, giving 0.9239 and 0.3827, whose squares add up to 1.
    for (const Case c : {Case{-1.f, 1.f, 0.f}, Case{-0.5f, 0.9239f, 0.3827f}, Case{0.f, 0.7071f, 0.7071f},
                         Case{0.5f, 0.3827f, 0.9239f}, Case{1.f, 0.f, 1.f}}) {
        Mixer mixer(RATE, transparent());
        mixer.play(constant(0.5f, 1.0), Bus::Effects, false, 1.f, c.pan);
        const auto out = Render(mixer).next(100);
        // Output is interleaved, so 100 and 101 are the left and right samples of frame 50.
        EXPECT_NEAR(out[100], 0.5f * c.left, 1e-4f) << c.pan;
        EXPECT_NEAR(out[101], 0.5f * c.right, 1e-4f) << c.pan;
        EXPECT_NEAR(out[100] * out[100] + out[101] * out[101], 0.25f, 1e-4f) << "the same power at every pan";
    }
    Mixer mixer(RATE, transparent());
    mixer.play(constant(0.5f, 1.0, RATE, 2), Bus::Effects, false, 1.f);
    const auto out = Render(mixer).next(100);
    EXPECT_FLOAT_EQ(out[100], 0.5f);
    EXPECT_FLOAT_EQ(out[101], 0.5f);
}

TEST(Mixer, EachBusHasItsHeadroom) {
    Mixer::Settings settings = transparent();
    settings.musicBusDb = -4.f;
    settings.effectsBusDb = -8.f;
    for (const Bus bus : {Bus::Music, Bus::Effects}) {
        Mixer mixer(RATE, settings);
        mixer.play(constant(0.5f, 1.0, RATE, 2), bus, true, 1.f);
        // Index 18 is the left sample of the last of ten frames. The 0.5 input should read about
        // 0.315 on the music bus and 0.199 on the effects bus.
        EXPECT_NEAR(Render(mixer).next(10)[18], 0.5f * test::fromDb(bus == Bus::Music ? -4.0 : -8.0), 1e-5f);
    }
}

TEST(Mixer, AVoicePlaysAtTheLowerOfItsOwnVolumeAndItsBusVolumeNow) {
    struct Case {
        float startVolume, busAfter, level;
    };
    // A sound started at 0.6 (the laser's warning) stays at 0.6 when the volume is put back to
    // 1; muting silences it; unmuting brings back its own 0.6.
    for (const Case c : {Case{0.6f, 1.f, 0.6f}, Case{0.6f, 0.f, 0.f}, Case{1.f, 0.5f, 0.5f}, Case{0.9f, 0.9f, 0.9f}}) {
        // The last case separates the lower of the two volumes from their product: 0.9 with 0.9
        // must stay 0.9, not become 0.81.
        Mixer mixer(RATE, transparent());
        mixer.setBusVolume(Bus::Effects, c.startVolume);
        mixer.play(constant(0.5f, 2.0, RATE, 2), Bus::Effects, false, mixer.busVolume(Bus::Effects));
        mixer.setBusVolume(Bus::Effects, c.busAfter);
        const auto out = Render(mixer).next(RATE / 10);
        // The last sample is read because a volume change ramps in; a tenth of a second leaves
        // time for it to settle.
        EXPECT_NEAR(out.back(), 0.5f * c.level, 1e-5f) << c.startVolume << " then " << c.busAfter;
    }
    Mixer mixer(RATE, transparent());
    mixer.setBusVolume(Bus::Effects, 0.6f);
    mixer.play(constant(0.5f, 2.0, RATE, 2), Bus::Effects, false, 0.6f);
    mixer.setBusVolume(Bus::Effects, 0.f);
    Render render(mixer);
    // Rendering here lets the mute take hold before it is lifted; otherwise the two changes would
    // cancel without the voice ever going silent.
    render.next(RATE / 10);
    mixer.setBusVolume(Bus::Effects, 1.f);
    EXPECT_NEAR(render.next(RATE / 10).back(), 0.3f, 1e-5f);
}

TEST(Mixer, StoppingPausingAndVolumeChangesRampInsteadOfClicking) {
    Mixer mixer(RATE, transparent());
    const unsigned id = mixer.play(constant(0.8f, 5.0, RATE, 2), Bus::Effects, false, 1.f);
    Render render(mixer);
    // All blocks are gathered in one vector so that the step check also covers the joints, where
    // each change takes effect.
    std::vector<float> out = render.next(1000);
    auto addNext = [&](size_t frames) {
        const auto more = render.next(frames);
        out.insert(out.end(), more.begin(), more.end());
    };
    mixer.setPaused(id, true);
    // The state changes at once, although the fade-out is still to be rendered.
    EXPECT_FALSE(mixer.isPlaying(id));
    addNext(1000);
    mixer.setPaused(id, false);
    addNext(1000);
    mixer.setBusVolume(Bus::Effects, 0.25f);
    addNext(1000);
    mixer.stop(id);
    // A stopped voice leaves the count immediately, yet its fade must still be heard in the next
    // block.
    EXPECT_EQ(mixer.voiceCount(), 0u);
    addNext(1000);
    // The steepest allowed slope is a linear ramp over the whole 0.8 level in RAMP_SECONDS; the 1%
    // margin below absorbs rounding.
    const float rampStep = 0.8f / (Mixer::RAMP_SECONDS * RATE);
    for (size_t i = 2; i < out.size(); i += 2) ASSERT_LE(std::abs(out[i] - out[i - 2]), rampStep * 1.01f) << i / 2;
    EXPECT_EQ(out.back(), 0.f);
    // Frames 1000 to 1999 were rendered while paused, so this is the last one before the resume.
    EXPECT_FLOAT_EQ(out[2 * 1999], 0.f) << "paused";
}

TEST(Mixer, ALoopJoinsWithoutASeamAndResamplingKeepsPitchAndLength) {
    // 441 Hz is 50 samples a cycle at 22050 Hz: the one-second loop closes on a whole cycle.
    const auto tone = test::sine(22050, 1, 441.0, 0.5, 1.0);
    Mixer mixer(RATE, transparent());
    mixer.play(test::sound(22050, 1, tone), Bus::Music, true, 1.f);
    const auto out = Render(mixer).next(RATE * 3);
    int crossings = 0;
    float largestStep = 0.f;
    for (size_t i = 2; i < out.size(); i += 2) {
        // A sine changes sign twice a cycle, so three seconds at 441 Hz give 2646 crossings; a
        // loop that lost or repeated samples would drift from that.
        if ((out[i - 2] < 0.f) != (out[i] < 0.f)) ++crossings;
        largestStep = std::max(largestStep, std::abs(out[i] - out[i - 2]));
    }
    EXPECT_NEAR(crossings, 3 * 2 * 441, 2) << "the pitch of the file at the card's rate";
    // A sine's steepest step is amplitude * 2 * pi * frequency / rate, about 0.0222 here; 0.7071
    // is the gain of a mono sound at centre pan.
    const float toneStep = static_cast<float>(0.5 * 0.7071 * 2.0 * 3.14159265 * 441.0 / RATE);
    EXPECT_LE(largestStep, toneStep * 1.05f) << "no jump where the loop joins";

    // A one-shot at half the card's rate lasts twice as many frames, and then it is gone.
    Mixer oneShot(RATE, transparent());
    // The 2205 source frames should fill 4410 output frames; 8820 are rendered so that the end is
    // seen.
    oneShot.play(constant(0.5f, 0.1, 22050), Bus::Effects, false, 1.f);
    const auto shot = Render(oneShot).next(RATE / 5);
    size_t sounding = 0;
    for (size_t i = 0; i < shot.size(); i += 2) sounding += shot[i] != 0.f;
    EXPECT_NEAR(static_cast<double>(sounding), RATE * 0.1, 3.0);
    EXPECT_EQ(oneShot.voiceCount(), 0u);
}

TEST(Mixer, AMutedOneShotStillEndsAndAPausedOneWaits) {
    Mixer mixer(RATE, transparent());
    mixer.setBusVolume(Bus::Effects, 0.f);
    mixer.play(constant(0.5f, 0.2), Bus::Effects, false, 1.f);
    const unsigned held = mixer.play(constant(0.5f, 0.2), Bus::Effects, false, 1.f);
    // Paused before the first render, so none of its 0.2 s is used up during the second that
    // follows.
    mixer.setPaused(held, true);
    Render render(mixer);
    render.next(RATE);
    EXPECT_EQ(mixer.voiceCount(), 1u) << "the muted one ended in its time; the paused one waits";
    mixer.setBusVolume(Bus::Effects, 1.f);
    mixer.setPaused(held, false);
    EXPECT_TRUE(mixer.isPlaying(held));
    render.next(RATE);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, AThirdCopyOfASoundTakesThePlaceOfTheOldest) {
    Mixer mixer(RATE, transparent());
    // One shared buffer makes the plays copies of each other; the 0.1 sound has its own buffer and
    // does not count towards them.
    const auto flame = constant(0.25f, 1.0, RATE, 2);
    const unsigned first = mixer.play(flame, Bus::Effects, false, 1.f);
    const unsigned second = mixer.play(flame, Bus::Effects, false, 1.f);
    const unsigned other = mixer.play(constant(0.1f, 1.0, RATE, 2), Bus::Effects, false, 1.f);
    const unsigned third = mixer.play(flame, Bus::Effects, false, 1.f);
    EXPECT_FALSE(mixer.isPlaying(first));
    for (const unsigned id : {second, other, third}) EXPECT_TRUE(mixer.isPlaying(id)) << id;
    const auto out = Render(mixer).next(RATE / 10);
    // That is 0.6 in total; it would be 0.85 if the oldest copy were still sounding. By now its
    // fade-out is over.
    EXPECT_NEAR(out.back(), 0.25f * 2 + 0.1f, 1e-5f) << "two copies and the other sound";
}

TEST(Mixer, TheLimiterKeepsAPileOfLoudSoundsUnderTheCeiling) {
    Mixer mixer(RATE, {});
    // Every voice gets its own buffer, so the limit on copies of one sound does not thin the pile,
    // and its own seed, so the noises differ.
    for (int i = 0; i < 20; ++i) mixer.play(test::sound(RATE, 1, test::noise(1, RATE, 0.9, 3 + i)), Bus::Effects, false, 1.f);
    std::vector<float> out(RATE * 2);
    // Rendered directly, with the lag left in: the silence at the start cannot affect the
    // extremes.
    mixer.render(out.data(), RATE);
    const float ceiling = test::fromDb(mixer.settings().limiter.thresholdDb);
    EXPECT_LE(*std::max_element(out.begin(), out.end()), ceiling * 1.001f);
    EXPECT_GE(*std::min_element(out.begin(), out.end()), -ceiling * 1.001f);
}

} // namespace
} // namespace engine
