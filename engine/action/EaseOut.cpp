/*
 * Supplies the t^(1/rate) curve and a clone with its own inner action.
 */
#include "engine/action/EaseOut.h"

#include <cmath>

namespace engine {

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }

float EaseOut::ease(float t, float rate) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // Rate 2 turns t = 0.25 into 0.5. The rate must not be 0; EaseRate::init keeps m_rate above
    // it.
    return std::pow(t, 1.f / rate);
}

EaseOut* EaseOut::clone() const { return create(m_inner->clone(), m_rate); }

} // namespace engine
