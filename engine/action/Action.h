// Action: the base of everything a node can run over time (moves, fades, sequences, ...).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/SmallBlocks.h"

#include <cstddef>
#include <span>

namespace engine {

class Node;

// Time is handed down in double precision so that chains of short actions stay exact: an
// action hands the part of a step it did not need back to its caller (see step()).
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Action() = default;
    ~Action() override;

    // Actions come and go every few frames (a monster's every walk and wait is a few of them):
    // their memory is kept for the next ones instead of going back to the heap.
    static void* operator new(size_t bytes) { return SmallBlocks::allocate(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { SmallBlocks::release(block, bytes); }

    // Called when the action starts on `target` (by the action manager, or by a composite that
    // starts or restarts its child). Overrides call the base first.
    virtual void startWithTarget(Node* target);
    // Called once when the action finished or was stopped. Must not delete the target.
    virtual void stop();
    // Advances the action by `dt` seconds. Returns the part of `dt` that was not needed: zero
    // while the action still runs, the time past its end on the step it finishes (so that a
    // sequence hands it to the next action in the same step).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    // A copy that has not been started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return m_target; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Node* m_target = nullptr;  // not retained: the manager keeps the target alive while stepping
    int m_tag = INVALID_TAG;
};

// An action that ends after a known time: everything except RepeatForever and Speed.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    // A duration that is no time at all (negative, or NaN from a 0 / 0 of distance and speed)
    // ends at once; a NaN kept would make every step's progress, and the target, NaN.
    void setDuration(float duration) { m_duration = duration > 0.f ? duration : 0.f; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float m_duration = 0.f;
};

// A composite (a sequence, a spawn) of actions given one by one, listed on the stack rather
// than in a container on the heap.
template <class Composite, class... A>
Composite* composeActions(A*... actions) {
    if constexpr (sizeof...(A) == 0) {
        return Composite::create(std::span<FiniteTimeAction* const>{});
    } else {
        FiniteTimeAction* const list[] = {actions...};
        return Composite::create(std::span<FiniteTimeAction* const>(list));
    }
}

} // namespace engine
