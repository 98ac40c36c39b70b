/*
 * Tracks which input owns each path in the pack and writes the files. write first goes through
 * claim, which checks the path's form and records its owner, then notes the path as written and
 * puts the bytes in place. m_mutex covers the two records, m_owners and m_written, while disk work
 * runs outside it.
 */
#include "PackWriter.h"

#include <filesystem>
#include <fstream>

namespace assetgen {

bool PackWriter::isSafePackPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The split sees a//b as a, empty, b and refuses it; a .. part is refused wherever it
        // stands, so a/../b fails too.
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // unsigned char matters: UTF-8 bytes from 0x80 up would be negative as a signed char and fail
    // the 0x20 test.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            return false;
        }
    }
    return true;
}

bool PackWriter::claim(const std::string& path, const std::string& where) {
    if (!isSafePackPath(path)) {
        m_report.error(where, "\"" + path + "\" is not a relative path inside the pack");
        return false;
    }
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_owners.emplace(path, where);
    // The same owner may claim a path again, so it can reserve a name early and write it later.
    if (!inserted && it->second != where) {
        m_report.error(where, "\"" + path + "\" is also written by " + it->second);
        return false;
    }
    return true;
}

bool PackWriter::write(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& where) {
    if (!claim(path, where)) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_written.insert(path).second) {
            m_report.error(where, "\"" + path + "\" is written twice");
            return false;
        }
    }
    std::filesystem::path target = fullPath(path);
    std::error_code ec;
    // ec is not tested here; if the folder is missing, opening the temporary file fails and is
    // reported below.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            m_report.error(where, "cannot write " + target.string());
            return false;
        }
    }
    // The inner scope has closed the stream by now, and the rename replaces the target in one step
    // instead of filling it piece by piece.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        m_report.error(where, "cannot write " + target.string() + " (" + ec.message() + ")");
        return false;
    }
    return true;
}

bool PackWriter::write(const std::string& path, const std::string& text, const std::string& where) {
    return write(path, std::vector<uint8_t>(text.begin(), text.end()), where);
}

std::set<std::string> PackWriter::claimed() const {
    std::lock_guard lock(m_mutex);
    std::set<std::string> paths;
    for (const auto& [path, owner] : m_owners) paths.insert(path);
    return paths;
}

std::vector<std::string> PackWriter::claimedBy(const std::string& where) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& [path, owner] : m_owners) {
        if (owner == where) paths.push_back(path);
    }
    return paths;
}

} // namespace assetgen
