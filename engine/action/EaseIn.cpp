/*
 * Supplies the t^rate curve and a clone that carries its own copy of the inner action.
 */
#include "engine/action/EaseIn.h"

#include <cmath>

namespace engine {

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }

float EaseIn::ease(float t, float rate) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // Rate 2 turns t = 0.5 into 0.25.
    return std::pow(t, rate);
}

EaseIn* EaseIn::clone() const { return create(m_inner->clone(), m_rate); }

} // namespace engine
