/*
 * Checks the structure of a font file held in memory and words the first defect found. problem
 * tells a collection from a single font and runs faceProblem on each face, which checks the
 * header, the table directory, each table's bounds and checksum, and finally the set of tables
 * present. One list of summed offsets is passed through all faces. Each bounds check comes before
 * the read it protects, so their order matters.
 */
#include "engine/resource/FontFile.h"

#include <cstring>
#include <vector>

namespace engine {
namespace {

uint32_t big32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t big16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

// Packs four characters the way big32 reads them, so names compare as plain integers. The array of
// 5 is four characters plus the terminator, which is why shorter names need padding, as in "CFF ".
constexpr uint32_t tag(const char (&t)[5]) {
    return (uint32_t{static_cast<uint8_t>(t[0])} << 24) | (uint32_t{static_cast<uint8_t>(t[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(t[2])} << 8) | uint32_t{static_cast<uint8_t>(t[3])};
}

// Bytes outside printable ASCII become question marks, so a damaged name cannot put control
// characters into the message.
std::string tagText(uint32_t t) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((t >> shift) & 0xFF);
        s += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return s;
}

// A table's checksum: the sum of its big-endian words, the last one padded with zeros.
uint32_t tableSum(const uint8_t* table, size_t length) {
    // Unsigned arithmetic wraps modulo 2 to the 32nd, as the stored checksum expects.
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= length; i += 4)
        sum += big32(table + i);
    // A table of 6 bytes is one full word plus a last word made of 2 bytes and 2 zeros.
    if (i < length) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, table + i, length - i);
        sum += big32(last);
    }
    return sum;
}

// One face: the offset table at `at` and the tables it points to.
std::string faceProblem(std::span<const uint8_t> bytes, size_t at, std::vector<size_t>& summed) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    // Testing at > size first keeps the subtraction from wrapping around.
    if (at > size || size - at < 12) return "ends inside a font header (truncated)";
    const uint32_t version = big32(data + at);
    if (version != 0x00010000u && version != tag("true") && version != tag("OTTO")) return "is not a TrueType font";
    const size_t tables = big16(data + at + 4);
    if (tables == 0) return "has no tables";
    // Each directory record takes 16 bytes after the 12-byte header. Dividing the space left
    // avoids multiplying the count.
    if ((size - at - 12) / 16 < tables) return "ends inside its table directory (truncated)";
    bool head = false, cmap = false, glyphs = false, loca = false, outlines = false;
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + at + 12 + 16 * i;
        const uint32_t name = big32(record), sum = big32(record + 4);
        const uint64_t offset = big32(record + 8), length = big32(record + 12);
        // Written as a subtraction so that offset plus length is never formed: in a file of 100
        // bytes, offset 90 with length 20 fails because 20 exceeds 10.
        if (offset > size || length > size - offset)
            return "has a " + tagText(name) + " table past its end (truncated)";
        // The flags are set before the shared-table skip below, since a face that reuses another
        // face's table still has it.
        head |= name == tag("head");
        cmap |= name == tag("cmap");
        glyphs |= name == tag("glyf");
        loca |= name == tag("loca");
        outlines |= name == tag("CFF ") || name == tag("CFF2");
        // Faces of a collection share tables: each is summed once.
        bool seen = false;
        for (size_t s : summed)
            seen |= s == offset;
        if (seen) continue;
        summed.push_back(static_cast<size_t>(offset));
        // The head table's sum is left out: font tools disagree on whether it covers the
        // file's checksum adjustment inside it, and real fonts ship with either.
        if (name != tag("head") && tableSum(data + offset, static_cast<size_t>(length)) != sum)
            return "has a " + tagText(name) + " table that fails its checksum";
    }
    // Outlines come either from a CFF table or from glyf, which needs loca beside it.
    if (!head || !cmap || !(outlines || (glyphs && loca))) return "lacks a table every font has";
    return {};
}

} // namespace

std::string FontFile::problem(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return "is empty";
    std::vector<size_t> summed;
    if (bytes.size() >= 4 && big32(bytes.data()) == tag("ttcf")) {
        if (bytes.size() < 12) return "ends inside its collection header (truncated)";
        const uint32_t faces = big32(bytes.data() + 8);
        if (faces == 0 || faces > MAX_FACES) return "names " + std::to_string(faces) + " faces";
        // Each face has a 4-byte offset after the 12-byte collection header.
        if ((bytes.size() - 12) / 4 < faces) return "ends inside its collection header (truncated)";
        for (uint32_t i = 0; i < faces; ++i) {
            // Face offsets count from the start of the file, so the whole span is passed on, not a
            // slice.
            std::string bad = faceProblem(bytes, big32(bytes.data() + 12 + 4 * i), summed);
            if (!bad.empty()) return "face " + std::to_string(i) + " " + bad;
        }
        return {};
    }
    return faceProblem(bytes, 0, summed);
}

} // namespace engine
