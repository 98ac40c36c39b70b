/*
 * Works out the turn once at start, then rotates by a share of it on each update.
 */
#include "engine/action/RotateTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    m_end = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // The short way round: the turn is folded into -180..180.
    float turn = std::fmod(m_end - m_start, 360.f);
    // From 10 to 350 the difference of 340 becomes -20.
    if (turn > 180.f) turn -= 360.f;
    // From 350 to 10 the difference of -340 becomes 20.
    if (turn < -180.f) turn += 360.f;
    m_turn = turn;
}

// Start plus turn may differ from the end by full circles: 350 + 20 is 370, but the last update
// sets 10.
void RotateTo::update(float t) { m_target->setRotation(t >= 1.f ? m_end : m_start + m_turn * t); }

RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

} // namespace engine
