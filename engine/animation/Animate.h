// Animate: the action that plays a frame animation on a sprite.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/animation/Animation.h"
#include "engine/base/Ref.h"

namespace engine {

class Sprite;

class SpriteFrame;

// Frame k of the animation shows from time k x delay; the last frame stays when the action
// ends. Inside a RepeatForever every round starts again at the first frame. The target must
// be a Sprite; on any other node the action runs its time and shows nothing.
class Animate : public ActionInterval {
public:
    // Null for a null animation.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    Animation* getAnimation() const { return m_animation.get(); }
    // The frame index shown last (-1 before the first update).
    int getCurrentFrameIndex() const { return m_shown; }

private:
    RefPtr<Animation> m_animation;
    RefPtr<SpriteFrame> m_originalFrame;
    Sprite* m_sprite = nullptr;  // the target, when it is a sprite (not retained, like the target)
    int m_shown = -1;
};

} // namespace engine
