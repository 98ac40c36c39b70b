// FrameTiming: the page's animation frames turned into whole engine steps without a stutter.
#pragma once

#include <cmath>

#include "engine/director/FixedStep.h"

namespace engine::web {

// A display refreshing at 60 Hz hands the page frames 16.7 ms apart give or take a millisecond.
// Added up as they come, the carried remainder now and then crosses a step boundary a frame
// late: that frame runs no step (the same picture twice) and the next runs two (a jump). An
// interval within SNAP_SECONDS of a whole number of steps is taken as exactly that many, so a
// 60 Hz display draws one step a frame, as the desktop does with vsync; any other interval (a
// 120 Hz or 144 Hz display, a slow frame) goes to the fixed step as it is.
struct FrameTiming {
    static constexpr double SNAP_SECONDS = 0.002;
    static constexpr int MAX_SNAPPED_STEPS = 4;

    static double snap(double seconds) {
        if (!std::isfinite(seconds) || seconds <= 0.0) return seconds;
        const double steps = std::round(seconds / FixedStep::STEP);
        if (steps < 1.0 || steps > MAX_SNAPPED_STEPS) return seconds;
        const double whole = steps * FixedStep::STEP;
        return std::fabs(seconds - whole) <= SNAP_SECONDS ? whole : seconds;
    }
};

} // namespace engine::web
