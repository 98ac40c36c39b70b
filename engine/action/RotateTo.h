// RotateTo: turns a node to an angle the short way round.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// Degrees, clockwise like Node::setRotation. The node ends exactly on the given angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float m_end = 0.f;
    float m_start = 0.f;
    float m_turn = 0.f;
};

} // namespace engine
