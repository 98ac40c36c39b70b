#include "CoreFixture.h"

#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/director/Director.h"
#include "menu/MainMenu.h"

#include <fstream>
#include <random>

namespace gravok::test {

namespace {
std::filesystem::path makeTemporaryFolder(const char* tag) {
    std::random_device device;
    auto path =
        std::filesystem::temp_directory_path() /
        ("gravok-core-" + std::string(tag) + "-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(path);
    return path;
}
} // namespace

void CoreFixture::SetUp() {
    m_assets = makeTemporaryFolder("assets");
    m_writable = makeTemporaryFolder("writable");
    m_previousSink = engine::Log::setSink([this](engine::LogLevel level, std::string_view line) {
        if (level >= engine::LogLevel::Warning) m_warnings.emplace_back(line);
    });
    boot();
    HostBridge::install(&m_host);
}

void CoreFixture::TearDown() {
    HostBridge::install(nullptr);
    resetGameStatics();
    m_platform.reset();
    engine::Log::setSink(m_previousSink);
    std::error_code ignored;
    std::filesystem::remove_all(m_assets, ignored);
    std::filesystem::remove_all(m_writable, ignored);
}

void CoreFixture::boot() {
    engine::HeadlessConfig config;
    config.engine.assetRoots = {m_assets.string() + "/"};
    config.engine.writableDir = m_writable.string() + "/";
    m_platform = std::make_unique<engine::HeadlessPlatform>(config);
}

void CoreFixture::resetGameStatics() {
    Player::resetStatics();
    Util::resetStatics();
    JniUtil::resetStatics();
    MainMenu::resetStatics();
}

void CoreFixture::restartProcess() {
    resetGameStatics();
    m_platform.reset();
    boot();
}

void CoreFixture::stepFrame() {
    m_platform->stepFrame(1.0f / 60.0f);
}

void CoreFixture::writeAsset(const std::string& name, const std::string& contents) {
    auto path = m_assets / name;
    std::filesystem::create_directories(path.parent_path());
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
