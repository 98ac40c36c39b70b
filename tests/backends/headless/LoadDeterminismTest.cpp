// Background loads on the headless backend: the same requests arrive on the same frames in
// every fresh engine, so a seeded run is one run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/armature/ArmatureCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    return bytes + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

// What a loading screen asks for: 18 textures and 10 armature files with a sheet each, two of
// the armatures sharing one sheet, plus a texture and an armature file that are missing.
class LoadingFiles {
public:
    LoadingFiles()
        : m_root(fs::temp_directory_path() /
                 ("gravok-loads-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        for (int i = 0; i < 18; ++i) write("ui/t" + std::to_string(i) + ".png", pngHeader(64 + i, 32));
        for (int i = 0; i < 10; ++i) {
            const std::string sheet = "a" + std::to_string(i == 9 ? 8 : i);
            write("anim/a" + std::to_string(i) + ".ExportJson",
                  "{\"sheets\": [\"" + sheet + ".plist\"], \"bones\": [{\"name\": \"b\", \"displays\": [\"" + sheet +
                      "_f.png\"]}], \"movements\": [{\"name\": \"m\", \"duration\": 4}]}");
            write("anim/" + sheet + ".plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>" + sheet +
                      "_f.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>"
                      "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string>"
                      "</dict></dict></dict></plist>");
            write("anim/" + sheet + ".png", pngHeader(16, 16));
        }
    }
    ~LoadingFiles() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string root() const { return m_root.string(); }

private:
    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << bytes;
    }
    fs::path m_root;
};

// One fresh engine: every request made before the first frame, then frames until all arrived.
// Each arrival is written down as "what@frame".
std::vector<std::string> loadInFreshEngine(const std::string& root) {
    gravok::test::HarnessOptions options;
    options.assetDir = root;
    gravok::test::Harness harness(options);
    std::vector<std::string> arrivals;
    auto frame = [&harness] { return std::to_string(harness.director().getFrameCount()); };
    for (int i = 0; i < 10; ++i)
        engine::ArmatureCache::getInstance().addArmatureFileAsync(
            "anim/a" + std::to_string(i) + ".ExportJson",
            [&, i](float progress) { arrivals.push_back("a" + std::to_string(i) + " " + std::to_string(progress) + "@" + frame()); });
    engine::ArmatureCache::getInstance().addArmatureFileAsync(
        "anim/none.ExportJson", [&](float progress) { arrivals.push_back("none " + std::to_string(progress) + "@" + frame()); });
    for (int i = 0; i <= 18; ++i) {
        const std::string name = i == 18 ? "ui/none.png" : "ui/t" + std::to_string(i) + ".png";
        engine::TextureCache::getInstance().addImageAsync(
            name, [&, name](engine::Texture* texture) { arrivals.push_back(name + (texture ? "" : " null") + "@" + frame()); });
    }
    for (int i = 0; i < 20 && arrivals.size() < 30; ++i) harness.stepFrames(1);
    return arrivals;
}

} // namespace

TEST(HeadlessLoads, ThreeHundredFreshEnginesReportEveryArrivalOnTheSameFrame) {
    const LoadingFiles files;
    const std::vector<std::string> first = loadInFreshEngine(files.root());
    ASSERT_EQ(first.size(), 30u);
    // Textures and the missing file on the first frame, armatures with their sheets on the second.
    EXPECT_EQ(first.front(), "none 0.090909@1");
    EXPECT_EQ(first[1], "ui/t0.png@1");
    EXPECT_EQ(first.back(), "a9 1.000000@2");
    for (int run = 1; run < 300; ++run) {
        const std::vector<std::string> again = loadInFreshEngine(files.root());
        ASSERT_EQ(again, first) << "engine " << run;
    }
}
