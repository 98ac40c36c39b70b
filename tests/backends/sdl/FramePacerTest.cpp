// The desktop loop's pacing on a simulated clock: frames at exact multiples of 1/60 s without
// vsync (one game step each, however the sleep jitters), no sleep where the display's blank
// waits, a long frame starting a new schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/sdl/FramePacer.h"
#include "engine/director/FixedStep.h"

using engine::FixedStep;
using engine::sdl::FramePacer;

namespace {

constexpr double INTERVAL = 1.0 / 60.0;

// A desktop loop on a clock that only moves when the loop works, sleeps or swaps.
class Loop {
public:
    // `blank`: the swap waits for the next multiple of the display's period; 0 when it does not.
    // The system names the display's period as the platform would ask SDL (60 Hz when none).
    Loop(bool vsyncAsked, double blank)
        : m_blank(blank), m_pacer(vsyncAsked, blank > 0.0 ? blank : 1.0 / 60.0, [this](double until) { sleep(until); }) {}

    // One frame of `work` seconds; the steps the fixed step gave it.
    int frame(double work) {
        const double start = m_now;
        const int steps = m_stepper.advance(start - m_lastStart);
        m_lastStart = start;
        m_starts.push_back(start);
        m_now += work;
        if (m_blank > 0.0) m_now = std::ceil(m_now / m_blank + 1e-9) * m_blank;  // the swap
        m_pacer.endFrame(m_now, INTERVAL);
        return steps;
    }
    const std::vector<double>& starts() const { return m_starts; }
    int sleeps() const { return m_sleeps; }
    const FramePacer& pacer() const { return m_pacer; }

private:
    // A real sleep ends up to 0.2 ms late, differently every time.
    void sleep(double until) {
        ++m_sleeps;
        m_seed = m_seed * 1664525u + 1013904223u;
        m_now = std::max(m_now, until + 0.0002 * (m_seed >> 8) / 16777216.0);
    }

    double m_now = 100.0;
    double m_lastStart = 100.0;
    double m_blank;
    uint32_t m_seed = 7;
    int m_sleeps = 0;
    std::vector<double> m_starts;
    FixedStep m_stepper;
    FramePacer m_pacer;
};

TEST(FramePacer, WithoutVsyncFramesComeAtExactDeadlinesAndEachRunsOneStep) {
    for (const bool vsyncAsked : {false, true}) {  // asked, but the driver does not wait (Xvfb)
        Loop loop(vsyncAsked, 0.0);
        std::vector<int> steps;
        for (int i = 0; i < 660; ++i) steps.push_back(loop.frame(0.003));
        EXPECT_TRUE(loop.pacer().sleeps());
        // Once paced (after the probe's frames), ten seconds are 600 frames of one step each:
        // not 61.3 frames a second with a repeated picture, nor an early frame of none.
        const std::vector<double>& starts = loop.starts();
        const size_t from = FramePacer::PROBE_FRAMES + 2;
        for (size_t i = from; i < steps.size(); ++i) ASSERT_EQ(steps[i], 1) << "frame " << i;
        EXPECT_NEAR(starts[from + 600] - starts[from], 10.0, 0.0005);
        for (size_t i = from + 1; i < starts.size(); ++i) ASSERT_NEAR(starts[i] - starts[i - 1], INTERVAL, 0.00025) << i;
    }
}

TEST(FramePacer, WhereTheSwapWaitsForTheDisplayItDoesNotSleep) {
    for (const double refresh : {60.0, 59.94, 144.0}) {
        Loop loop(true, 1.0 / refresh);
        int stepsRun = 0;
        for (int i = 0; i < 600; ++i) stepsRun += loop.frame(0.003);
        EXPECT_TRUE(loop.pacer().vsyncPaces()) << refresh;
        EXPECT_EQ(loop.sleeps(), 0) << refresh;
        // The game keeps its 60 steps a second whatever the display's rate.
        const double seconds = loop.starts().back() - loop.starts().front();
        EXPECT_NEAR(stepsRun, seconds * 60.0, 1.0) << refresh;
    }
}

TEST(FramePacer, AFrameThatRunsOverIsFollowedAtOnceNotAfterAnotherInterval) {
    Loop loop(false, 0.0);
    for (int i = 0; i < 10; ++i) loop.frame(0.002);
    loop.frame(0.020);  // 3.3 ms over: the next frame starts when it ends
    loop.frame(0.002);
    loop.frame(0.002);
    const std::vector<double>& starts = loop.starts();
    EXPECT_NEAR(starts[11] - starts[10], 0.020, 0.00025);
    // Back on the beat: the late frame's place on the schedule was kept.
    EXPECT_NEAR(starts[12] - starts[10], 2 * INTERVAL, 0.00025);
}

TEST(FramePacer, ALongFrameStartsANewScheduleInsteadOfRushing) {
    Loop loop(false, 0.0);
    for (int i = 0; i < 10; ++i) loop.frame(0.002);
    loop.frame(0.1);  // a scene built in one frame
    for (int i = 0; i < 5; ++i) loop.frame(0.002);
    const std::vector<double>& starts = loop.starts();
    for (size_t i = 12; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], INTERVAL, 0.00025) << i;
}

} // namespace
