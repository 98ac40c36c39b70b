// Spawn: runs actions at the same time; it lasts as long as the longest of them.
#pragma once

#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    // Null entries are skipped.
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;

protected:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

} // namespace engine
