// ScaleBy: multiplies a node's scale by a factor over a duration.
#pragma once

#include "engine/action/ScaleTo.h"

namespace engine {

// A ScaleTo whose end is fixed only when it starts: the start scale times the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;

protected:
    float m_factorX = 1.f, m_factorY = 1.f;
};

} // namespace engine
