/*
 * Turns elapsed seconds into progress: step() accumulates time and calls update(), and advanceTo()
 * converts a wrapper's progress back into a step.
 */
#include "engine/action/ActionInterval.h"

#include <limits>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
    m_done = false;
}

double ActionInterval::step(double dt) {
    if (m_done || !m_target) return dt;
    m_elapsed += dt;
    // A zero duration ends here, before the division below; 0.75 s elapsed plus 0.5 on a 1 s
    // action returns 0.25.
    if (m_elapsed + TIME_EPSILON >= m_duration) {
        m_done = true;
        update(1.f);
        const double left = m_elapsed - m_duration;
        return left > 0.0 ? left : 0.0;
    }
    update(static_cast<float>(m_elapsed / m_duration));
    return 0.0;
}

void ActionInterval::advanceTo(float t) {
    if (t >= 1.f) {
        step(std::numeric_limits<double>::infinity());
        return;
    }
    const double delta = double(t) * m_duration - m_elapsed;
    if (delta > 0.0) step(delta);
}

} // namespace engine
