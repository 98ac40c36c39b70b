/*
 * Drives the inner action through its own step(), stopping it after each finished round and
 * starting it afresh for the next.
 */
#include "engine/action/Repeat.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    m_inner = action;
    m_times = times;
    // Three rounds of 2 seconds last 6. With times = 0 the duration is 0 and step() finishes at
    // once, handing back all of dt.
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_round = 0;
    m_innerStarted = false;
}

double Repeat::step(double dt) {
    if (m_done || !m_target) return dt;
    m_elapsed += dt;
    Node* target = m_target;
    double left = dt;
    while (m_round < m_times) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        left = m_inner->step(left);
        // The inner step may have led to this action being stopped; without a target no further
        // round may start.
        if (!m_target) return 0.0;
        if (!m_inner->isDone()) return 0.0;
        m_inner->stop();
        ++m_round;
        m_innerStarted = false;
    }
    m_done = true;
    return left;
}

void Repeat::update(float t) { advanceTo(t); }

void Repeat::stop() {
    // Stops only a round in progress, as step() has already stopped the finished ones.
    if (m_innerStarted) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

Repeat* Repeat::clone() const { return create(m_inner->clone(), m_times); }

} // namespace engine
