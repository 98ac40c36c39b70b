// Rebuilding touches only what changed, and a pack never keeps files no source writes.
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

namespace assetgen::test {
namespace {

// The two manifests differ only in the file they write. Putting B in the place of A under the same
// source name turns A/a.png into an output that no source writes.
const char* PICTURE_A = R"({ "pictures": [ { "path": "A/a.png", "size": [8, 8] } ] })";
const char* PICTURE_B = R"({ "pictures": [ { "path": "A/b.png", "size": [8, 8] } ] })";

TEST(IncrementalBuild, UnchangedSourcesAreNotRebuilt) {
    ScratchAssets assets;
    assets.write("sheets/a.json", PICTURE_A);
    assets.write("files/t.json", "{}");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    // The third source is the fonts.json that the ScratchAssets constructor writes.
    EXPECT_NE(assets.buildNote().find("built 3 of 3"), std::string::npos) << assets.buildNote();
    ASSERT_TRUE(assets.build());
    EXPECT_NE(assets.buildNote().find("built 0 of 3"), std::string::npos) << assets.buildNote();
    assets.write("files/t.json", "{ \"changed\": true }");
    ASSERT_TRUE(assets.build());
    EXPECT_NE(assets.buildNote().find("built 1 of 3"), std::string::npos) << assets.buildNote();
    // Files below files/ land in the pack without that folder, so files/t.json is read back as
    // t.json.
    EXPECT_EQ(assets.packFile("t.json"), std::make_optional(std::string("{ \"changed\": true }")));
}

TEST(IncrementalBuild, ADeletedOutputIsWrittenAgain) {
    ScratchAssets assets;
    assets.write("sheets/a.json", PICTURE_A);
    ASSERT_TRUE(assets.build());
    // Only the output goes; the source stays as it was. Comparing sources alone would find nothing
    // to do, so the builder also has to notice the missing file.
    std::filesystem::remove(assets.packPath("A/a.png"));
    ASSERT_TRUE(assets.build());
    EXPECT_TRUE(assets.packHas("A/a.png"));
}

TEST(IncrementalBuild, FilesNoSourceWritesAnyMoreAreRemoved) {
    ScratchAssets assets;
    assets.write("sheets/a.json", PICTURE_A);
    assets.write("files/old.xml", "<plist><dict/></plist>");
    ASSERT_TRUE(assets.build());
    // Covers both ways an output loses its source: a manifest that now names another file, and a
    // source that is deleted.
    assets.write("sheets/a.json", PICTURE_B);
    assets.remove("files/old.xml");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    EXPECT_FALSE(assets.packHas("A/a.png"));
    EXPECT_FALSE(assets.packHas("old.xml"));
    EXPECT_TRUE(assets.packHas("A/b.png"));
}

TEST(IncrementalBuild, FilesOfSourcesChangedDuringAFailedRunAreStillRemovedLater) {
    ScratchAssets assets;
    assets.write("sheets/a.json", PICTURE_A);
    assets.write("sheets/gone.json", R"({ "pictures": [ { "path": "G/g.png", "size": [8, 8] } ] })");
    ASSERT_TRUE(assets.build());
    // One run both removes a source and breaks another ...
    assets.remove("sheets/gone.json");
    // The picture has no "size", which makes this run fail. The failed run must not forget that
    // G/g.png and A/a.png came from earlier sources, or the next good run couldn't know to remove
    // them.
    assets.write("sheets/a.json", R"({ "pictures": [ { "path": "A/b.png" } ] })");
    EXPECT_FALSE(assets.build());
    // ... and once the broken one is mended, neither leaves a file behind.
    assets.write("sheets/a.json", PICTURE_B);
    ASSERT_TRUE(assets.build()) << assets.errorText();
    EXPECT_FALSE(assets.packHas("G/g.png"));
    EXPECT_FALSE(assets.packHas("A/a.png"));
    EXPECT_TRUE(assets.packHas("A/b.png"));
}

TEST(IncrementalBuild, AFailedSourceIsTriedAgainAndItsOldFileStays) {
    ScratchAssets assets;
    assets.write("files/t.xml", "<plist><dict/></plist>");
    ASSERT_TRUE(assets.build());
    assets.write("files/t.xml", "<plist><dict>");
    // The source doesn't change between these two runs. If the first had recorded it as done, the
    // second would skip it and succeed.
    EXPECT_FALSE(assets.build());
    EXPECT_FALSE(assets.build()) << "a failed source must not be remembered as built";
    // The good file of the last successful build is kept rather than replaced by a broken one.
    EXPECT_EQ(assets.packFile("t.xml"), std::make_optional(std::string("<plist><dict/></plist>")));
}

} // namespace
} // namespace assetgen::test
