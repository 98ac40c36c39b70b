// MoveBy: moves a node by an offset over a duration.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

// Relative moves add up: when something else moves the node at the same time, both moves apply.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_previous;
};

} // namespace engine
