// Sprite sheets: rectangle strings, sheet parsing with bad fields, loading and unloading sheets.
#include <gtest/gtest.h>

#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// The extra text is raw XML placed after the rectangle inside the frame's dictionary, so a case
// can add optional fields or spoil one of them.
std::string frameEntry(const std::string& name, const std::string& rect, const std::string& extra = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string>" + extra + "</dict>";
}

// Without a texture name the metadata is left out altogether, and loading then depends on the
// sheet's own name: small.plist goes with small.png. With a name, the stated size is 64 x 64
// whatever the real picture measures.
std::string sheet(const std::string& frames, const std::string& texture = "") {
    std::string metadata = texture.empty() ? "" :
        "<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" + texture +
        "</string><key>size</key><string>{64,64}</string></dict>";
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames + "</dict>" +
           metadata + "</dict></plist>";
}

// Used for nesting: 500 opening tags followed by 500 closing ones make a well-formed but very deep
// list.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class SpriteFrameCacheTest : public DrawingTest {
protected:
    SpriteFrameCache& cache() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, ParsesBraceStrings) {
    Rect rect;
    EXPECT_TRUE(SpriteFrameCache::parseRect("{{1,2},{3,4}}", rect));
    EXPECT_EQ(rect, Rect(1, 2, 3, 4));
    // Spaces between the parts, a leading plus and exponents are all accepted, so 4e1 reads as 40.
    EXPECT_TRUE(SpriteFrameCache::parseRect(" { { 1.5 , -2 } , { +3 , 4e1 } } ", rect));
    EXPECT_EQ(rect, Rect(1.5f, -2, 3, 40));
    // Text left over after the last brace is refused as firmly as a missing brace. So are nan and
    // inf, and 4e99, which is beyond what a float can hold. Such values would otherwise slip
    // through later comparisons of sizes and bounds.
    for (const char* bad : {"", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2},{3,4}}x", "{1,2,3,4}", "{{a,2},{3,4}}",
                            "{{nan,2},{3,4}}", "{{inf,2},{3,4}}", "{{1,2},{3,4e99}}"})
        EXPECT_FALSE(SpriteFrameCache::parseRect(bad, rect)) << bad;
    Vec2 v;
    EXPECT_TRUE(SpriteFrameCache::parseVec2("{-3,4}", v));
    EXPECT_EQ(v, Vec2(-3, 4));
    EXPECT_FALSE(SpriteFrameCache::parseVec2("{3}", v));
}

TEST_F(SpriteFrameCacheTest, BadSheetsGiveOneLogLineAndNoFrames) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated xml", sheet(frameEntry("a", "{{0,0},{4,4}}")).substr(0, 80)},
        {"root is an array", "<plist><array/></plist>"},
        {"frames is a string", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"bad rect string", sheet(frameEntry("a", "{{0,0},{4}}"))},
        {"rect of zero size", sheet(frameEntry("a", "{{0,0},{0,4}}"))},
        {"negative origin", sheet(frameEntry("a", "{{-1,0},{4,4}}"))},
        {"rotated is a string", sheet(frameEntry("a", "{{0,0},{4,4}}", "<key>rotated</key><string>yes</string>"))},
        {"bad offset", sheet(frameEntry("a", "{{0,0},{4,4}}", "<key>offset</key><string>{1}</string>"))},
        {"source smaller than trim", sheet(frameEntry("a", "{{0,0},{4,4}}", "<key>sourceSize</key><string>{2,2}</string>"))},
        {"frame is not a dict", sheet("<key>a</key><string>{{0,0},{4,4}}</string>")},
        {"deep nesting", "<plist>" + repeated("<array>", 500) + repeated("</array>", 500) + "</plist>"},
    };
    for (const auto& c : cases) {
        warnings.clear();
        SpriteFrameCache::Sheet parsed;
        // The return value is left unchecked; what counts here is that no frame comes out and that
        // one line is logged.
        SpriteFrameCache::parseSheet(c.bytes, c.what, parsed);
        EXPECT_TRUE(parsed.frames.empty()) << c.what;
        EXPECT_EQ(warnings.size(), 1u) << c.what;
    }
}

