// MoveTo: moves a node to a position over a duration, ending exactly on it.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 m_end;
    Vec2 m_start;
};

} // namespace engine
