// EventListener: what touch, key and lifecycle listeners share (owner node, enabled flag).
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Kind { Touch, Key, Lifecycle };

    Kind getKind() const { return m_kind; }
    // A disabled listener is skipped as if it were not registered.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The node the listener is attached to (null for a global key or lifecycle listener, and
    // after the node was destroyed).
    Node* getNode() const { return m_node; }
    bool isRegistered() const { return m_registered; }

protected:
    explicit EventListener(Kind kind) : m_kind(kind) {}

private:
    friend class EventDispatcher;
    Kind m_kind;
    bool m_enabled = true;
    bool m_registered = false;
    Node* m_node = nullptr;
};

} // namespace engine
