#include "engine/director/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace engine {

int FixedStep::advance(double realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0.0) realSeconds = 0.0;
    m_carried = std::min(m_carried + realSeconds, MAX_CARRIED);
    // The nearest whole number of steps; a hair of tolerance so that exactly half a step (in
    // float, as timers give it) always rounds the same way.
    const int due = std::max(0, static_cast<int>(std::floor(m_carried / STEP + 0.5 + 1e-6)));
    const int steps = std::min(due, MAX_STEPS_PER_FRAME);
    m_carried -= steps * STEP;
    return steps;
}

} // namespace engine
