// A frame animation: sprite frames shown one after another, each for the same delay.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create();
    // Null frames in the list are skipped (a missing frame must not end the animation early).
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }
    size_t getFrameCount() const { return m_frames.size(); }

    // Seconds each frame is shown; negative or non-finite delays become 0.
    void setDelayPerUnit(float delay);
    float getDelayPerUnit() const { return m_delay; }
    // How many times one run of the animation plays its frames (at least 1).
    void setLoops(unsigned loops) { m_loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return m_loops; }
    float getDuration() const { return m_delay * static_cast<float>(m_frames.size()) * static_cast<float>(m_loops); }

    // Whether the sprite goes back to the frame it showed before, once an Animate ends.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }

private:
    friend Animation* createAutoreleased<Animation>();
    Animation() = default;

    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delay = 0.f;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

} // namespace engine
