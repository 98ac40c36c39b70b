// Speed: runs an action faster or slower by a factor that may change while it runs.
#pragma once

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    bool init(Action* action, float speed);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    Speed* clone() const override;

    // Negative speeds are treated as 0 (the action holds still).
    // Below 0, or NaN, holds the inner action where it is.
    void setSpeed(float speed) { m_speed = speed > 0.f ? speed : 0.f; }
    float getSpeed() const { return m_speed; }
    Action* getInnerAction() const { return m_inner.get(); }

protected:
    RefPtr<Action> m_inner;
    float m_speed = 1.f;
};

} // namespace engine
