// Collects the engine's log lines while a test runs and restores the previous sink after.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Log.h"

class LogLines {
public:
    LogLines() {
        m_previous = engine::Log::setSink([this](engine::LogLevel, std::string_view line) { m_lines.emplace_back(line); });
    }
    ~LogLines() { engine::Log::setSink(m_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    size_t count(const std::string& fragment) const {
        size_t n = 0;
        for (const auto& l : m_lines)
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }

private:
    engine::Log::Sink m_previous;
    std::vector<std::string> m_lines;
};
