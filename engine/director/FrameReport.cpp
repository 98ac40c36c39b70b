/*
 * Collects the timing of drawn frames and turns it into a text report. A frame's time is known
 * only once the next one starts, so add() holds the newest frame in m_pending and files the one
 * before it through close(). finish() has to follow the last add(), before text() or write(), or
 * that last frame is missing. Times, work and step counts are kept for each filed frame, while
 * labels and trace entries are kept for slow ones alone.
 */
#include "engine/director/FrameReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

namespace engine {
namespace {

std::string ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000.0);
    return text;
}

// The value at or under which `share` of the sorted values lie (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0.0;
    // Ranks count from 1: of ten values, share 0.5 gives rank 5, the lower of the two middle ones,
    // and 0.95 gives rank 10. The clamp keeps a rank of 0 from wrapping around when 1 is
    // subtracted.
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Taken by value because it is sorted here; the caller's vector stays in drawing order.
std::string spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return "median " + ms(percentile(values, 0.5)) + ", p95 " + ms(percentile(values, 0.95)) + ", p99 " +
           ms(percentile(values, 0.99)) + ", max " + ms(values.empty() ? 0.0 : values.back());
}

} // namespace

void FrameReport::close(double time) {
    m_times.push_back(time);
    m_work.push_back(m_pending.work);
    m_steps.push_back(m_pending.steps);
    // The time is already in m_times, so its size is this frame's number counted from 1. Moving
    // m_pending away is fine because its work and steps were copied above and the next add()
    // overwrites it.
    if (time > SLOW_SECONDS) m_slow.push_back({m_times.size(), time, std::move(m_pending)});
    m_hasPending = false;
}

void FrameReport::add(Frame frame) {
    // Starts at 1.000 s and 1.040 s give the earlier frame 40 ms, which is slow even if its work
    // took 5 ms.
    if (m_hasPending) close(frame.start - m_pending.start);
    // True for the first frame alone: by the second call close() has filed one.
    if (m_times.empty()) m_firstStart = frame.start;
    m_pending = std::move(frame);
    m_hasPending = true;
}

void FrameReport::finish() {
    // close() clears the pending flag, so calling this twice files nothing twice.
    if (m_hasPending) close(m_pending.work);
}

size_t FrameReport::slowFrames() const {
    return static_cast<size_t>(std::count_if(m_slow.begin(), m_slow.end(), [](const Slow& s) { return s.index > 1; }));
}

std::string FrameReport::text() const {
    const double seconds = std::accumulate(m_times.begin(), m_times.end(), 0.0);
    const auto none = std::count(m_steps.begin(), m_steps.end(), 0);
    const auto several = std::count_if(m_steps.begin(), m_steps.end(), [](int steps) { return steps > 1; });
    char head[256];
    std::snprintf(head, sizeof head, "%zu frames in %.1f s (%.1f a second); frames with no game step %ld, with two or more %ld\n",
                  m_times.size(), seconds, seconds > 0.0 ? static_cast<double>(m_times.size()) / seconds : 0.0,
                  static_cast<long>(none), static_cast<long>(several));
    std::string text = head;
    text += "frame time (start to next start): " + spread(m_times) + "\n";
    text += "work (input, steps, drawing, swap; no pacing sleep): " + spread(m_work) + "\n";
    text += "frames over " + ms(SLOW_SECONDS) + ", the first frame apart: " + std::to_string(slowFrames());
    // Which part of each slow frame took longest: the game's own steps, or drawing and the
    // swap (where a loaded machine's display shows).
    std::map<std::string, int> longest;
    for (const Slow& slow : m_slow) {
        if (slow.index == 1) continue;
        std::map<std::string, double> parts;  // a frame's steps count together
        // Deeper entries lie within the outer ones, so adding them as well would count their time
        // twice.
        for (const FrameTrace::Entry& entry : slow.frame.entries)
            if (entry.depth == 0) parts[entry.what] += entry.seconds;
        const auto top = std::max_element(parts.begin(), parts.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        // On a tie the name that sorts first wins. A slow frame with no outermost entry counts as
        // untraced.
        ++longest[top == parts.end() ? std::string("untraced") : top->first];
    }
    if (!longest.empty()) {
        text += "; by their longest part:";
        for (const auto& [part, count] : longest) text += " " + part + " " + std::to_string(count);
    }
    text += "\n";
    // The first frame, left out of the counts above, is listed here if it was slow.
    for (const Slow& slow : m_slow) {
        const Frame& frame = slow.frame;
        char line[512];
        std::snprintf(line, sizeof line, "frame %llu at %.2f s%s%s: %s (work %s), %d step%s\n",
                      static_cast<unsigned long long>(slow.index), frame.start - m_firstStart,
                      frame.label.empty() ? "" : ", ", frame.label.c_str(), ms(slow.time).c_str(), ms(frame.work).c_str(),
                      frame.steps, frame.steps == 1 ? "" : "s");
        text += line;
        for (const FrameTrace::Entry& entry : frame.entries)
            if (entry.seconds >= SHOWN_SECONDS)
                text += std::string(4 + 2 * static_cast<size_t>(std::max(0, entry.depth)), ' ') + entry.what + " " +
                        ms(entry.seconds) + "\n";
    }
    return text;
}

bool FrameReport::write(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const std::string report = text();
    const bool ok = std::fwrite(report.data(), 1, report.size(), file) == report.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered data may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace engine
