// EaseIn: runs an action with its progress reshaped to t^rate (slow start).
#pragma once

#include "engine/action/EaseRate.h"

namespace engine {

class EaseIn : public EaseRate {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    // The shape alone, for t in 0..1.
    static float ease(float t, float rate);

protected:
    float ease(float t) const override { return ease(t, m_rate); }
};

} // namespace engine
