/*
 * Blends each colour channel linearly from the colour read at start to the stored end, which the
 * last update sets unchanged.
 */
#include "engine/action/TintTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

TintTo* TintTo::create(float duration, const Color3B& color) { return createAutoreleased<TintTo>(duration, color); }

bool TintTo::init(float duration, const Color3B& color) {
    m_end = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t) {
    if (t >= 1.f) {
        m_target->setColor(m_end);
        return;
    }
    auto mix = [t](uint8_t a, uint8_t b) {
        // Float arithmetic lets the difference be negative: from 200 to 100 at t = 0.25 gives 175.
        return static_cast<uint8_t>(std::lround(float(a) + (float(b) - float(a)) * t));
    };
    m_target->setColor({mix(m_start.r, m_end.r), mix(m_start.g, m_end.g), mix(m_start.b, m_end.b)});
}

TintTo* TintTo::clone() const { return create(m_duration, m_end); }

} // namespace engine
