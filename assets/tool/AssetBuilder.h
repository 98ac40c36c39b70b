// Turns the asset sources (files/, sheets/, sounds/, fonts.json) into the pack folder.
#pragma once

#include "Report.h"

#include <string>

namespace assetgen {

class AssetBuilder {
public:
    explicit AssetBuilder(Report& report) : m_report(report) {}

    // Builds what changed since the last run into `outDir` (threads: 0 = one per core, at most
    // 8); returns false when any source failed, every fault reported.
    bool run(const std::string& sourceDir, const std::string& outDir, int threads);

private:
    Report& m_report;
};

} // namespace assetgen
