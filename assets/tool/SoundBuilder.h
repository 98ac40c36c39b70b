// Builds a sound manifest: every entry becomes one Ogg Vorbis file in the pack.
#pragma once

#include "PackWriter.h"

#include <nlohmann/json.hpp>

#include <string>

namespace assetgen {

class SoundBuilder {
public:
    SoundBuilder(PackWriter& out, Report& report) : m_out(out), m_report(report) {}

    void build(const nlohmann::json& manifest, const std::string& where);

private:
    PackWriter& m_out;
    Report& m_report;
};

} // namespace assetgen
