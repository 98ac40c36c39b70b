// A sheet manifest becomes a texture and a property list the engine's sheet reader accepts,
// with every frame drawn where its rect says.
#include "AssetTestSupport.h"
#include "Plist.h"

#include "engine/node/BitmapLabel.h"
#include "engine/resource/SpriteFrameCache.h"

#include <gtest/gtest.h>

namespace assetgen::test {
namespace {

// Writes manifests or plain files into a scratch folder, builds them and reads the pack back,
// mostly through the engine's own parsers and a PNG decoder. The build is asserted before anything
// is read, since the later steps need its output. The packer may place frames anywhere, so the
// pixel checks on sheets take each frame's rect from the parsed sheet and look at positions
// relative to its origin. Pixels are four bytes, with red at 0, blue at 2 and alpha at 3.
const char* SHEET = R"({ "sheets": [ {
    "plist": "Monster/m.plist", "texture": "Monster/tex/m.png", "padding": 2, "extrude": 0,
    "frames": [
      { "name": "red.png", "size": [20, 10], "draw": [ { "shape": "rect", "fill": "#ff0000" } ] },
      { "name": "trim.png", "size": [10, 10], "source": [20, 30], "offset": [4, -8],
        "draw": [ { "shape": "rect", "fill": "#0000ff" } ] },
      { "name": "walk_%02d.png", "sequence": [1, 3], "size": [16, 16] }
    ] } ] })";

TEST(SheetBuild, FramesLandWhereTheirRectsSay) {
    ScratchAssets assets;
    assets.write("sheets/m.json", SHEET);
    ASSERT_TRUE(assets.build()) << assets.errorText();
    auto text = assets.packFile("Monster/m.plist");
    ASSERT_TRUE(text);

    engine::SpriteFrameCache::Sheet sheet;
    ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(*text, "m.plist", sheet));
    // The property list is in Monster/ and the texture in Monster/tex/, so the stored name is
    // relative to the list's folder.
    EXPECT_EQ(sheet.textureFileName, "tex/m.png");
    // Two single frames and the sequence 1 to 3, both ends included, make five.
    ASSERT_EQ(sheet.frames.size(), 5u);
    auto png = decodePng(assets.packPath("Monster/tex/m.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(sheet.size.width, static_cast<float>(png->width));
    EXPECT_EQ(sheet.size.height, static_cast<float>(png->height));

    // A map would hide a repeated name, but five frames and five different names found together
    // rule that out. Looking frames up by name also keeps the test free of their order.
    std::map<std::string, engine::SpriteFrameCache::SheetFrame> byName;
    for (const auto& frame : sheet.frames) byName[frame.name] = frame;
    for (const char* name : {"red.png", "trim.png", "walk_01.png", "walk_02.png", "walk_03.png"}) {
        EXPECT_EQ(byName.count(name), 1u) << name;
    }
    const auto& red = byName["red.png"];
    EXPECT_EQ(red.rect.size.width, 20.f);
    EXPECT_EQ(red.rect.size.height, 10.f);
    EXPECT_FALSE(red.rotated);
    // The frame is 20 by 10, so 10 across and 5 down is its middle.
    const uint8_t* centre = png->at(static_cast<int>(red.rect.origin.x) + 10, static_cast<int>(red.rect.origin.y) + 5);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(centre[3], 255);
    // Padding keeps the pixel just outside the rect clear.
    EXPECT_EQ(png->at(static_cast<int>(red.rect.origin.x) - 1, static_cast<int>(red.rect.origin.y) + 5)[3], 0);

    const auto& trim = byName["trim.png"];
    // This sheet is not trimmed, so offset and source size must come through just as the manifest
    // gives them, with the sign of y kept.
    EXPECT_EQ(trim.offset.x, 4.f);
    EXPECT_EQ(trim.offset.y, -8.f);
    EXPECT_EQ(trim.sourceSize.width, 20.f);
    EXPECT_EQ(trim.sourceSize.height, 30.f);
    const uint8_t* blue = png->at(static_cast<int>(trim.rect.origin.x) + 5, static_cast<int>(trim.rect.origin.y) + 5);
    EXPECT_EQ(blue[2], 255);
    EXPECT_EQ(blue[0], 0);
}

TEST(SheetBuild, TrimmedFramesKeepOnlyWhatTheyCoverAndRememberWhere) {
    ScratchAssets assets;
    assets.write("sheets/t.json", R"({ "sheets": [ { "plist": "T/t.plist", "trim": true, "frames": [
        { "name": "small.png", "size": [40, 30], "draw": [ { "shape": "rect", "at": [10, 5], "size": [12, 8], "fill": "#00ff00" } ] },
        { "name": "empty.png", "size": [10, 10], "draw": [] },
        { "name": "whole.png", "size": [6, 6], "trim": false, "draw": [ { "shape": "rect", "at": [2, 2], "size": [2, 2] } ] } ] } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    engine::SpriteFrameCache::Sheet sheet;
    ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(assets.packFile("T/t.plist").value_or(""), "t", sheet));
    std::map<std::string, engine::SpriteFrameCache::SheetFrame> byName;
    for (const auto& frame : sheet.frames) byName[frame.name] = frame;
    const auto& small = byName.at("small.png");
    // The drawing covers 12 by 8 pixels of a 40 by 30 frame, and the rect shrinks to that while
    // the source size keeps the full frame.
    EXPECT_EQ(small.rect.size.width, 12.f);
    EXPECT_EQ(small.rect.size.height, 8.f);
    EXPECT_EQ(small.sourceSize.width, 40.f);
    EXPECT_EQ(small.sourceSize.height, 30.f);
    // The offset runs from the middle of the source to the middle of what was kept, with y growing
    // upwards, whereas the manifest's "at" counts down from the top. So x is 16 - 20 and y is 15 -
    // 9.
    EXPECT_EQ(small.offset.x, -4.f); // centre at x 16 of 40
    EXPECT_EQ(small.offset.y, 6.f);  // centre at y 9 from the top of 30: 6 above the middle
    // A frame with nothing drawn keeps a rect one pixel wide instead of shrinking to nothing.
    EXPECT_EQ(byName.at("empty.png").rect.size.width, 1.f);
    // The frame's own "trim": false wins over the sheet's true; otherwise the 2 by 2 drawing would
    // give a width of 2.
    EXPECT_EQ(byName.at("whole.png").rect.size.width, 6.f);
}