TEST_F(SpriteFrameCacheTest, ReadsEveryFieldOfAGoodFrame) {
    SpriteFrameCache::Sheet parsed;
    ASSERT_TRUE(SpriteFrameCache::parseSheet(
        sheet(frameEntry("hero.png", "{{2,3},{10,20}}",
                         "<key>offset</key><string>{1,-2}</string><key>rotated</key><true/>"
                         "<key>sourceSize</key><string>{14,26}</string>") +
                  frameEntry("plain.png", "{{0,0},{5,5}}"),
              "hero.png"),
        "hero", parsed));
    ASSERT_EQ(parsed.frames.size(), 2u);
    // Frames keep the order of the sheet, so index 0 is the hero and index 1 the plain one.
    const auto& hero = parsed.frames[0];
    EXPECT_EQ(hero.name, "hero.png");
    EXPECT_EQ(hero.rect, Rect(2, 3, 10, 20));
    EXPECT_EQ(hero.offset, Vec2(1, -2));
    EXPECT_TRUE(hero.rotated);
    // The source size is that of the picture before trimming, 14 x 26, and is separate from the 10
    // x 20 rectangle kept in the sheet.
    EXPECT_EQ(hero.sourceSize, Size(14, 26));
    EXPECT_EQ(parsed.frames[1].sourceSize, Size(5, 5));  // untrimmed when not said
    EXPECT_EQ(parsed.textureFileName, "hero.png");
    EXPECT_EQ(parsed.size, Size(64, 64));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SpriteFrameCacheTest, LoadsTheTextureTheSheetNamesOrItsOwnPngName) {
    writePng("ui/atlas.png", 64, 64);
    writeFile("ui/menu.plist", sheet(frameEntry("button.png", "{{0,0},{32,16}}"), "atlas.png"));
    writePng("ui/icons.png", 32, 32);
    // The named picture does not exist, so loading has to fall back to ui/icons.png. Its width of
    // 32, against 64 for the atlas, shows below which picture was taken.
    writeFile("ui/icons.plist", sheet(frameEntry("coin.png", "{{0,0},{8,8}}"), "gone.png"));

    ASSERT_TRUE(cache().addSpriteFramesWithFile("ui/menu.plist"));
    ASSERT_NE(cache().getSpriteFrameByName("button.png"), nullptr);
    // The name in the sheet is taken relative to the sheet's folder, so atlas.png in ui/menu.plist
    // is cached as ui/atlas.png. The same pointer is expected, not a second copy.
    EXPECT_EQ(cache().getSpriteFrameByName("button.png")->getTexture(), TextureCache::getInstance().getTextureForKey("ui/atlas.png"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("ui/icons.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("coin.png")->getTexture()->getPixelsWide(), 32);
    EXPECT_TRUE(cache().isSpriteFramesWithFileLoaded("ui/icons.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("nothing.png"), nullptr);

    // Drops anything logged by the loads above, so that only the absent sheet is counted.
    warnings.clear();
    EXPECT_FALSE(cache().addSpriteFramesWithFile("ui/absent.plist"));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SpriteFrameCacheTest, SheetTexturesMayLiveInASiblingFolderButNotOutsideThePack) {
    writePng("shared/atlas.png", 64, 64);
    // From the folder ui, one step up is still the pack's root, so the name folds to
    // shared/atlas.png.
    writeFile("ui/sibling.plist", sheet(frameEntry("y.png", "{{0,0},{8,8}}"), "../shared/atlas.png"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("ui/sibling.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("y.png")->getTexture()->getPixelsWide(), 64);
    EXPECT_TRUE(warnings.empty());

    // This picture is the fallback: two steps up from ui would leave the pack, so that name is
    // refused and the sheet's own name is used. The width of 16 proves it, and the refusal
    // accounts for the single warning.
    writePng("ui/evil.png", 16, 16);
    writeFile("ui/evil.plist", sheet(frameEntry("x.png", "{{0,0},{8,8}}"), "../../outside.png"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("ui/evil.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("x.png")->getTexture()->getPixelsWide(), 16);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SpriteFrameCacheTest, FramesOutsideTheTextureAreSkipped) {
    writePng("small.png", 16, 16);
    // The rotated 4 x 20 frame needs 20 x 4 pixels: it does not fit at x 0 in a 16-wide texture.
    writeFile("small.plist", sheet(frameEntry("fits.png", "{{0,0},{16,16}}") + frameEntry("wide.png", "{{8,0},{16,4}}") +
                                   frameEntry("turned.png", "{{0,0},{4,20}}", "<key>rotated</key><true/>")));
    // The sheet still counts as loaded although two of its three frames are dropped.
    ASSERT_TRUE(cache().addSpriteFramesWithFile("small.plist"));
    EXPECT_NE(cache().getSpriteFrameByName("fits.png"), nullptr);
    // It starts at x 8 and is 16 wide, so it would end at 24 in a texture of 16.
    EXPECT_EQ(cache().getSpriteFrameByName("wide.png"), nullptr);
    EXPECT_EQ(cache().getSpriteFrameByName("turned.png"), nullptr);
    // Two frames were skipped but one line is logged, so the report is per sheet and not per
    // frame.
    EXPECT_EQ(warnings.size(), 1u);
}

// Both sheets define shared.png, and the one loaded later takes the name over. Removing the first
// sheet must therefore go by who owns a frame now, not by the names listed in its file, or it
// would take away a frame that the second sheet still provides.
TEST_F(SpriteFrameCacheTest, RemovingASheetDropsOnlyTheFramesItStillOwns) {
    writePng("a.png", 64, 64);
    writePng("b.png", 64, 64);
    writeFile("a.plist", sheet(frameEntry("shared.png", "{{0,0},{8,8}}") + frameEntry("only_a.png", "{{0,0},{8,8}}")));
    writeFile("b.plist", sheet(frameEntry("shared.png", "{{8,8},{8,8}}") + frameEntry("only_b.png", "{{0,0},{8,8}}")));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("a.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("b.plist"));
    SpriteFrame* sharedFromB = cache().getSpriteFrameByName("shared.png");
    // The origin tells the two apart: 8, 8 comes from b.plist and 0, 0 from a.plist.
    EXPECT_EQ(sharedFromB->getRect().origin, Vec2(8, 8));

    cache().removeSpriteFramesFromFile("a.plist");
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("a.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("only_a.png"), nullptr);
    // The same object must survive, not merely some frame of that name, since sprites may already
    // be using it.
    EXPECT_EQ(cache().getSpriteFrameByName("shared.png"), sharedFromB);
    EXPECT_NE(cache().getSpriteFrameByName("only_b.png"), nullptr);

    cache().removeSpriteFramesFromFile("b.plist");
    // Zero shows that the shared frame leaves with its second owner and is not stranded by the
    // earlier removal.
    EXPECT_EQ(cache().getSpriteFrameCount(), 0u);
    cache().removeSpriteFramesFromFile("never.plist");  // harmless
}

TEST_F(SpriteFrameCacheTest, SheetThatLostUnusedFramesLoadsAgain) {
    writePng("a.png", 64, 64);
    writeFile("a.plist", sheet(frameEntry("one.png", "{{0,0},{8,8}}")));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("a.plist"));
    // Objects waiting in the pool still have a reference and would look used, so it has to be
    // emptied before the unused frames are removed.
    AutoreleasePool::current().clear();
    cache().removeUnusedSpriteFrames();
    EXPECT_EQ(cache().getSpriteFrameByName("one.png"), nullptr);
    // If the cache still took the sheet for loaded after losing its frame, this call could succeed
    // without bringing the frame back, which is why the lookup after it matters.
    ASSERT_TRUE(cache().addSpriteFramesWithFile("a.plist"));
    EXPECT_NE(cache().getSpriteFrameByName("one.png"), nullptr);
}

} // namespace
} // namespace engine::test
