#include "engine/action/Action.h"

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) { m_target = target; }

// The target is forgotten so that a composite still inside its step can tell it was stopped.
void Action::stop() { m_target = nullptr; }

} // namespace engine
