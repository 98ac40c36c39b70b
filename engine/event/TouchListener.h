// TouchListener: one-touch-at-a-time callbacks attached to a node, with optional swallowing.
#pragma once

#include <functional>

#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

namespace engine {

// onTouchDown decides: return true to take the touch; only listeners that took it get its
// moves, its end or its cancellation. A swallowing listener that takes a touch keeps it from
// every listener behind it. Callbacks may add or remove listeners and nodes.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }
    TouchListener() : EventListener(Kind::Touch) {}

    std::function<bool(const Touch&)> onTouchDown;
    std::function<void(const Touch&)> onTouchMove;
    std::function<void(const Touch&)> onTouchUp;
    std::function<void(const Touch&)> onTouchCancel;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

private:
    bool m_swallow = false;
};

} // namespace engine
