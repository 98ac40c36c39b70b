// Small helpers the tool's parts share: whole-file reads and file-name suffixes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace assetgen {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

bool endsWith(const std::string& text, const std::string& suffix);

} // namespace assetgen
