// EaseIn: runs an action with its progress reshaped to t^rate (slow start).
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

// The wrapped action still reaches its end exactly: progress 1 stays 1.
class EaseIn : public ActionInterval {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    bool init(ActionInterval* action, float rate);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    EaseIn* clone() const override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

    static float ease(float t, float rate);

protected:
    RefPtr<ActionInterval> m_inner;
    float m_rate = 2.f;
};

} // namespace engine
