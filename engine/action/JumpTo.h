// JumpTo: hops a node to a position, ending exactly on it.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;

protected:
    Vec2 m_end;
    float m_height = 0.f;
    int m_jumps = 1;
    Vec2 m_start;
};

} // namespace engine
