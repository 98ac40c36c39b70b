/*
 * Runs execute() once per start, setting m_done first so a nested step cannot repeat it.
 */
#include "engine/action/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

double ActionInstant::step(double dt) {
    if (!m_done && m_target) {
        m_done = true;
        execute();
    }
    return dt;
}

} // namespace engine
