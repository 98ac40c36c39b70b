/*
 * Gives each test its own source and pack folder under the system's temporary directory and runs
 * the asset builder from one to the other. The constructor writes a fonts.json, tests add or
 * remove further sources, and a build keeps the errors and summary of its latest run for the
 * accessors. Text and PNG files are read back as optionals, empty when a file can't be opened or
 * decoded.
 */
#include "AssetTestSupport.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace assetgen::test {

namespace fs = std::filesystem;

std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string ScratchAssets::defaultFonts() {
    return R"({ "fonts": [
      { "path": "Fonts/latin.ttf", "from": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "alias": "latin" },
      { "path": "Fonts/cjk.ttc", "from": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "alias": "cjk" } ] })";
}

ScratchAssets::ScratchAssets() {
    // The process id keeps test processes running side by side apart, the counter the fixtures
    // within one process.
    static std::atomic<int> s_counter{0};
    m_root = fs::temp_directory_path() / ("assetgen-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
    fs::remove_all(m_root);
    m_source = m_root / "src";
    m_pack = m_root / "pack";
    fs::create_directories(m_source);
    write("fonts.json", defaultFonts());
}

ScratchAssets::~ScratchAssets() {
    // With an error_code a failed cleanup doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void ScratchAssets::write(const std::string& relative, const std::string& text) const {
    fs::path path = m_source / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void ScratchAssets::remove(const std::string& relative) const { fs::remove(m_source / relative); }

bool ScratchAssets::build() {
    Report report;
    report.setQuiet(true);
    bool ok = AssetBuilder(report).run(m_source.string(), m_pack.string(), 2);
    m_errors = report.errors();
    m_note.clear();
    for (const std::string& note : report.notes()) {
        // rfind at position 0 is a prefix test.
        if (note.rfind("built ", 0) == 0) m_note = note;
    }
    return ok;
}

std::string ScratchAssets::errorText() const {
    std::string text;
    for (const std::string& line : m_errors) text += line + "\n";
    return text;
}

std::optional<std::string> ScratchAssets::packFile(const std::string& relative) const { return readText(m_pack / relative); }

std::optional<DecodedPng> decodePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE is taken: at four bytes a pixel an 8x8 picture needs 256
    // bytes.
    image.format = PNG_FORMAT_RGBA;
    DecodedPng out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

} // namespace assetgen::test
