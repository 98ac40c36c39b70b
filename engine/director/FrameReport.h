// FrameReport: every drawn frame's time on the desktop, summed up (median, p95, p99, max) with
// each slow frame and what it did, as `gravok --frame-report FILE` writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/FrameTrace.h"

namespace engine {

class FrameReport {
public:
    struct Frame {
        double start = 0.0;   // real seconds when the frame began
        double work = 0.0;    // seconds from its start to its swap's end (no pacing sleep)
        int steps = 0;        // director steps it ran
        std::string label;    // what ran ("main menu + loading")
        std::vector<FrameTrace::Entry> entries;
    };

    // Frames in the order drawn. A frame's time runs from its start to the next frame's start,
    // the time its picture stays on screen; finish() gives the last one its work as its time.
    void add(Frame frame);
    void finish();

    size_t frames() const { return m_times.size(); }
    // Frames over SLOW_SECONDS, the first frame (the window's first picture) apart.
    size_t slowFrames() const;
    std::string text() const;
    // Writes text() to `path`; false when it cannot.
    bool write(const std::string& path) const;

    static constexpr double SLOW_SECONDS = 0.033;
    // An entry shorter than this is left out of a slow frame's account.
    static constexpr double SHOWN_SECONDS = 0.0005;

private:
    void close(double time);

    std::vector<double> m_times, m_work;
    std::vector<int> m_steps;
    struct Slow {
        uint64_t index;  // from 1
        double time;
        Frame frame;
    };
    std::vector<Slow> m_slow;
    Frame m_pending;
    bool m_hasPending = false;
    double m_firstStart = 0.0;
};

} // namespace engine
