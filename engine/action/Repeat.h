// Repeat: runs an action a number of times back to back.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

// Each round restarts the inner action from the target's state at that moment (so a repeated
// MoveBy keeps going); leftover time of a round goes to the next one in the same step.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;
    Repeat* clone() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

protected:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1;
    unsigned m_round = 0;
    bool m_innerStarted = false;
};

} // namespace engine
