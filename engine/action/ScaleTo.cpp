/*
 * Moves both scale axes linearly and independently from the scale the node has at start to a fixed
 * end.
 */
#include "engine/action/ScaleTo.h"

#include "engine/node/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start, not at init, so changes made before this action begins count.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    // Sets the stored end itself, since start + (end - start) can miss it by a rounding error.
    if (t >= 1.f) {
        m_target->setScale(m_endX, m_endY);
        return;
    }
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

} // namespace engine
