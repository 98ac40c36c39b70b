// JumpBy: moves a node by an offset in a number of parabolic hops.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;

    // Offset from the start at progress t: the hops' height over the straight line to delta.
    static Vec2 offsetAt(const Vec2& delta, float height, int jumps, float t);

protected:
    Vec2 m_delta;
    float m_height = 0.f;
    int m_jumps = 1;
    Vec2 m_start;
    Vec2 m_previous;
};

} // namespace engine
