#include "engine/action/EaseIn.h"

#include <cmath>

namespace engine {

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }

bool EaseIn::init(ActionInterval* action, float rate) {
    if (!action) return false;
    m_inner = action;
    m_rate = rate > 0.f ? rate : 1.f;
    return initWithDuration(action->getDuration());
}

float EaseIn::ease(float t, float rate) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return std::pow(t, rate);
}

void EaseIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseIn::update(float t) { m_inner->update(ease(t, m_rate)); }

void EaseIn::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::clone() const { return create(m_inner->clone(), m_rate); }

} // namespace engine
