/*
 * Reuses JumpBy::offsetAt with the distance from start to end as the delta. The start stays fixed,
 * so each update overrides other moves of the node.
 */
#include "engine/action/JumpTo.h"

#include "engine/action/JumpBy.h"
#include "engine/node/Node.h"

namespace engine {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    m_end = position;
    m_height = height;
    // Zero jumps would hold the hop phase at 0 and flatten the path to a line.
    m_jumps = jumps < 1 ? 1 : jumps;
    return initWithDuration(duration);
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void JumpTo::update(float t) {
    // start + (end - start) can miss the end by a rounding error, so it is set directly.
    if (t >= 1.f) {
        m_target->setPosition(m_end);
        return;
    }
    m_target->setPosition(m_start + JumpBy::offsetAt(m_end - m_start, m_height, m_jumps, t));
}

JumpTo* JumpTo::clone() const { return create(m_duration, m_end, m_height, m_jumps); }

} // namespace engine
