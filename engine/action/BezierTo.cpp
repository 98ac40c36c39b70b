/*
 * Places the target on an absolute cubic from the position read at start to the configured end, so
 * each update overwrites whatever else moved the node.
 */
#include "engine/action/BezierTo.h"

#include "engine/node/Node.h"

namespace engine {

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    m_config = config;
    return initWithDuration(duration);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so in a sequence the curve begins where the previous
    // step left the node.
    m_start = target->getPosition();
}

void BezierTo::update(float t) {
    m_target->setPosition(
        BezierBy::pointAt(m_start, m_config.controlPoint1, m_config.controlPoint2, m_config.endPosition, t));
}

BezierTo* BezierTo::clone() const { return create(m_duration, m_config); }

} // namespace engine
