// Blink: toggles a node's visibility a number of times over a duration.
#pragma once

#include "engine/action/ActionInterval.h"

namespace engine {

// The node is hidden in the first half of each blink and shown in the second; when the action
// ends or is stopped the node gets back the visibility it had at the start.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;

protected:
    int m_blinks = 1;
    bool m_originalVisible = true;
};

} // namespace engine
