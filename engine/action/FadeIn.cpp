/*
 * Builds a FadeTo with its end fixed at 255, starting from the node's current opacity.
 */
#include "engine/action/FadeIn.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->init(duration, 255);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const { return create(m_duration); }

} // namespace engine
