/*
 * Starts, updates and stops an inner action together with itself, passing it ease(t) in place of
 * t.
 */
#include "engine/action/EaseRate.h"

namespace engine {

bool EaseRate::init(ActionInterval* action, float rate) {
    if (!action) return false;
    m_inner = action;
    // A zero, negative or NaN rate becomes 1.
    m_rate = rate > 0.f ? rate : 1.f;
    return initWithDuration(action->getDuration());
}

void EaseRate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseRate::update(float t) {
    // The ends bypass ease(), so rounding in a shape cannot keep the inner action from its exact
    // end.
    if (t <= 0.f)
        m_inner->update(0.f);
    else if (t >= 1.f)
        m_inner->update(1.f);
    else
        m_inner->update(ease(t));
}

void EaseRate::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

} // namespace engine