TEST(SheetBuild, EdgesAreExtrudedIntoHalfThePadding) {
    ScratchAssets assets;
    assets.write("sheets/e.json", R"({ "sheets": [ { "plist": "E/e.plist", "padding": 5, "extrude": 2, "frames": [
        { "name": "tile.png", "size": [8, 8], "draw": [ { "shape": "rect", "fill": "#ff0000" } ] },
        { "name": "other.png", "size": [8, 8], "draw": [ { "shape": "rect", "fill": "#0000ff" } ] } ] } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    engine::SpriteFrameCache::Sheet sheet;
    ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(assets.packFile("E/e.plist").value_or(""), "e", sheet));
    auto png = decodePng(assets.packPath("E/e.png"));
    ASSERT_TRUE(png);
    for (const auto& frame : sheet.frames) {
        int x = static_cast<int>(frame.rect.origin.x);
        int y = static_cast<int>(frame.rect.origin.y);
        // Each frame is solid in its own channel, so the copied border must repeat that frame's
        // colour. A frame covers x to x + 7, which makes x + 9 the second pixel out on the right.
        // Two pixels from each neighbour and one clear between them fill the padding of 5.
        int channel = frame.name == "tile.png" ? 0 : 2;
        // Two pixels out on every side (and at the corners) repeat the edge; the third is the
        // middle of the five-pixel gap, which neither neighbour reaches.
        for (auto [px, py] : {std::pair{x - 1, y + 3}, {x - 2, y + 3}, {x + 9, y + 3}, {x + 3, y - 2}, {x + 3, y + 9}, {x - 2, y - 2}}) {
            EXPECT_EQ(png->at(px, py)[channel], 255) << frame.name << " at " << px << "," << py;
            EXPECT_EQ(png->at(px, py)[3], 255) << frame.name << " at " << px << "," << py;
        }
        EXPECT_EQ(png->at(x - 3, y + 3)[3], 0) << frame.name;
    }
}

TEST(SheetBuild, SequenceVarsGiveEachFrameItsOwnValues) {
    ScratchAssets assets;
    // The list in "vars" is matched to the sequence by position: the first frame gets the first
    // colour in place of {c}, and so on.
    assets.write("sheets/j.json", R"({ "sheets": [ { "plist": "J/j.plist", "frames": [
        { "name": "jewel_%d.png", "sequence": [1, 3], "size": [12, 12],
          "vars": { "c": ["#ff0000", "#00ff00", "#0000ff"] }, "draw": [ { "shape": "rect", "fill": "{c}" } ] } ] } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    engine::SpriteFrameCache::Sheet sheet;
    ASSERT_TRUE(engine::SpriteFrameCache::parseSheet(assets.packFile("J/j.plist").value_or(""), "j", sheet));
    auto png = decodePng(assets.packPath("J/j.png"));
    ASSERT_TRUE(png);
    const std::map<std::string, int> channel = {{"jewel_1.png", 0}, {"jewel_2.png", 1}, {"jewel_3.png", 2}};
    ASSERT_EQ(sheet.frames.size(), 3u);
    for (const auto& frame : sheet.frames) {
        const uint8_t* centre = png->at(static_cast<int>(frame.rect.origin.x) + 6, static_cast<int>(frame.rect.origin.y) + 6);
        EXPECT_EQ(centre[channel.at(frame.name)], 255) << frame.name;
        // The next channel, wrapping from blue to red, must be empty. Without this a white frame
        // would pass for all three colours.
        EXPECT_EQ(centre[(channel.at(frame.name) + 1) % 3], 0) << frame.name;
    }
}

