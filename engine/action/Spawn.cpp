#include "engine/action/Spawn.h"

#include <algorithm>

namespace engine {

Spawn* Spawn::create(std::span<FiniteTimeAction* const> actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(std::span<FiniteTimeAction* const> actions) {
    m_actions.reserve(actions.size());
    float longest = 0.f;
    for (FiniteTimeAction* action : actions)
        if (action) {
            m_actions.emplace_back(action);
            longest = std::max(longest, action->getDuration());
        }
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Cleared on each start, so a repeated run steps every child again.
    m_finished.assign(m_actions.size(), false);
    for (auto& action : m_actions) action->startWithTarget(target);
}

double Spawn::step(double dt) {
    if (m_done || !m_target) return dt;
    m_elapsed += dt;
    bool all = true;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* action = m_actions[i].get();
        action->step(dt);
        // A child's step may have stopped this action; the remaining children must then be left
        // alone.
        if (!m_target) return 0.0;
        if (action->isDone()) {
            action->stop();
            m_finished[i] = true;
        } else {
            all = false;
        }
    }
    if (!all) return 0.0;
    m_done = true;
    // Two steps of 0.3 s against a longest child of 0.5 s leave 0.1 s for the caller.
    const double left = m_elapsed - m_duration;
    return left > 0.0 ? left : 0.0;
}

void Spawn::update(float t) { advanceTo(t); }

void Spawn::stop() {
    // The size check covers a stop before the first start, when m_finished is still empty.
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i < m_finished.size() && !m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    for (const auto& action : m_actions) copies.push_back(action->clone());
    return create(copies);
}

} // namespace engine
