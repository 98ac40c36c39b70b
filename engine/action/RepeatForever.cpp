/*
 * Passes each step to the inner action and restarts it whenever it is done. isDone() stays false,
 * so the action runs until it is stopped.
 */
#include "engine/action/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    m_inner = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

double RepeatForever::step(double dt) {
    if (!m_target) return dt;
    Node* target = m_target;
    double left = dt;
    for (;;) {
        left = m_inner->step(left);
        // The inner step may have led to this action being stopped; the inner action must then not
        // be started again.
        if (!m_target) return 0.0;
        if (!m_inner->isDone()) return 0.0;
        m_inner->stop();
        // Restarts even when no time is left, so the next step() finds a started action.
        m_inner->startWithTarget(target);
        // An action of no duration would go round forever within one step.
        if (m_inner->getDuration() <= 0.f || left <= 0.0) return 0.0;
    }
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return create(m_inner->clone()); }

} // namespace engine
