// Collects the engine's log lines for one test and puts the previous sink back afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace armature_test {

// The installed sink holds a pointer to this object, so captures that overlap must be destroyed in
// reverse order of creation.
class LogCapture {
public:
    LogCapture() {
        // setSink hands back the sink it replaces, which the destructor reinstalls. Each line is
        // copied into a string, as a view does not own its text.
        m_previous = engine::Log::setSink([this](engine::LogLevel, std::string_view line) { m_lines.emplace_back(line); });
    }
    ~LogCapture() { engine::Log::setSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Counts matching lines, not matches: a line that holds the text twice adds one.
    size_t count(std::string_view text) const {
        size_t n = 0;
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    engine::Log::Sink m_previous;
    std::vector<std::string> m_lines;
};

} // namespace armature_test
