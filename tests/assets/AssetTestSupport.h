// Scratch asset sources for assetgen's tests: write a few files, build, read the results back.
#pragma once

#include "AssetBuilder.h"
#include "Report.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace assetgen::test {

// A temporary source folder (with a fonts.json naming the system fonts) and a pack folder,
// both removed afterwards.
class ScratchAssets {
public:
    ScratchAssets();
    ~ScratchAssets();
    ScratchAssets(const ScratchAssets&) = delete;
    ScratchAssets& operator=(const ScratchAssets&) = delete;

    void write(const std::string& relative, const std::string& text) const;
    void remove(const std::string& relative) const;
    // Builds quietly into the pack folder; errors() holds what went wrong.
    bool build();
    const std::vector<std::string>& errors() const { return m_errors; }
    std::string errorText() const;
    // The build's own summary, "built N of M sources into ...".
    const std::string& buildNote() const { return m_note; }

    std::string packPath(const std::string& relative) const { return (m_pack / relative).string(); }
    bool packHas(const std::string& relative) const { return std::filesystem::exists(m_pack / relative); }
    std::optional<std::string> packFile(const std::string& relative) const;
    const std::filesystem::path& source() const { return m_source; }
    const std::filesystem::path& pack() const { return m_pack; }

    static std::string defaultFonts();

private:
    std::filesystem::path m_root;
    std::filesystem::path m_source;
    std::filesystem::path m_pack;
    std::vector<std::string> m_errors;
    std::string m_note;
};

// RGBA pixels of a PNG, decoded with libpng, for checking what was drawn.
struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
};
std::optional<DecodedPng> decodePng(const std::string& path);

std::optional<std::string> readText(const std::filesystem::path& path);

} // namespace assetgen::test
