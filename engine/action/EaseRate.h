// EaseRate: the shared body of the rate eases; runs an inner action with a reshaped progress.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

// Subclasses give the shape (ease) and clone(). The shape must map 0 to 0 and 1 to exactly 1,
// so the inner action still reaches its end, and must only grow, so composites can follow it.
class EaseRate : public ActionInterval {
public:
    bool init(ActionInterval* action, float rate);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }
    float getRate() const { return m_rate; }

protected:
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> m_inner;
    float m_rate = 2.f;
};

} // namespace engine
