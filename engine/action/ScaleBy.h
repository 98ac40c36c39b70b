// ScaleBy: multiplies a node's scale by a factor over a duration.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleBy* clone() const override;

protected:
    float m_factorX = 1.f, m_factorY = 1.f;
    float m_startX = 1.f, m_startY = 1.f;
};

} // namespace engine
