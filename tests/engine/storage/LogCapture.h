// LogCapture: collects the log lines written while it lives and puts the previous sink back.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine::test {

// While it lives, lines go into the list and are not passed on to the previous sink. Nested
// captures must end in reverse order, as scopes do, so that each puts back the right sink.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture() {
        // The text is copied because the view belongs to the caller.
        m_previous = Log::setSink([this](LogLevel level, std::string_view text) { m_lines.push_back({level, std::string(text)}); });
    }
    ~LogCapture() { Log::setSink(std::move(m_previous)); }
    // The sink holds this object's address, so it must not be copied.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return m_lines; }
    // Counts lines, not occurrences; an empty part matches every line.
    size_t countContaining(const std::string& part) const {
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(),
                                                 [&](const Line& l) { return l.text.find(part) != std::string::npos; }));
    }
    std::string all() const {
        std::string out;
        for (const auto& l : m_lines) out += l.text + "\n";
        return out;
    }

private:
    Log::Sink m_previous;
    std::vector<Line> m_lines;
};

} // namespace engine::test
