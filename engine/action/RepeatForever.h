// RepeatForever: runs an action again and again until it is stopped.
#pragma once

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

// Leftover time of a round goes to the next one in the same step. An inner action of zero
// duration runs once per step, never in an endless loop.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

protected:
    RefPtr<FiniteTimeAction> m_inner;
};

} // namespace engine
