/*
 * Builds a FadeTo with its end fixed at 0, starting from the node's current opacity.
 */
#include "engine/action/FadeOut.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->init(duration, 0);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const { return create(m_duration); }

} // namespace engine
