// Collects the tool's errors and notes, safe to fill from the worker threads.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

class Report {
public:
    // `where` names the source file (relative to the sources) or pack file the message is about.
    void error(std::string_view where, std::string_view message);
    void note(std::string_view line);

    bool failed() const;
    // Whether any error was reported against `where`.
    bool failedFor(std::string_view where) const;
    std::vector<std::string> errors() const;
    std::vector<std::string> notes() const;
    // When quiet, notes are kept out of stdout (tests read errors() instead).
    void setQuiet(bool bQuiet) { m_bQuiet = bQuiet; }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_failedWheres;
    std::vector<std::string> m_notes;
    bool m_bQuiet = false;
};

} // namespace assetgen
