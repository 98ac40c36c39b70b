// EaseOut: runs an action with its progress reshaped to t^(1/rate) (slow end).
#pragma once

#include "engine/action/EaseRate.h"

namespace engine {

class EaseOut : public EaseRate {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    // The shape alone, for t in 0..1.
    static float ease(float t, float rate);

protected:
    float ease(float t) const override { return ease(t, m_rate); }
};

} // namespace engine
