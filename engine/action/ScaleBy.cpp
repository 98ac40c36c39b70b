/*
 * Reuses the interpolation of ScaleTo with an end scale worked out at start, so only the start
 * step and the cloning differ.
 */
#include "engine/action/ScaleBy.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) { return createAutoreleased<ScaleBy>(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    m_factorX = factorX;
    m_factorY = factorY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the base call first, which reads the start scale: from 2 with factor 1.5 the end is 3.
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }

} // namespace engine
