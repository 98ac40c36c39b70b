// The sound check before the mixer: every sound of the pack passes, and a cut, damaged or
// patched file says what is wrong with it instead of playing as silence.
#include "engine/audio/SoundFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resource/Files.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be read comes back empty, so the check reports it as "is empty" and the test
// fails with its path.
Bytes readAll(const std::filesystem::path& path) { return Files::readFile(path.string()).value_or(Bytes()); }

// Where each Ogg page starts.
std::vector<size_t> pageStarts(const Bytes& b) {
    std::vector<size_t> starts;
    // Written as i + 4 <= size because size - 4 would wrap round for input shorter than four
    // bytes.
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (b[i] == 'O' && b[i + 1] == 'g' && b[i + 2] == 'g' && b[i + 3] == 'S') starts.push_back(i);
    return starts;
}

void put16(Bytes& b, uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Byte by byte: GCC 12's -Wstringop-overflow misjudges a ranged insert into a growing vector.
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A 16-bit mono PCM file of `samples` samples; `format` 1 is PCM.
Bytes wav(uint32_t samples, uint32_t format = 1) {
    // The header takes 44 bytes and the samples are all zero. `format` changes only the format
    // field; the rest stays laid out as 16-bit PCM, so wav(100, 2) differs from a good file in
    // that field alone.
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 36 + samples * 2);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, format);
    put16(b, 1);          // channels
    put32(b, 22050);      // rate
    put32(b, 22050 * 2);  // bytes a second
    put16(b, 2);          // block align
    put16(b, 16);         // bits
    putTag(b, "data");
    put32(b, samples * 2);
    b.resize(b.size() + samples * 2, 0);
    return b;
}

#ifdef GRAVOK_ASSET_DIR
const std::filesystem::path PACK = GRAVOK_ASSET_DIR;

TEST(SoundFileTest, EverySoundOfThePackIsWhole) {
    // Counted so that a walk that finds no sound at all fails instead of passing with nothing
    // checked.
    size_t sounds = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PACK)) {
        if (entry.path().extension() != ".ogg") continue;
        EXPECT_EQ(SoundFile::problem(readAll(entry.path())), "") << entry.path();
        ++sounds;
    }
    EXPECT_GT(sounds, 0u);
}

TEST(SoundFileTest, ADamagedOggSaysWhatIsWrong) {
    const Bytes whole = readAll(PACK / "Audio/title.ogg");
    const std::vector<size_t> pages = pageStarts(whole);
    // The cases below index pages[3] as the end of the third page, so the test must stop here if
    // there are fewer.
    ASSERT_GE(pages.size(), 4u);

    Bytes flipped = whole;
    // Flips one bit halfway through the third page. XOR with a nonzero mask is sure to change the
    // byte.
    flipped[(pages[2] + pages[3]) / 2] ^= 0x40;
    // Joins the pages before pages[2] to those from pages[3] on. Each page left is intact, so only
    // the gap in their numbering gives it away.
    Bytes pageMissing(whole.begin(), whole.begin() + static_cast<long>(pages[2]));
    pageMissing.insert(pageMissing.end(), whole.begin() + static_cast<long>(pages[3]), whole.end());
    Bytes garbage = whole;
    // The stray bytes go in exactly where the third page began, so the offset expected in the
    // message is pages[2] itself.
    garbage.insert(garbage.begin() + static_cast<long>(pages[2]), {'x', 'y'});
    struct Case {
        const char* what;
        Bytes bytes;
        std::string problem;
    };
    // The messages count pages in two ways: the changed page, pages[2], is "page 3" counted from
    // one, while the one left out at the same place is "page 2", its number in the stream counted
    // from zero.
    const Case cases[] = {
        {"cut in the middle", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
         "ends inside page "},
        {"without its last page", Bytes(whole.begin(), whole.begin() + static_cast<long>(pages.back())),
         "ends before its last page (truncated)"},
        {"a byte changed", flipped, "page 3 fails its checksum"},
        {"a page left out", pageMissing, "lacks page 2 of its stream"},
        {"bytes between pages", garbage, "has no page at byte " + std::to_string(pages[2])},
        {"empty", Bytes(), "is empty"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "is neither Ogg nor WAV"},
    };
    for (const Case& c : cases) {
        const std::string problem = SoundFile::problem(c.bytes);
        // Only the beginning is compared, since "ends inside page " goes on with a number that
        // depends on the file. An empty expectation would match anything here, so every case needs
        // a text.
        EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << c.what << ": " << problem;
    }
}
#endif

TEST(SoundFileTest, AWavNeedsItsFormatAndItsSamples) {
    const Bytes header = wav(0);
    Bytes cut = wav(100);
    // The header promises 200 bytes of samples and 190 are left.
    cut.resize(cut.size() - 10);
    Bytes noFormat;
    putTag(noFormat, "RIFF");
    // 12 bytes follow this field: 4 of WAVE and 8 of the data chunk's header, with no fmt chunk
    // before it.
    put32(noFormat, 12);
    putTag(noFormat, "WAVE");
    putTag(noFormat, "data");
    put32(noFormat, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string problem;
    };
    // An empty text means nothing is wrong. The last case keeps 12 bytes, which end right after
    // WAVE, before the first chunk.
    const Case cases[] = {
        {"whole", wav(100), ""},
        {"cut short", cut, "is shorter than its header says (truncated)"},
        {"compressed", wav(100, 2), "uses a compression the mixer cannot play"},
        {"no format", noFormat, "has its samples before its format"},
        {"only the header", Bytes(header.begin(), header.begin() + 12), "is shorter than its header says (truncated)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundFile::problem(c.bytes), c.problem) << c.what;
}

} // namespace
} // namespace engine
