/*
 * Writes a start position plus offsetAt() on each update: a straight line to the delta with one
 * parabola per hop added to y. startWithTarget seeds both stored positions, so update can tell its
 * own moves from those of others.
 */
#include "engine/action/JumpBy.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    m_delta = delta;
    m_height = height;
    m_jumps = jumps < 1 ? 1 : jumps;
    return initWithDuration(duration);
}

Vec2 JumpBy::offsetAt(const Vec2& delta, float height, int jumps, float t) {
    if (t >= 1.f) return delta;
    const float hop = std::fmod(t * static_cast<float>(jumps), 1.f);
    // The factor 4 makes the peak equal height, at hop 0.5. With 2 jumps and height 40, t = 0.25
    // gives a lift of 40 and t = 0.5 gives 0.
    const float lift = height * 4.f * hop * (1.f - hop);
    return {delta.x * t, delta.y * t + lift};
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void JumpBy::update(float t) {
    const Vec2 current = m_target->getPosition();
    // Movement by others since the last update shifts the whole remaining path.
    m_start += current - m_previous;
    const Vec2 position = m_start + offsetAt(m_delta, m_height, m_jumps, t);
    m_target->setPosition(position);
    m_previous = position;
}

JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }

} // namespace engine
