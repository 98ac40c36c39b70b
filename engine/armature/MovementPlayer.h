// The clock of one armature: where in which movement it is, and which frame and movement
// events a step of time passes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/armature/ArmatureData.h"

namespace engine {

enum class MovementEventType : uint8_t { Start, Complete, LoopComplete };

class MovementPlayer {
public:
    // Receives the events of advance(). A receiver may call play() or stop() on the player that
    // called it; the rest of that step's events are then dropped.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onMovementEvent(MovementEventType type, const MovementData& movement) = 0;
        virtual void onFrameEvent(const BoneTimeline& timeline, const FrameEventData& event, int currentFrame) = 0;
    };

    // A step longer than this many passes of a looping movement reports only the last passes,
    // so one huge dt cannot flood the listener.
    static constexpr int MAX_PASSES_PER_STEP = 64;

    // Starts `movement` from frame 0; its Start event comes with the next advance().
    void play(const MovementData& movement, bool loop);
    // Keeps the current frame; no further events until the next play().
    void stop();
    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    // True from play() until stop() or the end of a movement played once (paused counts).
    bool isPlaying() const { return m_movement != nullptr && m_playing; }

    // Moves the playhead by `frames` (already scaled by frame rate and speeds) and reports
    // what it passed, in order: Start, frame events, LoopComplete / Complete.
    void advance(double frames, Listener& listener);

    const MovementData* getMovement() const { return m_movement; }
    bool isLooping() const { return m_loop; }
    double getPosition() const { return m_position; }
    int getCurrentFrame() const;
    // Changes whenever play() or stop() is called.
    uint32_t getSerial() const { return m_serial; }

private:
    // Fires the events of [from, to] (from excluded unless the pass has just begun).
    bool fireFrameEvents(double from, double to, Listener& listener);

    const MovementData* m_movement = nullptr;
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_startPending = false;
    bool m_passBegun = false;  // frame 0 of the current pass still to be reported
    double m_position = 0.0;
    uint32_t m_serial = 0;
};

} // namespace engine
