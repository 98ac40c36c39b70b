// LifecycleListener: the app going to the background or foreground and the window's focus.
#pragma once

#include <functional>

#include "engine/event/EventListener.h"

namespace engine {

class Node;

// ScreenResized: the visible size changed (a window resized, a phone turned, a browser
// resized); the director has the new geometry when it arrives.
enum class AppEvent { Background, Foreground, FocusGained, FocusLost, ScreenResized };

// Lifecycle events reach every enabled listener whatever its node's state (a paused or hidden
// scene still has to know that the app went away).
class LifecycleListener : public EventListener {
public:
    static LifecycleListener* create(std::function<void(AppEvent)> callback);
    // Registers `relayout` for AppEvent::ScreenResized on `owner`: a screen's one place that lays
    // it out, called again whenever the screen changes shape (removed with the owner).
    static LifecycleListener* onScreenResized(Node* owner, std::function<void()> relayout);
    bool init(std::function<void(AppEvent)> callback) {
        onEvent = std::move(callback);
        return true;
    }
    LifecycleListener() : EventListener(Kind::Lifecycle) {}

    std::function<void(AppEvent)> onEvent;
};

} // namespace engine
