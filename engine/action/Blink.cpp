/*
 * Derives visibility from progress alone and puts back the visibility saved at start, both at t =
 * 1 and in stop().
 */
#include "engine/action/Blink.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

Blink* Blink::create(float duration, int blinks) { return createAutoreleased<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    m_blinks = blinks < 1 ? 1 : blinks;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (t >= 1.f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    // With 2 blinks, t = 0.3 gives phase 0.6 (shown) and t = 0.5 gives phase 0 (hidden again).
    const float phase = std::fmod(t * static_cast<float>(m_blinks), 1.f);
    m_target->setVisible(phase >= 0.5f);
}

void Blink::stop() {
    // A stop in a hidden phase must not leave the node hidden.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

Blink* Blink::clone() const { return create(m_duration, m_blinks); }

} // namespace engine
