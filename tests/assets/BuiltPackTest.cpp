// The pack the build made: what the engine and the game expect is there and reads back.
#include "AssetTestSupport.h"

#include "tests/support/Harness.h"

#include "engine/armature/ArmatureReader.h"
#include "engine/base/Log.h"
#include "engine/node/BitmapLabel.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

namespace assetgen::test {
namespace {

namespace fs = std::filesystem;

// Fixed when the tests are compiled. These tests read a pack that is already built; they don't run
// the builder.
const fs::path PACK = GRAVOK_ASSET_DIR;

// Walks all subfolders. The extension includes its dot and is compared exactly, case included; the
// order of the result is whatever the file system gives.
std::vector<fs::path> packFiles(const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(PACK)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path());
    }
    return found;
}

TEST(BuiltPack, EverySheetReadsThroughTheEngineWithAllItsFrames) {
    auto sheets = packFiles(".plist");
    ASSERT_FALSE(sheets.empty());
    for (const fs::path& file : sheets) {
        std::string text = readText(file).value_or("");
        // Property lists without a frames dictionary are plain tables, not sheets, and say nothing
        // about textures.
        if (text.find("<key>frames</key>") == std::string::npos) continue;
        engine::SpriteFrameCache::Sheet sheet;
        ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(text, file.string(), sheet)) << file;
        std::size_t listed = 0;
        // Counts the frames in the raw text, independently of the parser. The closing tag in the
        // pattern keeps the enclosing "<key>frames</key>" out of the count, so a sheet of three
        // frames gives 3.
        for (std::size_t at = text.find("<key>frame</key>"); at != std::string::npos; at = text.find("<key>frame</key>", at + 1)) ++listed;
        // The engine skips frames it cannot read: it must have read every one.
        EXPECT_EQ(sheet.frames.size(), listed) << file;
        // The texture name is resolved against the sheet's own folder, not the pack's root.
        EXPECT_TRUE(fs::exists(file.parent_path() / sheet.textureFileName)) << file;
    }
}

TEST(BuiltPack, EveryBitmapFontReadsThroughTheEngine) {
    for (const fs::path& file : packFiles(".fnt")) {
        // The prefix is the font's folder within the pack with a slash at its end:
        // Gallery/gallery_font.fnt gives "Gallery/". An unreadable file becomes empty text, which
        // is left to the parser to refuse.
        std::string prefix = fs::relative(file.parent_path(), PACK).generic_string() + "/";
        EXPECT_TRUE(engine::BitmapLabel::parseFont(readText(file).value_or(""), prefix, file.string())) << file;
    }
}

TEST(BuiltPack, SoundsDecodeAndKeepTheirLengths) {
    auto sounds = packFiles(".ogg");
    ASSERT_FALSE(sounds.empty());
    for (const fs::path& file : sounds) {
        OggVorbis_File ogg;
        ASSERT_EQ(ov_fopen(file.c_str(), &ogg), 0) << file;
        // -1 asks for the length of the whole file rather than of one logical stream. ov_clear
        // also closes the file that ov_fopen opened.
        double seconds = ov_time_total(&ogg, -1);
        ov_clear(&ogg);
        std::string rel = fs::relative(file, PACK).generic_string();
        // Effects live in subfolders of Audio/, music loops at its top.
        bool bMusic = rel.find('/', std::string("Audio/").size()) == std::string::npos;
        // The search starts at index 6, just past "Audio/". In "Audio/ui/button.ogg" it finds the
        // slash at index 8, so that is an effect; in "Audio/title.ogg" it finds none, so that is
        // music.
        if (bMusic) {
            EXPECT_GE(seconds, 2.0) << rel;
            EXPECT_LE(seconds, 30.0) << rel;
        } else {
            EXPECT_GT(seconds, 0.0) << rel;
            EXPECT_LT(seconds, 1.0) << rel;
        }
    }
}

