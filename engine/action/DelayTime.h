// DelayTime: waits; used between the steps of a sequence.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float) override {}
    DelayTime* clone() const override;
};

} // namespace engine
