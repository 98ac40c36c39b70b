/*
 * Gives each test its own temporary asset folder and a game harness that points at it but has not
 * booted, so assets can be written before start-up reads them. Tests write files or build property
 * lists as text, boot when ready, then read problems back from the harness's log.
 */
#include "CoreFixture.h"

#include <fstream>

namespace gravok::test {

void CoreFixture::SetUp() {
    m_assets = Harness::makeTemporaryFolder();
    GameHarnessOptions options;
    options.engine.assetDir = m_assets.string();
    options.boot = false;
    m_game = std::make_unique<GameHarness>(options);
}

void CoreFixture::TearDown() {
    // The harness goes first, so the game no longer uses the folder when it is deleted.
    m_game.reset();
    // With an error code, a file system failure in the clean-up is dropped and not thrown into the
    // test.
    std::error_code ignored;
    std::filesystem::remove_all(m_assets, ignored);
}

std::vector<std::string> CoreFixture::warnings() const {
    std::vector<std::string> lines;
    for (const LogLine& line : m_game->harness().logLines())
        if (line.level >= engine::LogLevel::Warning) lines.push_back(line.text);
    return lines;
}

void CoreFixture::writeAsset(const std::string& name, const std::string& contents) {
    auto path = m_assets / name;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of the statement, so the contents are on disk when the
    // call returns.
    std::ofstream(path, std::ios::binary) << contents;
}

std::string CoreFixture::plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries)
        xml += "  <key>" + key + "</key>\n  <string>" + value + "</string>\n";
    return xml + "</dict>\n</plist>\n";
}

} // namespace gravok::test
