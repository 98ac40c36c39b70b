#include "engine/action/MoveTo.h"

#include "engine/node/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    m_end = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveTo::update(float t) {
    // start + (end - start) is not always end in floats; the last frame lands on it exactly.
    m_target->setPosition(t >= 1.f ? m_end : m_start + (m_end - m_start) * t);
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

} // namespace engine
