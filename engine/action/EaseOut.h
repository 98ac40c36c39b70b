// EaseOut: runs an action with its progress reshaped to t^(1/rate) (slow end).
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class EaseOut : public ActionInterval {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    bool init(ActionInterval* action, float rate);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    EaseOut* clone() const override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

    static float ease(float t, float rate);

protected:
    RefPtr<ActionInterval> m_inner;
    float m_rate = 2.f;
};

} // namespace engine
