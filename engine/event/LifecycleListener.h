// LifecycleListener: the app going to the background or foreground and the window's focus.
#pragma once

#include <functional>

#include "engine/event/EventListener.h"

namespace engine {

enum class AppEvent { Background, Foreground, FocusGained, FocusLost };

// Lifecycle events reach every enabled listener whatever its node's state (a paused or hidden
// scene still has to know that the app went away).
class LifecycleListener : public EventListener {
public:
    static LifecycleListener* create(std::function<void(AppEvent)> callback);
    bool init(std::function<void(AppEvent)> callback) {
        onEvent = std::move(callback);
        return true;
    }
    LifecycleListener() : EventListener(Kind::Lifecycle) {}

    std::function<void(AppEvent)> onEvent;
};

} // namespace engine