// Armatures in the pack read without a single warning, and every display they name is a frame
// of one of their own sheets.
TEST(BuiltPack, ArmaturesReadCleanlyAndFindTheirFrames) {
    std::vector<std::string> warnings;
    // Lines are collected here and turned into failures after the loop, so one run lists them all.
    // Each is copied into a string because a string_view doesn't own its text.
    engine::Log::Sink previous = engine::Log::setSink([&](engine::LogLevel level, std::string_view line) {
        if (level >= engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    int armatures = 0;
    for (const fs::path& file : packFiles(".ExportJson")) {
        std::string text = readText(file).value_or("");
        // Armatures and layouts share the .ExportJson extension; a "bones" key marks an armature,
        // as a "root" key marks a layout in the test further down.
        if (text.find("\"bones\"") == std::string::npos) continue;
        ++armatures;
        auto data = engine::ArmatureReader::read(text, file.string(), file.stem().string());
        ASSERT_TRUE(data) << file;
        // Filled from all sheets of this armature, as a display may come from any of them. It
        // starts empty for each file, so a frame that only another armature's sheet holds still
        // counts as missing.
        std::set<std::string> frames;
        for (const auto& sheetRef : data->sheets) {
            engine::SpriteFrameCache::Sheet sheet;
            std::string sheetText = readText(file.parent_path() / sheetRef.plist).value_or("");
            EXPECT_TRUE(engine::SpriteFrameCache::parseSheet(sheetText, sheetRef.plist, sheet)) << file << " " << sheetRef.plist;
            for (const auto& frame : sheet.frames) frames.insert(frame.name);
        }
        for (const auto& bone : data->bones) {
            for (const auto& display : bone.displays) {
                // A display without a frame name has nothing to look up.
                if (!display.frameName.empty()) {
                    EXPECT_EQ(frames.count(display.frameName), 1u) << file << ": bone " << bone.name << " shows " << display.frameName;
                }
            }
        }
    }
    engine::Log::setSink(previous);
    // Without this the test would pass on a pack that holds no armature at all.
    EXPECT_GE(armatures, 1);
    for (const std::string& line : warnings) ADD_FAILURE() << line;
}

// The engine finds every sheet's texture by the name the sheet gives, from the pack as the game
// sees it, without a warning.
TEST(BuiltPack, EverySheetLoadsIntoAHeadlessEngine) {
    // Its log is checked after the loop, so it has to exist before the first sheet is loaded.
    gravok::test::Harness harness;
    int sheets = 0;
    for (const fs::path& file : packFiles(".plist")) {
        std::string text = readText(file).value_or("");
        if (text.find("<key>frames</key>") == std::string::npos) continue;
        ++sheets;
        std::string rel = fs::relative(file, PACK).generic_string();
        // The cache is given the path relative to the pack, with forward slashes, not the path on
        // disk.
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(rel)) << rel;
        engine::SpriteFrameCache::Sheet sheet;
        // Parsed a second time only to learn the frame names, which are then asked of the shared
        // cache by name alone.
        engine::SpriteFrameCache::parseSheet(text, rel, sheet);
        for (const auto& frame : sheet.frames) {
            EXPECT_TRUE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame.name)) << rel << " " << frame.name;
        }
    }
    EXPECT_GE(sheets, 1);
    EXPECT_EQ(harness.countLog("", engine::LogLevel::Warning), 0u);
}

// Layouts in the pack build without a warning: every picture, sheet, font and digit map they
// name is there.
TEST(BuiltPack, LayoutsBuildWithEveryPictureTheyName) {
    gravok::test::Harness harness;
    int layouts = 0;
    for (const fs::path& file : packFiles(".ExportJson")) {
        std::string text = readText(file).value_or("");
        if (text.find("\"root\"") == std::string::npos) continue;
        ++layouts;
        std::string rel = fs::relative(file, PACK).generic_string();
        // The RefPtr holds the widget tree for this pass of the loop only, so layouts are checked
        // one after another.
        engine::RefPtr<engine::Widget> root(engine::LayoutReader::createFromFile(rel));
        EXPECT_TRUE(root) << rel;
    }
    EXPECT_GE(layouts, 1);
    for (const auto& line : harness.logLines()) {
        if (line.level >= engine::LogLevel::Warning) ADD_FAILURE() << line.text;
    }
}

TEST(BuiltPack, HoldsWhatTheGalleryAndTheGameName) {
    // These paths are named outside the manifests, so renaming an output in a source shows up here
    // first. Each is relative to the pack and compared with its exact case on a case-sensitive
    // file system.
    for (const char* file : {"Gallery/GalleryWidgets.ExportJson", "Gallery/GalleryHero/GalleryHero.ExportJson", "Fonts/CooperBlkBT.ttf", "Fonts/wqy-microhei.ttc", "Audio/ui/button.ogg", "Audio/title.ogg",
                             "Gallery/gallery.plist", "Gallery/gallery.png", "Gallery/gallery_font.fnt", "Gallery/digits.png",
                             "Battle/dmg_num.png", "StageBeginLayer_1/stagebeginnumber.png", "MainMenu/HeroTab/ui_09.png"}) {
        EXPECT_TRUE(fs::exists(PACK / file)) << file;
    }
    engine::SpriteFrameCache::Sheet sheet;
    // An assertion, because without a parsed sheet every name below would fail as well and hide
    // the cause.
    ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(readText(PACK / "Gallery/gallery.plist").value_or(""), "gallery", sheet));
    std::set<std::string> names;
    for (const auto& frame : sheet.frames) names.insert(frame.name);
    for (const char* frame : {"gallery_hero.png", "gallery_zombie.png", "gallery_goblin.png", "gallery_ghost.png", "gallery_vampire.png",
                              "gallery_naga.png", "gallery_laser.png", "gallery_demon.png", "gallery_fire_dragon.png",
                              "gallery_ice_dragon.png", "gallery_mask.png", "gallery_radial.png", "gallery_panel.png",
                              "gallery_button_ok_normal.png", "gallery_button_ok_pressed.png", "gallery_button_ok_disabled.png",
                              "gallery_button_start_normal.png", "gallery_button_start_pressed.png",
                              "gallery_button_start_disabled.png"}) {
        EXPECT_EQ(names.count(frame), 1u) << frame;
    }
}

} // namespace
} // namespace assetgen::test
