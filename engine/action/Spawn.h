// Spawn: runs actions at the same time; it lasts as long as the longest of them.
#pragma once

#include <span>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::span<FiniteTimeAction* const> actions);
    template <class... A>
    static Spawn* create(A*... actions) { return composeActions<Spawn>(actions...); }
    // Null entries are skipped.
    bool init(std::span<FiniteTimeAction* const> actions);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;

protected:
    std::vector<RefPtr<FiniteTimeAction>, SmallBlockAllocator<RefPtr<FiniteTimeAction>>> m_actions;
    std::vector<bool, SmallBlockAllocator<bool>> m_finished;
};

} // namespace engine
