// Sweeps a built pack: every property list, JSON file, sheet, bitmap font and sound is sound.
#pragma once

#include "Report.h"

#include <string>

namespace assetgen {

class PackChecker {
public:
    explicit PackChecker(Report& report) : m_report(report) {}

    // Checks every file under `packDir`: property lists and JSON parse; each sheet's texture
    // exists, has the size its metadata says and holds every frame; frame names are unique
    // across all sheets; bitmap fonts' pages exist and hold their glyphs; pictures are PNG or JPEG,
    // sounds Ogg Vorbis, fonts TrueType. Returns false when anything failed.
    bool check(const std::string& packDir);

private:
    Report& m_report;
};

} // namespace assetgen
