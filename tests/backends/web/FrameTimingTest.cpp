// The page's frame intervals: a 60 Hz display's jittery frames are one step each, other rates
// and slow frames go to the fixed step unchanged.
#include "backends/web/FrameTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::FixedStep;
using engine::web::FrameTiming;

namespace {

// Steps each of `frames` intervals runs through the fixed step, snapped or not.
std::vector<int> stepsOf(const std::vector<double>& frames, bool snapped) {
    FixedStep stepper;
    std::vector<int> out;
    for (double dt : frames) out.push_back(stepper.advance(snapped ? FrameTiming::snap(dt) : dt));
    return out;
}

TEST(FrameTimingTest, JitteryFramesOfA60HzDisplayAreOneStepEach) {
    // 16.7 ms give or take 1 ms, as browsers report them: one step each, snapped or not (the
    // fixed step rounds to the nearest number of steps and carries the rest either way).
    std::vector<double> frames;
    for (int i = 0; i < 600; ++i) frames.push_back(FixedStep::STEP + ((i * 7919) % 3 - 1) * 0.0009);
    const std::vector<int> raw = stepsOf(frames, false), snapped = stepsOf(frames, true);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(snapped[i], 1) << "frame " << i;
        EXPECT_EQ(raw[i], 1) << "frame " << i;
    }
}

TEST(FrameTimingTest, OtherIntervalsAreLeftAsTheyAre) {
    struct Case {
        double seconds;
        double expected;
    };
    const Case cases[] = {
        {1.0 / 120.0, 1.0 / 120.0},             // a 120 Hz display: every other frame a step
        {1.0 / 144.0, 1.0 / 144.0},
        {2.0 * FixedStep::STEP + 0.0015, 2.0 * FixedStep::STEP},  // a dropped frame: two steps
        {0.025, 0.025},                          // between steps: no guess
        {0.5, 0.5},                              // long: the fixed step's own caps apply
        {0.0, 0.0},
        {-1.0, -1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FrameTiming::snap(c.seconds), c.expected) << c.seconds;
    EXPECT_TRUE(std::isnan(FrameTiming::snap(std::nan(""))));
}

} // namespace
