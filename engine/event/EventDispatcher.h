// EventDispatcher: routes touches, keys and lifecycle events to the registered listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/KeyListener.h"
#include "engine/event/LifecycleListener.h"
#include "engine/event/Touch.h"
#include "engine/event/TouchListener.h"

namespace engine {

class Engine;
class Node;
class Scene;

// Touch order is worked out from the scene graph when the touch goes down, in drawing order
// (children with negative z, the node, the other children; what is drawn later is in front), so
// it is right before anything was drawn. Several listeners on one node go in order of
// registration. A touch listener gets nothing while its node is not in the running scene, is
// invisible or has an invisible ancestor, or is paused by Node::pause(); pausing the director
// does not stop touches. No touch goes down while the director runs a slide-in.
// Key listeners follow the same order and rules; global ones (no node) come after all of them.
class EventDispatcher {
public:
    explicit EventDispatcher(Engine& engine);
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    static EventDispatcher& getInstance();

    // Retains the listener until it is removed or its node is destroyed. Touch listeners need a
    // node; key and lifecycle listeners may pass null to stay registered until removed.
    void addListener(EventListener* listener, Node* node);
    void removeListener(EventListener* listener);
    // Called by a node when it is destroyed.
    void removeListenersForNode(const Node* node);
    void removeAllListeners();
    size_t getListenerCount() const { return m_listeners.size(); }

    // Touches in design coordinates. Returns whether any listener took the touch-down.
    bool dispatchTouchDown(int id, const Vec2& location);
    void dispatchTouchMove(int id, const Vec2& location);
    void dispatchTouchUp(int id, const Vec2& location);
    void dispatchTouchCancel(int id);
    bool isTouchActive(int id) const;

    void dispatchKeyDown(KeyCode key);
    void dispatchKeyUp(KeyCode key);
    void dispatchAppEvent(AppEvent event);

    // Whether `node` can get input now: in the running scene, visible all the way up, not paused.
    static bool isNodeReachable(const Node* node, const Scene* runningScene);

private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<TouchListener>> takers;
    };
    // What one dispatch works with, kept with its room for the next dispatch (a dispatch from
    // inside a callback takes the next set), so that a finger held on the joystick, moved every
    // frame, costs the heap nothing.
    struct Scratch {
        std::vector<RefPtr<EventListener>> listeners;
        std::vector<const Node*> wanted;  // sorted
        std::vector<Node*> nodes;
    };
    class ScratchUse {
    public:
        explicit ScratchUse(const EventDispatcher& owner);
        ~ScratchUse();
        ScratchUse(const ScratchUse&) = delete;
        ScratchUse& operator=(const ScratchUse&) = delete;
        Scratch& operator*() const { return *m_scratch; }

    private:
        const EventDispatcher& m_owner;
        Scratch* m_scratch;
    };
    // Listeners of `kind` in front-to-back order, filtered by reachability, into `into.listeners`.
    void orderedListeners(EventListener::Kind kind, Scratch& into) const;
    ActiveTouch* findTouch(int id);
    Scene* runningScene() const;
    void endTouch(int id, const Vec2* location, bool cancelled);

    Engine& m_engine;
    std::vector<RefPtr<EventListener>> m_listeners;  // in order of registration
    std::vector<ActiveTouch> m_touches;
    mutable std::vector<std::unique_ptr<Scratch>> m_scratch;
    mutable size_t m_scratchInUse = 0;
};

} // namespace engine
