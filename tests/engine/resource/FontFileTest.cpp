// The font check before the rasteriser: the pack's fonts pass, and a cut or damaged font or a
// collection with wild offsets says what is wrong instead of drawing nothing.
#include "engine/resource/FontFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resource/Files.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be read becomes empty bytes, which the font check then reports as a problem
// instead of the test throwing here.
Bytes readAll(const std::filesystem::path& path) { return Files::readFile(path.string()).value_or(Bytes()); }

// Font files store numbers with the most significant byte first: 16 becomes 0, 0, 0, 16.
Bytes big32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// Builds 16 bytes: tag, version, face count and one offset. Only one offset is written whatever
// the count claims, and no face follows, so a large count or an offset of 16 already points
// outside the data.
Bytes collection(uint32_t faces, uint32_t firstOffset) {
    Bytes b{'t', 't', 'c', 'f', 0, 1, 0, 0};
    for (const Bytes& part : {big32(faces), big32(firstOffset)}) b.insert(b.end(), part.begin(), part.end());
    return b;
}

TEST(FontFileTest, ACollectionsHeaderMustPointInsideIt) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string problem;
    };
    // Offset 0 makes the face start at the collection's own tag, which must be refused as a face
    // rather than followed again. Offset 0xFFFFFFF0 plus 16 wraps to 0 in 32 bits, so a bounds
    // check done by plain 32-bit addition could miss it.
    const Case cases[] = {
        {"empty", Bytes(), "is empty"},
        {"no font at all", Bytes{'w', 'O', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0}, "is not a TrueType font"},
        {"no faces", collection(0, 0), "names 0 faces"},
        {"two billion faces", collection(0x7FFFFFFF, 16), "names 2147483647 faces"},
        {"a face past the end", collection(1, 0xFFFFFFF0), "face 0 ends inside a font header (truncated)"},
        {"a face pointing at itself", collection(1, 0), "face 0 is not a TrueType font"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontFile::problem(c.bytes), c.problem) << c.what;
}

#ifdef GRAVOK_ASSET_DIR
const std::filesystem::path FONTS = std::filesystem::path(GRAVOK_ASSET_DIR) / "Fonts";

TEST(FontFileTest, ThePacksFontsPassAndADamagedOneSaysWhatIsWrong) {
    size_t fonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FONTS)) {
        EXPECT_EQ(FontFile::problem(readAll(entry.path())), "") << entry.path();
        ++fonts;
    }
    // An empty folder would otherwise pass the loop without checking a font.
    ASSERT_GT(fonts, 0u);

    const Bytes whole = readAll(FONTS / "CooperBlkBT.ttf");
    ASSERT_GT(whole.size(), 100000u);
    Bytes flipped = whole;
    // One flipped bit leaves the length and the directory as they were, so only a checksum can
    // notice it.
    flipped[whole.size() / 2] ^= 0x01;
    Bytes noTables = whole;
    // Bytes 4 and 5 hold the table count.
    noTables[4] = noTables[5] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
        std::string problem;
    };
    // The 40-byte cut leaves the 12-byte header and 28 bytes of directory, which is one 16-byte
    // entry and part of the second.
    const Case cases[] = {
        {"cut in half", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)), " table past its end (truncated)"},
        {"cut in its directory", Bytes(whole.begin(), whole.begin() + 40), "ends inside its table directory (truncated)"},
        {"a byte changed", flipped, " table that fails its checksum"},
        {"no tables", noTables, "has no tables"},
    };
    for (const Case& c : cases) {
        const std::string problem = FontFile::problem(c.bytes);
        // Only part of the message is compared, because the text before it varies with the table
        // concerned.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
}
#endif

} // namespace
} // namespace engine
