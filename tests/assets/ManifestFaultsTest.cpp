// A fault in any source stops the build with a message that names the file and the fault.
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

namespace assetgen::test {
namespace {

// One row of the table below: the content is written to the file as the only faulty source of a
// build. The label becomes part of the test's name, and the content is a std::string because some
// rows are put together by sheet().
struct Fault {
    const char* label;
    const char* file;
    std::string content;
    const char* expected; // part of the message
};

// Wraps frame objects in the smallest manifest around them, so a row shows only its fault. Several
// frames are passed as one text separated by commas, without the enclosing brackets.
std::string sheet(const std::string& frames) {
    return R"({ "sheets": [ { "plist": "S/s.plist", "frames": [ )" + frames + " ] } ] }";
}

// Each row needs a label that stays unique once caseName has replaced its spaces. Some faults only
// show in the numbers: the digits "0135" skip 2 and 4, and the long loop has four notes of 4 beats
// at 30 beats a minute, 16 beats of 2 s each, which makes 32 s and passes the limit of 30.
const Fault FAULTS[] = {
    {"malformed manifest", "sheets/a.json", "{ \"sheets\": [ ", "malformed JSON at byte"},
    {"unknown section", "sheets/a.json", R"({ "sprites": [] })", "unknown section \"sprites\""},
    {"frame without size", "sheets/a.json", sheet(R"({ "name": "a.png" })"), "\"a.png\": \"size\" is missing"},
    {"size not whole pixels", "sheets/a.json", sheet(R"({ "name": "a.png", "size": [10.5, 4] })"), "whole pixels"},
    {"source smaller than size", "sheets/a.json", sheet(R"({ "name": "a.png", "size": [10, 10], "source": [8, 10] })"),
     "at least \"size\""},
    {"offset out of the source", "sheets/a.json",
     sheet(R"({ "name": "a.png", "size": [10, 10], "source": [12, 12], "offset": [2, 0] })"), "\"offset\" moves"},
    {"duplicate frame", "sheets/a.json", sheet(R"({ "name": "a.png", "size": [4, 4] }, { "name": "a.png", "size": [4, 4] })"),
     "appears twice"},
    {"sequence without a number", "sheets/a.json", sheet(R"({ "name": "a.png", "sequence": [1, 2], "size": [4, 4] })"),
     "exactly one %d"},
    {"reversed sequence", "sheets/a.json", sheet(R"({ "name": "a%d.png", "sequence": [3, 1], "size": [4, 4] })"),
     "first <= last"},
    {"vars shorter than the sequence", "sheets/a.json",
     sheet(R"({ "name": "a%d.png", "sequence": [1, 3], "size": [4, 4], "vars": { "c": ["#ff0000", "#00ff00"] } })"),
     "\"vars\".c needs a text for every frame"},
    {"trimmed frame with its own offset", "sheets/a.json",
     sheet(R"({ "name": "a.png", "size": [8, 8], "trim": true, "offset": [1, 0] })"), "takes its offset from its picture"},
    {"unknown shape", "sheets/a.json", sheet(R"({ "name": "a.png", "size": [4, 4], "draw": [ { "shape": "star" } ] })"),
     "unknown shape \"star\""},
    {"bad colour", "sheets/a.json", sheet(R"({ "name": "a.png", "size": [4, 4], "draw": [ { "fill": "red" } ] })"),
     "\"fill\" must be a colour"},
    {"polygon of two points", "sheets/a.json",
     sheet(R"({ "name": "a.png", "size": [4, 4], "draw": [ { "shape": "polygon", "points": [[0,0],[1,1]] } ] })"),
     "at least three"},
    {"empty sheet", "sheets/a.json", R"({ "sheets": [ { "plist": "S/s.plist", "frames": [] } ] })", "has no frames"},
    {"path out of the pack", "sheets/a.json", R"({ "pictures": [ { "path": "../up.png", "size": [4, 4] } ] })",
     "not a relative path inside the pack"},
    {"absolute path", "sheets/a.json", R"({ "pictures": [ { "path": "/tmp/x.png", "size": [4, 4] } ] })",
     "not a relative path inside the pack"},
    {"picture of an unknown kind", "sheets/a.json", R"({ "pictures": [ { "path": "x.gif", "size": [4, 4] } ] })",
     "must end in .png or .jpg"},
    {"digits with a gap", "sheets/a.json", R"({ "digits": [ { "path": "d.png", "cell": [8, 8], "chars": "0135" } ] })",
     "consecutive"},
    {"same file twice in one manifest", "sheets/a.json",
     R"({ "pictures": [ { "path": "p.png", "size": [4, 4] }, { "path": "p.png", "size": [4, 4] } ] })", "written twice"},
    {"effect without length", "sounds/a.json", R"({ "sounds": [ { "path": "a.ogg", "voices": [ { "wave": "sine" } ] } ] })",
     "\"length\" must be between"},
    {"effect too long", "sounds/a.json", R"({ "sounds": [ { "path": "a.ogg", "length": 11, "voices": [ {} ] } ] })",
     "\"length\" must be between"},
    {"unknown wave", "sounds/a.json", R"({ "sounds": [ { "path": "a.ogg", "length": 0.1, "voices": [ { "wave": "organ" } ] } ] })",
     "\"wave\" must be"},
    {"bad note", "sounds/a.json", R"({ "sounds": [ { "path": "a.ogg", "tempo": 120, "tracks": [ { "notes": "C4 H4" } ] } ] })",
     "\"H4\" is not a note"},
    {"loop too long", "sounds/a.json",
     R"({ "sounds": [ { "path": "a.ogg", "tempo": 30, "tracks": [ { "beats": 4, "notes": "C4 C4 C4 C4" } ] } ] })",
     "keep it under 30 s"},
    {"sound not ogg", "sounds/a.json", R"({ "sounds": [ { "path": "a.wav", "length": 0.1, "voices": [ {} ] } ] })",
     "must end in .ogg"},
    {"table not a property list", "files/T/table.xml", "<plist><dict><key>a</key></dict></plist>", "not a well-formed property list"},
    {"table with a duplicate key", "files/T/table.xml",
     "<plist><dict><key>a</key><string>1</string><key>a</key><string>2</string></dict></plist>", "duplicate key \"a\""},
    {"table cut short", "files/T/table.xml", "<plist><dict><key>a</key><string>1</string>", "malformed XML"},
    {"layout not JSON", "files/L/layout.ExportJson", "{ \"widgetTree\": [1, 2,, ] }", "malformed JSON"},
};

// Holds no state of its own; each case makes its own ScratchAssets, so no row sees the files of
// another.
class ManifestFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ManifestFaults, StopTheBuildNamingTheFile) {
    const Fault& fault = GetParam();
    ScratchAssets assets;
    // The fonts.json from the constructor stays in place beside this file, so the row's own
    // content is what the build trips over.
    assets.write(fault.file, fault.content);
    EXPECT_FALSE(assets.build()) << fault.label;
    // Stops here when nothing was reported, since the searches below would only repeat that
    // failure.
    ASSERT_FALSE(assets.errors().empty()) << fault.label;
    std::string all = assets.errorText();
    // The colons on both sides tie the match to the place where a message names its source: for
    // sheets/a.json the text must hold ": sheets/a.json: ". A path that merely turns up inside the
    // description doesn't count.
    EXPECT_NE(all.find(std::string(": ") + fault.file + ": "), std::string::npos) << all;
    EXPECT_NE(all.find(fault.expected), std::string::npos) << all;
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. "size not whole pixels" becomes "size_not_whole_pixels".
std::string caseName(const ::testing::TestParamInfo<Fault>& param) {
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* c = param.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Makes one test for each row, with names such as
// Sources/ManifestFaults.StopTheBuildNamingTheFile/bad_note.
INSTANTIATE_TEST_SUITE_P(Sources, ManifestFaults, ::testing::ValuesIn(FAULTS), caseName);

TEST(ManifestFaults, TwoManifestsWritingOneFileAreBothNamed) {
    ScratchAssets assets;
    assets.write("sheets/a.json", R"({ "pictures": [ { "path": "P/p.png", "size": [4, 4] } ] })");
    assets.write("sheets/b.json", R"({ "pictures": [ { "path": "P/p.png", "size": [4, 4] } ] })");
    EXPECT_FALSE(assets.build());
    std::string all = assets.errorText();
    // The text stops at "sheets/" on purpose: either manifest may be the one that wrote the file
    // first, and the test accepts both orders.
    EXPECT_NE(all.find("\"P/p.png\" is also written by sheets/"), std::string::npos) << all;
}

TEST(ManifestFaults, AFileCopiedOverAGeneratedOneIsRefused) {
    ScratchAssets assets;
    assets.write("sheets/a.json", R"({ "pictures": [ { "path": "P/p.png", "size": [4, 4] } ] })");
    // A file below files/ is copied to the same place without that folder, here P/p.png, which is
    // the path the manifest's picture claims. The content doesn't matter, as the clash is about
    // the path.
    assets.write("files/P/p.png", "not really");
    EXPECT_FALSE(assets.build());
    EXPECT_NE(assets.errorText().find("\"P/p.png\" is also written by"), std::string::npos) << assets.errorText();
}

TEST(ManifestFaults, AMissingSystemFontNamesItsPackage) {
    ScratchAssets assets;
    // Replaces the default fonts.json. The "package" value is what the message must offer as the
    // package to install, next to the full path of the missing font.
    assets.write("fonts.json", R"({ "fonts": [
        { "path": "Fonts/a.ttf", "from": "/usr/share/fonts/none/Missing.ttf", "package": "fonts-missing", "alias": "latin" } ] })");
    EXPECT_FALSE(assets.build());
    std::string all = assets.errorText();
    EXPECT_NE(all.find("fonts.json"), std::string::npos);
    EXPECT_NE(all.find("/usr/share/fonts/none/Missing.ttf is missing (install the Debian package fonts-missing)"), std::string::npos) << all;
}

TEST(ManifestFaults, EveryFaultOfOneManifestIsReportedInOneRun) {
    ScratchAssets assets;
    // Two independent faults: the first frame has no size, the second has a fill that is not a
    // colour. Had the builder stopped at the first, there would be one error only.
    assets.write("sheets/a.json", sheet(R"({ "name": "a.png" }, { "name": "b.png", "size": [4, 4], "draw": [ { "fill": "red" } ] })"));
    EXPECT_FALSE(assets.build());
    EXPECT_GE(assets.errors().size(), 2u) << assets.errorText();
}

} // namespace
} // namespace assetgen::test

namespace assetgen::test {
namespace {

// The engine's cache looks frames up by name alone, so two sheets with the same frame name would
// get in each other's way. The plists lie in different folders, which leaves the frame name as the
// only clash.
TEST(ManifestFaults, AFrameNameTwoSheetsShareFailsTheBuild) {
    ScratchAssets assets;
    assets.write("sheets/a.json", R"({ "sheets": [ { "plist": "A/a.plist", "frames": [ { "name": "coin.png", "size": [8, 8] } ] } ] })");
    assets.write("sheets/b.json", R"({ "sheets": [ { "plist": "B/b.plist", "frames": [ { "name": "coin.png", "size": [8, 8] } ] } ] })");
    EXPECT_FALSE(assets.build());
    // The message has to name the sheet that already holds the frame, so this also expects a.json
    // to be taken before b.json.
    EXPECT_NE(assets.errorText().find("frame \"coin.png\": the name is also a frame of A/a.plist"), std::string::npos) << assets.errorText();
}

} // namespace
} // namespace assetgen::test
