/*
 * Error and note lines collect in lists behind one mutex, and the queries take the same mutex and
 * return copies or booleans, so threads can report and ask at once.
 */
#include "Report.h"

#include <cstdio>

namespace assetgen {

void Report::error(std::string_view where, std::string_view message) {
    std::string line = "assetgen: error: ";
    line += where;
    line += ": ";
    line += message;
    std::lock_guard lock(m_mutex);
    if (!m_bQuiet) {
        // Printing under the lock keeps the output in list order; quiet mode silences errors here
        // just as it does notes.
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    m_errors.push_back(std::move(line));
    m_failedWheres.emplace_back(where);
}

void Report::note(std::string_view line) {
    std::lock_guard lock(m_mutex);
    m_notes.emplace_back(line);
    if (!m_bQuiet) {
        // A string_view need not end in a zero byte, so its length is passed too.
        std::printf("assetgen: %.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::vector<std::string> Report::notes() const {
    std::lock_guard lock(m_mutex);
    return m_notes;
}

bool Report::failed() const {
    std::lock_guard lock(m_mutex);
    return !m_errors.empty();
}

bool Report::failedFor(std::string_view where) const {
    std::lock_guard lock(m_mutex);
    for (const std::string& w : m_failedWheres) {
        if (w == where) return true;
    }
    return false;
}

std::vector<std::string> Report::errors() const {
    std::lock_guard lock(m_mutex);
    return m_errors;
}

} // namespace assetgen
