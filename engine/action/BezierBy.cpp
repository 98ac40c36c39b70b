/*
 * Moves the target by writing a start position plus a curve offset on each update. startWithTarget
 * must run first, because it seeds the two positions that update compares to carry along movement
 * made by others.
 */
#include "engine/action/BezierBy.h"

#include "engine/node/Node.h"

namespace engine {

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    m_config = config;
    return initWithDuration(duration);
}

Vec2 BezierBy::pointAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    if (t >= 1.f) return p3;
    const float u = 1.f - t;
    // The four weights sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float w0 = u * u * u, w1 = 3.f * t * u * u, w2 = 3.f * t * t * u, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void BezierBy::update(float t) {
    const Vec2 current = m_target->getPosition();
    // If the node was left at x = 10 and is now at 13, the start shifts by 3, and the rest of the
    // curve with it.
    m_start += current - m_previous;
    const Vec2 offset = pointAt({}, m_config.controlPoint1, m_config.controlPoint2, m_config.endPosition, t);
    const Vec2 position = m_start + offset;
    m_target->setPosition(position);
    m_previous = position;
}

BezierBy* BezierBy::clone() const { return create(m_duration, m_config); }

} // namespace engine
