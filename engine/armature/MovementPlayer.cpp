#include "engine/armature/MovementPlayer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace engine {

namespace {
// Positions are sums of float steps; a frame counts as reached within this distance.
constexpr double FRAME_EPSILON = 1e-6;
} // namespace

void MovementPlayer::play(const MovementData& movement, bool loop) {
    // Only the address is kept, so the movement data must outlive its use here.
    m_movement = &movement;
    // A looping movement must last at least one frame or a step would never leave it.
    m_loop = loop && movement.duration > 0;
    m_playing = true;
    m_paused = false;
    m_startPending = true;
    m_passBegun = true;
    m_position = 0.0;
    ++m_serial;
}

void MovementPlayer::stop() {
    m_playing = false;
    m_startPending = false;
    ++m_serial;
}

int MovementPlayer::getCurrentFrame() const {
    if (!m_movement) return 0;
    // The tolerance makes 2.9999999 count as frame 3 instead of 2.
    const int frame = static_cast<int>(std::floor(m_position + FRAME_EPSILON));
    return std::clamp(frame, 0, m_movement->duration);
}

bool MovementPlayer::fireFrameEvents(double from, double to, Listener& listener) {
    struct Due {
        int frame;
        const BoneTimeline* timeline;
        const FrameEventData* event;
    };
    // A step passes a handful of events at most (a shot's key frames): they are gathered on the
    // stack, and only a movement with more than that in one step takes the heap.
    constexpr size_t ON_STACK = 16;
    Due onStack[ON_STACK];
    std::vector<Due> many;
    size_t count = 0;
    const bool fromIncluded = m_passBegun;
    m_passBegun = false;
    for (const BoneTimeline& timeline : m_movement->timelines) {
        for (const FrameEventData& event : timeline.events) {
            const double k = event.frame;
            const bool afterFrom = fromIncluded ? k >= from - FRAME_EPSILON : k > from + FRAME_EPSILON;
            if (!afterFrom || k > to + FRAME_EPSILON) continue;
            const Due d{event.frame, &timeline, &event};
            if (count == ON_STACK) many.assign(onStack, onStack + ON_STACK);
            if (count < ON_STACK) onStack[count] = d;
            else many.push_back(d);
            ++count;
        }
    }
    if (count == 0) return true;
    Due* const due = count <= ON_STACK ? onStack : many.data();
    // Events of different bones come in frame order; on one frame, in the file's bone order (an
    // insertion sort keeps equal frames in the order gathered).
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && due[j].frame < due[j - 1].frame; --j) std::swap(due[j], due[j - 1]);
    const uint32_t serial = m_serial;
    const int current = getCurrentFrame();
    for (const Due& d : std::span<const Due>(due, count)) {
        listener.onFrameEvent(*d.timeline, *d.event, current);
        if (m_serial != serial) return false;
    }
    return true;
}

void MovementPlayer::advance(double frames, Listener& listener) {
    if (!m_movement || !m_playing) return;
    const uint32_t serial = m_serial;
    if (m_startPending) {
        m_startPending = false;
        listener.onMovementEvent(MovementEventType::Start, *m_movement);
        if (m_serial != serial) return;
    }
    // Tested after Start, so a paused movement still announces its start, and a listener that
    // pauses there holds the playhead at once.
    if (m_paused) return;
    if (!std::isfinite(frames) || frames < 0.0) frames = 0.0;

    const double duration = m_movement->duration;
    double from = m_position;
    double target = m_position + frames;
    int passes = 0;
    while (true) {
        if (target < duration - FRAME_EPSILON) {
            m_position = target;
            fireFrameEvents(from, target, listener);
            return;
        }
        m_position = duration;
        if (!fireFrameEvents(from, duration, listener)) return;
        if (!m_loop) {
            // Cleared before the callback, so a listener can start the next movement from Complete
            // without it being switched off afterwards.
            m_playing = false;
            listener.onMovementEvent(MovementEventType::Complete, *m_movement);
            return;
        }
        // Carries the rest over: at 8 of 10 frames, a step of 5 reports up to 10, wraps, then goes
        // on from 0 to 3.
        target = std::max(0.0, target - duration);
        m_position = 0.0;
        from = 0.0;
        m_passBegun = true;
        listener.onMovementEvent(MovementEventType::LoopComplete, *m_movement);
        if (m_serial != serial) return;
        // Drops the whole passes still left but keeps the final position: 1000 frames over a
        // 10-frame movement stop reporting loops after 64.
        if (++passes >= MAX_PASSES_PER_STEP) target = std::fmod(target, duration);
    }
}

} // namespace engine
