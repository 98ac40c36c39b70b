// The handle of one asynchronous request: the way to say its answer is no longer wanted.
#pragma once

#include <memory>

namespace engine {

// Returned by the loaders' asynchronous calls (textures, armature files). cancel() makes sure
// the request's callback never runs; the work itself may still finish and its result stay
// cached. Copies share the request; a default-made handle is no request. Main thread only.
class AsyncRequest {
public:
    AsyncRequest() = default;
    // A fresh request (for loaders).
    static AsyncRequest start() {
        AsyncRequest request;
        request.m_state = std::make_shared<State>();
        return request;
    }

    void cancel() {
        if (m_state) m_state->cancelled = true;
    }
    bool isCancelled() const { return m_state && m_state->cancelled; }
    // Neither answered nor cancelled yet.
    bool isPending() const { return m_state && !m_state->cancelled && !m_state->answered; }
    // For loaders, just before calling back: whether the callback may run (once, and never
    // after a cancel). Marks the request answered either way.
    bool answer() {
        if (!m_state || m_state->answered) return false;
        m_state->answered = true;
        return !m_state->cancelled;
    }

private:
    struct State {
        bool cancelled = false;
        bool answered = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace engine
