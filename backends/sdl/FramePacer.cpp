#include "backends/sdl/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine::sdl {

FramePacer::FramePacer(bool vsyncAsked, double displayPeriod, SleepUntil sleepUntil)
    : m_state(vsyncAsked ? State::Probing : State::Sleep),
      m_displayPeriod(displayPeriod > 0.0 ? displayPeriod : 0.0),
      m_sleepUntil(std::move(sleepUntil)) {}

double FramePacer::endFrame(double now, double interval) {
    if (m_state != State::Sleep) {
        // Watched in windows of PROBE_FRAMES frames, the first to decide and every later one
        // in case the swap stops waiting (a compositor that no longer blanks a hidden window).
        if (m_probed == 0) m_probeStart = now;
        if (++m_probed > PROBE_FRAMES) {
            const double average = (now - m_probeStart) / PROBE_FRAMES;
            const double period = m_displayPeriod > 0.0 ? m_displayPeriod : interval;
            m_state = average < NO_WAIT_SHARE * period ? State::Sleep : State::Vsync;
            m_probed = 0;
        }
        if (m_state != State::Sleep) return now;
    }
    if (!(interval > 0.0)) return now;
    if (!m_hasDeadline) {
        m_deadline = now;  // the schedule starts with the first frame paced
        m_hasDeadline = true;
    }
    const double next = m_deadline + interval;
    if (now < next) {
        m_sleepUntil(next);
        m_deadline = next;
        return next;
    }
    // Late: the next frame starts at once. Less than an interval late it keeps its place on the
    // schedule, so the frames after it come back onto the beat; later than that (a scene built
    // in one frame) the schedule starts again from now instead of running frames back to back.
    m_deadline = now - next < interval ? next : now;
    return now;
}

void FramePacer::sleepUntilMonotonic(double seconds) {
    using namespace std::chrono;
    std::this_thread::sleep_until(steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(seconds))));
}

} // namespace engine::sdl
