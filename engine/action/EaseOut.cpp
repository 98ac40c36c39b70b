#include "engine/action/EaseOut.h"

#include <cmath>

namespace engine {

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }

bool EaseOut::init(ActionInterval* action, float rate) {
    if (!action) return false;
    m_inner = action;
    m_rate = rate > 0.f ? rate : 1.f;
    return initWithDuration(action->getDuration());
}

float EaseOut::ease(float t, float rate) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return std::pow(t, 1.f / rate);
}

void EaseOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseOut::update(float t) { m_inner->update(ease(t, m_rate)); }

void EaseOut::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

EaseOut* EaseOut::clone() const { return create(m_inner->clone(), m_rate); }

} // namespace engine
