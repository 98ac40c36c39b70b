// The sweep finds each kind of damage in a built pack and passes a sound one.
#include "AssetTestSupport.h"
#include "PackChecker.h"

#include <gtest/gtest.h>

#include <functional>

namespace assetgen::test {
namespace {

namespace fs = std::filesystem;

// The cases below depend on these values: the text {10,10} is a.png's size as the plist writes it,
// the A in chars is the font's char 65, and a second frame is there to be renamed into a
// duplicate. Change one and the edits that search for it must follow.
const char* SOUND_PACK = R"({
  "sheets": [ { "plist": "S/one.plist", "frames": [ { "name": "a.png", "size": [10, 10] }, { "name": "b.png", "size": [12, 8] } ] } ],
  "bmfonts": [ { "fnt": "F/f.fnt", "size": 16, "chars": "AB" } ],
  "pictures": [ { "path": "P/p.jpg", "size": [64, 48], "quality": 85,
                  "draw": [ { "shape": "gradient", "gradient": { "colors": ["#102030", "#f0a040"] } } ] } ] })";

// Keeps the first `share` of a file, as a copy or a download cut short does.
void cut(const fs::path& file, double share) {
    // The cast drops the fraction, so 1001 bytes at a share of 0.6 keep the first 600.
    fs::resize_file(file, static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(file)) * share));
}

// Flips one bit in the middle of a file, where a PNG keeps its pixels.
void flipABit(const fs::path& file) {
    std::string bytes = readText(file).value_or("");
    // XOR with 0x10 changes the byte whatever it held, and the file keeps its length, so only the
    // content can give the damage away.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // checker reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Only the first match is replaced.
void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = readText(file).value_or("");
    std::size_t at = text.find(from);
    // A fatal assertion leaves this function only: the file stays as it was and the test goes on,
    // already marked as failed.
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Returns the first string value after the frame's key, which therefore has to be its rect.
// Reading it from the plist spares the cases from knowing where the packer placed the frame.
std::string frameRect(const fs::path& plist, const std::string& name) {
    std::string text = readText(plist).value_or("");
    std::size_t at = text.find("<key>" + name + "</key>");
    // 8 is the length of the opening string tag, so the value starts right behind it.
    at = text.find("<string>", at) + 8;
    return text.substr(at, text.find("</string>", at) - at);
}

struct Damage {
    const char* label;
    std::function<void(ScratchAssets&)> apply;
    // A piece of text that must occur somewhere in the joined errors; further errors do no harm.
    const char* expected;
};

class PackDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PackDamage, IsFound) {
    ScratchAssets assets;
    assets.write("sheets/s.json", SOUND_PACK);
    ASSERT_TRUE(assets.build()) << assets.errorText();
    Report clean;
    clean.setQuiet(true);
    // The untouched pack has to pass first, otherwise an error that was there before the damage
    // could be taken for the one expected.
    ASSERT_TRUE(PackChecker(clean).check(assets.pack().string()));

    GetParam().apply(assets);
    // A second report, so that it holds nothing from the first check.
    Report report;
    report.setQuiet(true);
    EXPECT_FALSE(PackChecker(report).check(assets.pack().string())) << GetParam().label;
    std::string all;
    for (const std::string& line : report.errors()) all += line + "\n";
    EXPECT_NE(all.find(GetParam().expected), std::string::npos) << GetParam().label << ":\n" << all;
}

// Each row damages a freshly built pack of its own, so the order does not matter. The metadata row
// puts a 1 before the width's first digit: a width of 64 would become 164.
const Damage DAMAGES[] = {
    {"frame outside its texture",
     [](ScratchAssets& a) { replaceIn(a.pack() / "S/one.plist", frameRect(a.pack() / "S/one.plist", "a.png"), "{{60,60},{10,10}}"); },
     "S/one.plist: frame \"a.png\": rect {{60,60},{10,10}} lies outside"},
    {"missing texture", [](ScratchAssets& a) { fs::remove(a.pack() / "S/one.png"); }, "texture \"one.png\" does not exist"},
    {"metadata size differs", [](ScratchAssets& a) { replaceIn(a.pack() / "S/one.plist", "<key>size</key>\n        <string>{", "<key>size</key>\n        <string>{1"); },
     "differs from the texture's"},
    {"trimmed rect too big for its source",
     [](ScratchAssets& a) { replaceIn(a.pack() / "S/one.plist", "<string>{10,10}</string>", "<string>{4,4}</string>"); },
     "does not fit its source size"},
    {"same frame name in two sheets",
     [](ScratchAssets& a) { fs::copy_file(a.pack() / "S/one.plist", a.pack() / "S/two.plist"); },
     "the name is also a frame of S/one.plist"},
    {"duplicate frame name in one sheet",
     [](ScratchAssets& a) { replaceIn(a.pack() / "S/one.plist", "<key>b.png</key>", "<key>a.png</key>"); }, "duplicate key \"a.png\""},
    {"malformed property list", [](ScratchAssets& a) {
         // An output stream does not create missing folders.
         fs::create_directories(a.pack() / "T");
         std::ofstream(a.pack() / "T/t.xml") << "<plist><dict>";
     }, "T/t.xml: not a well-formed"},
    {"malformed layout", [](ScratchAssets& a) {
         fs::create_directories(a.pack() / "L");
         std::ofstream(a.pack() / "L/l.ExportJson") << "{ nope }";
     }, "L/l.ExportJson: malformed JSON"},
    {"glyph outside its page",
     [](ScratchAssets& a) {
         std::string text = readText(a.pack() / "F/f.fnt").value_or("");
         std::size_t at = text.find("char id=65 x=");
         ASSERT_NE(at, std::string::npos);
         // "char id=65 " is 11 characters long, so at + 11 is where "x=" begins and the next space
         // ends its value: "x=2 " becomes "x=4000 ". The old value need not be known.
         std::size_t end = text.find(' ', at + 11);
         text.replace(at + 11, end - at - 11, "x=4000");
         std::ofstream(a.pack() / "F/f.fnt", std::ios::trunc) << text;
     },
     "char 65 lies outside its page"},
    {"picture that is not a PNG", [](ScratchAssets& a) { std::ofstream(a.pack() / "S/one.png", std::ios::trunc) << "GIF89a"; }, "is not a PNG"},
    // Every picture is decoded whole: its header alone (all the headless game reads) is sound.
    {"texture cut short", [](ScratchAssets& a) { cut(a.pack() / "S/one.png", 0.6); }, "S/one.png: a damaged PNG"},
    {"texture with a flipped bit", [](ScratchAssets& a) { flipABit(a.pack() / "S/one.png"); }, "S/one.png: a damaged PNG"},
    {"JPEG cut short", [](ScratchAssets& a) { cut(a.pack() / "P/p.jpg", 0.6); }, "P/p.jpg: a damaged JPEG"},
    {"sound that is not Ogg", [](ScratchAssets& a) { std::ofstream(a.pack() / "x.ogg") << "RIFF"; }, "x.ogg: not Ogg Vorbis"},
};

// GoogleTest accepts only letters, digits and underscores here, so "missing texture" becomes
// "missing_texture". Labels must still differ after that, since test names have to be unique.
std::string caseName(const ::testing::TestParamInfo<Damage>& param) {
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (const char* c = param.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Checker, PackDamage, ::testing::ValuesIn(DAMAGES), caseName);

} // namespace
} // namespace assetgen::test
