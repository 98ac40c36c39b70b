// Writes files into the pack folder: safe relative paths only, atomically, each claimed once.
#pragma once

#include "Report.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class PackWriter {
public:
    PackWriter(std::string outDir, Report& report) : m_outDir(std::move(outDir)), m_report(report) {}

    // A pack path must stay inside the pack: relative, '/'-separated, no "." or ".." parts,
    // no control characters.
    static bool isSafePackPath(const std::string& path);

    // Claims `path` for the source `where`; a second source claiming it is an error naming both.
    bool claim(const std::string& path, const std::string& where);
    // Claims and writes; the file appears complete or not at all. A path is written once per run.
    bool write(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& where);
    bool write(const std::string& path, const std::string& text, const std::string& where);

    std::string fullPath(const std::string& path) const { return m_outDir + "/" + path; }
    const std::string& outDir() const { return m_outDir; }
    std::set<std::string> claimed() const;
    std::vector<std::string> claimedBy(const std::string& where) const;

private:
    std::string m_outDir;
    Report& m_report;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_owners; // pack path -> source
    std::set<std::string> m_written;
};

} // namespace assetgen
