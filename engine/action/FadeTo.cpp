/*
 * Interpolates opacity linearly from the value read at start to the end value, which the last
 * update sets directly.
 */
#include "engine/action/FadeTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    m_end = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (t >= 1.f) {
        m_target->setOpacity(m_end);
        return;
    }
    // From 200 to 100, t = 0.25 gives 175.
    const float value = float(m_start) + (float(m_end) - float(m_start)) * t;
    // Rounds to the nearest step, since the cast alone would cut 254.9 down to 254.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_end); }

} // namespace engine
