// FramePacer: when the desktop loop draws its next frame: at the display's vertical blank where
// the driver waits for it, otherwise at exact multiples of the animation interval.
#pragma once

#include <cstdint>
#include <functional>

namespace engine::sdl {

// Time is the real clock's seconds. Without a working vsync each frame is slept to a deadline
// that advances by exactly the interval (never the interval cut to whole milliseconds, which
// ran the game at 61.3 fps with a repeated picture 1.4 times a second); a frame that ends past
// its next deadline lets the next one start at once, and one later than a whole interval
// starts a new schedule rather than rushing to catch up.
// With vsync asked for, the first frames tell whether the swap waits for the display: if they
// come much faster than the interval it does not (Xvfb, some drivers), and the pacer sleeps.
class FramePacer {
public:
    using SleepUntil = std::function<void(double seconds)>;

    // `vsyncAsked`: the swap interval was set to 1 and the driver took it. `displayPeriod`: the
    // display's refresh period in seconds, 0 when the system does not say (then the interval
    // stands for it).
    FramePacer(bool vsyncAsked, double displayPeriod, SleepUntil sleepUntil);

    // Call once a frame after the swap, with the time now and the interval wanted (1/60 s).
    // Sleeps when the pacer paces; returns the time when the frame is released.
    double endFrame(double now, double interval);
    // Forgets the schedule (the app was in the background, the animation stopped).
    void restart() {
        m_hasDeadline = false;
        m_probed = 0;
    }

    // Whether the display's blank paces the frames (false while still finding out).
    bool vsyncPaces() const { return m_state == State::Vsync; }
    bool sleeps() const { return m_state == State::Sleep; }

    // Frames watched before deciding whether the swap waits, and how fast they must come on
    // average (as a share of the display's period) to be taken as not waiting.
    static constexpr int PROBE_FRAMES = 30;
    static constexpr double NO_WAIT_SHARE = 0.6;

    // The sleep of the platform: std::this_thread::sleep_until on the monotonic clock.
    static void sleepUntilMonotonic(double seconds);

private:
    enum class State { Probing, Vsync, Sleep };
    State m_state;
    double m_displayPeriod;
    SleepUntil m_sleepUntil;
    double m_deadline = 0.0;
    bool m_hasDeadline = false;
    double m_probeStart = 0.0;
    int m_probed = 0;
};

} // namespace engine::sdl
