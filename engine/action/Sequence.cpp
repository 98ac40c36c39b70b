#include "engine/action/Sequence.h"

namespace engine {

Sequence* Sequence::create(std::span<FiniteTimeAction* const> actions) { return createAutoreleased<Sequence>(actions); }

bool Sequence::init(std::span<FiniteTimeAction* const> actions) {
    m_actions.reserve(actions.size());
    float total = 0.f;
    for (FiniteTimeAction* action : actions)
        if (action) {
            m_actions.emplace_back(action);
            total += action->getDuration();
        }
    return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

double Sequence::step(double dt) {
    if (m_done || !m_target) return dt;
    m_elapsed += dt;
    Node* target = m_target;
    double left = dt;
    while (m_current < m_actions.size()) {
        FiniteTimeAction* action = m_actions[m_current].get();
        if (!m_currentStarted) {
            action->startWithTarget(target);
            m_currentStarted = true;
        }
        // With children of 0.3 and 0.5 s, a step of 0.4 ends the first, which leaves 0.1 for the
        // second in the same pass.
        left = action->step(left);
        if (!m_target) return 0.0;  // stopped from inside (a call-back, or the target removed)
        if (!action->isDone()) return 0.0;
        action->stop();
        ++m_current;
        m_currentStarted = false;
    }
    m_done = true;
    return left;
}

void Sequence::update(float t) { advanceTo(t); }

void Sequence::stop() {
    // Only the child in progress is stopped here; finished ones were stopped in step, and later
    // ones have not started.
    if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    // Children hold running state, so the copy needs its own.
    for (const auto& action : m_actions) copies.push_back(action->clone());
    return create(copies);
}

} // namespace engine
