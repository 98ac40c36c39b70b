#include "engine/director/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace engine {

int FixedStep::advance(double realSeconds) {
    if (!std::isfinite(realSeconds) || realSeconds < 0.0) realSeconds = 0.0;
    m_carried = std::min(m_carried + realSeconds, MAX_CARRIED);
    // A hair of tolerance: frames of exactly 1/60 s (in float, as timers give them) are a step each.
    const int due = static_cast<int>(std::floor(m_carried / STEP + 1e-6));
    const int steps = std::min(due, MAX_STEPS_PER_FRAME);
    m_carried = std::max(0.0, m_carried - steps * STEP);
    return steps;
}

} // namespace engine
