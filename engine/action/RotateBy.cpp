/*
 * Sets the rotation to the angle read at start plus a share of the turn, overwriting rotation set
 * by others meanwhile.
 */
#include "engine/action/RotateBy.h"

#include "engine/node/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    m_turn = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

// The turn is not folded, so 720 degrees makes two full turns.
void RotateBy::update(float t) { m_target->setRotation(t >= 1.f ? m_start + m_turn : m_start + m_turn * t); }

RotateBy* RotateBy::clone() const { return create(m_duration, m_turn); }

} // namespace engine
