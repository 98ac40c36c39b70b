/*
 * Builds a frame list with one shared delay and a loop count; the factory goes through the same
 * setters as callers, so its input is filtered alike.
 */
#include "engine/animation/Animation.h"

#include <cmath>

namespace engine {

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) m_frames.emplace_back(frame);
}

// A delay of 0 keeps getDuration at 0 instead of NaN or infinity.
void Animation::setDelayPerUnit(float delay) { m_delay = std::isfinite(delay) && delay > 0.f ? delay : 0.f; }

} // namespace engine
