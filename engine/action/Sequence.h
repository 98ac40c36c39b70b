// Sequence: runs actions one after another, handing leftover time on within the same step.
#pragma once

#include <span>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

// When a step finishes one action, the rest of that step goes to the next one at once, so a
// chain of short actions ends at the sum of their durations whatever the frame time. Actions
// of zero duration (call-backs, show, hide) run in the step that reaches them.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::span<FiniteTimeAction* const> actions);
    template <class... A>
    static Sequence* create(A*... actions) { return composeActions<Sequence>(actions...); }
    // Null entries are skipped; an empty sequence finishes on its first step.
    bool init(std::span<FiniteTimeAction* const> actions);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;
    size_t getActionCount() const { return m_actions.size(); }

protected:
    std::vector<RefPtr<FiniteTimeAction>, SmallBlockAllocator<RefPtr<FiniteTimeAction>>> m_actions;
    size_t m_current = 0;
    bool m_currentStarted = false;
};

} // namespace engine
