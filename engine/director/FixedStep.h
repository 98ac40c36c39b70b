// FixedStep: turns the real time between drawn frames into whole 1/60 s steps of the director.
#pragma once

namespace engine {

// The desktop and the phones step the director only in steps of STEP, so that a run gives the
// same frames whatever the frame rate (and replays headless, where every step is STEP): real
// time accumulates and each drawn frame runs the number of whole steps nearest to what it holds,
// at most MAX_STEPS_PER_FRAME, carrying the difference (up to half a step either way). So a
// 60 Hz display whose frames come a little early or late (a sleep's jitter, a compositor) runs
// exactly one step per frame, where rounding down would run none on an early frame and two on
// the next; a long frame is still several short steps, and nothing moves further in one step
// than at 60 fps (a fast bullet cannot jump over a monster). Time beyond MAX_CARRIED (a
// breakpoint, a dragged window) is dropped rather than replayed.
class FixedStep {
public:
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr int MAX_STEPS_PER_FRAME = 8;
    static constexpr double MAX_CARRIED = 0.25;

    // Adds the real seconds since the last drawn frame; returns how many steps to run now.
    // Negative or non-finite times count as 0.
    int advance(double realSeconds);
    // Real time carried to the next frame: -STEP/2 to STEP/2 (the simulation a little ahead of
    // real time, or behind), more only while the cap holds steps back.
    double carried() const { return m_carried; }
    // Forgets carried time (the app comes back from the background).
    void reset() { m_carried = 0.0; }

private:
    double m_carried = 0.0;
};

} // namespace engine
