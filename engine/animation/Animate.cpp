/*
 * Maps an action's progress from 0 to 1 onto a frame index and hands that frame to the target
 * sprite when the index changes. startWithTarget() has to run before update(), since it looks up
 * the sprite and keeps its old frame if the animation wants it back. stop() then restores that
 * frame.
 */
#include "engine/animation/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* animate = new Animate();
    if (!animate->init(animation)) {
        delete animate;
        return nullptr;
    }
    animate->autorelease();
    return animate;
}

bool Animate::init(Animation* animation) {
    if (!animation || !initWithDuration(animation->getDuration())) return false;
    m_animation = animation;
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no index, so a restarted run sets its first frame again.
    m_shown = -1;
    // Looked up once: update() runs every frame of every walking monster.
    m_sprite = dynamic_cast<Sprite*>(target);
    m_originalFrame = (m_sprite && m_animation->getRestoreOriginalFrame()) ? m_sprite->getSpriteFrame() : nullptr;
}

void Animate::update(float t) {
    const auto& frames = m_animation->getFrames();
    if (frames.empty()) return;
    const int perRound = static_cast<int>(frames.size());
    const int total = perRound * static_cast<int>(m_animation->getLoops());
    // Progress in frames; the small allowance keeps k x delay from landing a hair before frame k.
    const double position = static_cast<double>(std::clamp(t, 0.f, 1.f)) * total + 1e-4;
    // With 4 frames and 2 loops, t = 0.5 gives 4.0001, so frame 0 of the second round; t = 1 gives
    // 8, held to 7, so frame 3 stays instead of wrapping to 0.
    const int index = std::min(static_cast<int>(std::floor(position)), total - 1) % perRound;
    if (index == m_shown) return;
    m_shown = index;
    if (m_sprite && m_target) m_sprite->setSpriteFrame(frames[static_cast<size_t>(index)].get());
}

void Animate::stop() {
    if (m_originalFrame)
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setSpriteFrame(m_originalFrame.get());
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const { return create(m_animation.get()); }

} // namespace engine
