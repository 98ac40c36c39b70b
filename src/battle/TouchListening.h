// TouchListening: the one-finger, swallowing touch listener the battle's own controls attach to themselves.
#pragma once

#include "engine/event/EventDispatcher.h"
#include "engine/event/TouchListener.h"

#include <functional>

namespace engine {
class Node;
}

namespace battle_touch {

// Registers a swallowing listener on `node`: `began` decides whether the touch is taken, `ended`
// hears both the finger's release and the platform taking the finger away, so that nothing
// stays held. The dispatcher owns the listener and drops it with the node.
template <class Began, class Moved, class Ended>
engine::TouchListener* listen(engine::Node* node, Began began, Moved moved, Ended ended) {
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchDown = began;
    listener->onTouchMove = moved;
    listener->onTouchUp = ended;
    listener->onTouchCancel = ended;
    engine::EventDispatcher::getInstance().addListener(listener, node);
    return listener;
}

} // namespace battle_touch
