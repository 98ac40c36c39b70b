#include "engine/action/ScaleBy.h"

#include "engine/node/Node.h"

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
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleBy::update(float t) {
    const float endX = m_startX * m_factorX, endY = m_startY * m_factorY;
    if (t >= 1.f) {
        m_target->setScale(endX, endY);
        return;
    }
    m_target->setScale(m_startX + (endX - m_startX) * t, m_startY + (endY - m_startY) * t);
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_factorX, m_factorY); }

} // namespace engine
