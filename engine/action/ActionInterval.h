// ActionInterval: an action spread over a duration, driven by its progress from 0 to 1.
#pragma once

#include "engine/action/Action.h"

namespace engine {

// Subclasses (inside and outside the engine, e.g. frame animations) implement update(t) and
// clone(), and call initWithDuration() from their init. An action of duration d started at time
// t finishes on the first step whose time reaches t + d; that step calls update(1) exactly.
class ActionInterval : public FiniteTimeAction {
public:
    // Steps closer than this to the end count as reaching it, so that frame times which add up
    // to the duration only in exact arithmetic (60 x 1/60 s) still finish on that frame.
    static constexpr double TIME_EPSILON = 1e-6;

    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return m_done; }
    ActionInterval* clone() const override = 0;

    // Applies the state at progress t (0..1). Called after every step with the new progress,
    // and by wrappers such as EaseIn with a reshaped progress. Must not delete the target.
    virtual void update(float t) = 0;
    double getElapsed() const { return m_elapsed; }

protected:
    // For composites that do their work in step(): update(t) from a wrapper that reshapes time
    // becomes a step up to the moment t (t = 1 finishes everything). Time only moves forward.
    void advanceTo(float t);

    double m_elapsed = 0.0;
    bool m_done = false;
};

} // namespace engine
