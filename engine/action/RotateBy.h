// RotateBy: turns a node by an angle over a duration.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

protected:
    float m_turn = 0.f;
    float m_start = 0.f;
};

} // namespace engine
