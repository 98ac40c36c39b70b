/*
 * Adds signed deltas, scaled by progress, to the colour read at start. Each update works from
 * m_start, not the current colour, so rounding does not build up.
 */
#include "engine/action/TintBy.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"

namespace engine {

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    return createAutoreleased<TintBy>(duration, deltaR, deltaG, deltaB);
}

bool TintBy::init(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    m_deltaR = deltaR;
    m_deltaG = deltaG;
    m_deltaB = deltaB;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintBy::update(float t) {
    auto shift = [t](uint8_t from, int16_t delta) {
        // A channel at 200 with delta 100 is 250 at t = 0.5; at the end it reaches 300 and is
        // clamped to 255.
        const long value = t >= 1.f ? long(from) + delta : std::lround(float(from) + float(delta) * t);
        return static_cast<uint8_t>(std::clamp(value, 0L, 255L));
    };
    m_target->setColor({shift(m_start.r, m_deltaR), shift(m_start.g, m_deltaG), shift(m_start.b, m_deltaB)});
}

TintBy* TintBy::clone() const { return create(m_duration, m_deltaR, m_deltaG, m_deltaB); }

} // namespace engine
