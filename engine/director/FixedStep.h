// FixedStep: turns the real time between drawn frames into whole 1/60 s steps of the director.
#pragma once

namespace engine {

// The desktop and the phones step the director only in steps of STEP, so that a run gives the
// same frames whatever the frame rate (and replays headless, where every step is STEP): real
// time accumulates, each drawn frame runs the whole steps it holds, at most
// MAX_STEPS_PER_FRAME, and carries the rest. A long frame is therefore several short steps and
// nothing moves further in one step than at 60 fps (a fast bullet cannot jump over a monster).
// Time beyond MAX_CARRIED (a breakpoint, a dragged window) is dropped rather than replayed.
class FixedStep {
public:
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr int MAX_STEPS_PER_FRAME = 8;
    static constexpr double MAX_CARRIED = 0.25;

    // Adds the real seconds since the last drawn frame; returns how many steps to run now.
    // Negative or non-finite times count as 0.
    int advance(double realSeconds);
    // Real time carried to the next frame (less than a step, unless the cap held steps back).
    double carried() const { return m_carried; }
    // Forgets carried time (the app comes back from the background).
    void reset() { m_carried = 0.0; }

private:
    double m_carried = 0.0;
};

} // namespace engine