TEST(SheetBuild, DigitCellsHoldTheirGlyphsInOrder) {
    ScratchAssets assets;
    assets.write("sheets/d.json", R"({ "digits": [ { "path": "d.png", "cell": [20, 24], "chars": "0123" } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    auto png = decodePng(assets.packPath("d.png"));
    ASSERT_TRUE(png);
    // Four characters in cells 20 wide make one row of 80.
    EXPECT_EQ(png->width, 80);
    EXPECT_EQ(png->height, 24);
    // Every cell has ink, and '1' has less of it than '0'.
    std::vector<int> ink(4, 0);
    // Dividing x by 20 gives the cell, so columns 0 to 19 count for '0' and 20 to 39 for '1'. The
    // sum is of alpha bytes, up to 255 a pixel.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) ink[static_cast<std::size_t>(x / 20)] += png->at(x, y)[3];
    // 2000 is roughly eight solid pixels, enough to tell a drawn digit from an empty cell.
    for (int i = 0; i < 4; ++i) EXPECT_GT(ink[static_cast<std::size_t>(i)], 2000) << "cell " << i;
    EXPECT_LT(ink[1], ink[0]);
}

TEST(SheetBuild, BitmapFontReadsBackThroughTheEngine) {
    ScratchAssets assets;
    assets.write("sheets/f.json", R"({ "bmfonts": [ { "fnt": "Fonts/title.fnt", "size": 24, "chars": "AB 12",
        "outline": "#000000", "outlineWidth": 2 } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    auto text = assets.packFile("Fonts/title.fnt");
    ASSERT_TRUE(text);
    // The page names the picture by file name alone; the folder is handed to the engine's parser
    // separately below.
    EXPECT_NE(text->find("page id=0 file=\"title.png\""), std::string::npos) << *text;
    // The space in "AB 12" counts as a character of its own.
    EXPECT_NE(text->find("chars count=5"), std::string::npos);
    EXPECT_TRUE(engine::BitmapLabel::parseFont(*text, "Fonts/", "title.fnt"));
    auto png = decodePng(assets.packPath("Fonts/title.png"));
    ASSERT_TRUE(png);
    // Subtracting one flips the lowest set bit and those below it, so the result is zero for a
    // power of two: 64 & 63 is 0, while 96 & 95 is 64.
    EXPECT_EQ(png->width & (png->width - 1), 0);
}

TEST(SheetBuild, JpegPicturesAreJpegs) {
    ScratchAssets assets;
    assets.write("sheets/p.json", R"({ "pictures": [ { "path": "bg/back.jpg", "size": [64, 32],
        "draw": [ { "shape": "gradient", "gradient": { "colors": ["#203040", "#a0c0e0"] } } ] } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    auto bytes = assets.packFile("bg/back.jpg");
    ASSERT_TRUE(bytes);
    // The bytes below are read by index, so a short file has to stop the test here.
    ASSERT_GT(bytes->size(), 4u);
    // A JPEG file starts with the bytes FF D8. The cast is needed because a signed char would hold
    // FF as -1 and not match.
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0xD8);
}

TEST(SheetBuild, FilesAreCopiedVerbatim) {
    ScratchAssets assets;
    // The Chinese text and the final newline would show up a copy that re-encodes text or trims
    // it.
    const std::string table = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>hi</key><string>你好</string></dict></plist>\n";
    assets.write("files/Menu/strings.xml", table);
    assets.write("files/Cover/Cover.ExportJson", "{ \"widgetTree\": {} }");
    assets.write("files/Cover/.hidden", "x");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    EXPECT_EQ(assets.packFile("Menu/strings.xml"), std::make_optional(table));
    EXPECT_TRUE(assets.packHas("Cover/Cover.ExportJson"));
    // Names that start with a dot stay out of the pack.
    EXPECT_FALSE(assets.packHas("Cover/.hidden"));
    // This test writes no font, so it has to come from the scratch set-up or the build.
    EXPECT_TRUE(assets.packHas("Fonts/latin.ttf"));
}

} // namespace
} // namespace assetgen::test
