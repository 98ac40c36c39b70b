/*
 * Adds a linear share of the offset to a start that shifts with outside movement. startWithTarget
 * must run before update to seed both positions.
 */
#include "engine/action/MoveBy.h"

#include "engine/node/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void MoveBy::update(float t) {
    // Whatever else moved the node since the last update is carried along.
    const Vec2 current = m_target->getPosition();
    // If this action left the node at x = 5 and another moved it to 8, the start grows by 3 and
    // both moves survive.
    m_start += current - m_previous;
    const Vec2 position = t >= 1.f ? m_start + m_delta : m_start + m_delta * t;
    m_target->setPosition(position);
    m_previous = position;
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

} // namespace engine
