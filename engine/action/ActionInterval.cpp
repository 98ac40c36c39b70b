#include "engine/action/ActionInterval.h"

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
    if (m_elapsed + TIME_EPSILON >= m_duration) {
        m_done = true;
        update(1.f);
        const double left = m_elapsed - m_duration;
        return left > 0.0 ? left : 0.0;
    }
    update(static_cast<float>(m_elapsed / m_duration));
    return 0.0;
}

} // namespace engine
