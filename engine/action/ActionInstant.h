// ActionInstant: an action of no duration that does its work once (show, hide, call-back, ...).
#pragma once

#include "engine/action/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Runs execute() once and hands all of `dt` back.
    double step(double dt) override;
    bool isDone() const override { return m_done; }
    ActionInstant* clone() const override = 0;

protected:
    // The action's one effect on the target. May remove the target from its parent.
    virtual void execute() = 0;
    bool m_done = false;
};

} // namespace engine
