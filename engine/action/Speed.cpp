/*
 * Feeds an inner action time scaled by m_speed, and forwards start, stop and the done check to it.
 */
#include "engine/action/Speed.h"

namespace engine {

Speed* Speed::create(Action* action, float speed) { return createAutoreleased<Speed>(action, speed); }

bool Speed::init(Action* action, float speed) {
    if (!action) return false;
    m_inner = action;
    setSpeed(speed);
    return true;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

double Speed::step(double dt) {
    if (!m_target) return dt;
    if (m_speed <= 0.f) return 0.0;
    // The inner leftover is in scaled time, so it is divided back: 0.2 at speed 2 is 0.1 for the
    // caller.
    return m_inner->step(dt * m_speed) / m_speed;
}

bool Speed::isDone() const { return m_inner->isDone(); }

void Speed::stop() {
    m_inner->stop();
    Action::stop();
}

Speed* Speed::clone() const { return create(m_inner->clone(), m_speed); }

} // namespace engine
