/*
 * Walks the container structure of a sound held in memory and returns words for the first defect
 * met, or an empty string. The first four bytes choose the Ogg or the WAV walk, and each walk
 * steps through its pages or chunks by the lengths they declare, comparing a length with the bytes
 * left before relying on it. The Ogg walk also recomputes page checksums, follows page order per
 * stream and reads the Vorbis header on the first page. Audio data is never decoded, so only the
 * framing around it is judged.
 */
#include "engine/audio/SoundFile.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Built from shifts, so neither the host's byte order nor the alignment of p matters; bytes 01 02
// 00 00 give 513. Each byte is widened first, because shifting a promoted int left by 24 could
// reach its sign bit. The caller guarantees four readable bytes.
uint32_t little32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint32_t little16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0.
const std::array<uint32_t, 256>& oggCrcTable() {
    // Built on the first call. The language makes this initialisation thread-safe, which problem()
    // needs as it may run on several threads at once.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // The byte enters at the top of the register and is divided out bit by bit. For i = 1
            // seven shifts bring the bit to the top and the eighth leaves the polynomial itself,
            // so t[1] is 0x04C11DB7.
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

constexpr size_t OGG_HEADER = 27;
constexpr uint8_t OGG_CONTINUED = 0x01, OGG_FIRST = 0x02, OGG_LAST = 0x04;

// The identification header every Vorbis stream starts with.
std::string vorbisIdentificationProblem(const uint8_t* packet, size_t size) {
    // The size test comes first because the checks below read as far as packet[29].
    if (size < 30 || packet[0] != 0x01 || std::memcmp(packet + 1, "vorbis", 6) != 0) return "is not Vorbis audio";
    if (little32(packet + 7) != 0) return "has an unknown Vorbis version";
    const uint8_t channels = packet[11];
    const uint32_t rate = little32(packet + 12);
    // Two block sizes share this byte as powers of two: 0xB8 gives small 8 (256 samples) and large
    // 11 (2048). Testing small >= 6, large <= 13 and small <= large bounds both at once. The low
    // bit of the byte after it is the framing bit, which must be set.
    const unsigned small = packet[28] & 0x0F, large = packet[28] >> 4;
    if (channels == 0 || rate == 0) return "names no channels or no sample rate";
    if (small < 6 || large > 13 || small > large || (packet[29] & 1) == 0) return "has a damaged Vorbis header";
    return {};
}

} // namespace

std::string SoundFile::problem(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return oggProblem(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return wavProblem(bytes);
    return bytes.empty() ? "is empty" : "is neither Ogg nor WAV";
}

std::string SoundFile::oggProblem(std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    const auto& crcTable = oggCrcTable();
    // Per stream: its serial number, the next page number and whether its last page was seen.
    struct Stream {
        uint32_t serial, nextPage;
        bool ended;
    };
    std::vector<Stream> streams;
    size_t pos = 0, page = 0;
    bool checkedIdentification = false;
    while (pos < size) {
        ++page;
        const std::string where = "page " + std::to_string(page);
        if (size - pos < OGG_HEADER) return "ends inside " + where + " (truncated)";
        const uint8_t* p = data + pos;
        if (std::memcmp(p, "OggS", 4) != 0) return "has no page at byte " + std::to_string(pos);
        if (p[4] != 0) return where + " has an unknown version";
        const size_t segments = p[26];
        // The segment table must be wholly present before its entries are added up.
        if (size - pos < OGG_HEADER + segments) return "ends inside " + where + " (truncated)";
        // The body length is the sum of the segment table. Entries 255, 255, 10 make 520 bytes, so
        // the page takes 27 + 3 + 520 = 550.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += p[OGG_HEADER + i];
        const size_t length = OGG_HEADER + segments + body;
        if (size - pos < length) return "ends inside " + where + " (truncated)";

        uint32_t crc = 0;
        for (size_t i = 0; i < length; ++i) {
            // The checksum was computed with its own four bytes set to zero, so they count as zero
            // here too.
            const uint8_t byte = (i >= 22 && i < 26) ? 0 : p[i];
            crc = (crc << 8) ^ crcTable[((crc >> 24) ^ byte) & 0xFF];
        }
        if (crc != little32(p + 22)) return where + " fails its checksum";

        const uint8_t flags = p[5];
        const uint32_t serial = little32(p + 14), number = little32(p + 18);
        Stream* stream = nullptr;
        for (Stream& s : streams)
            if (s.serial == serial) stream = &s;
        // A serial number not seen before must open with a page flagged as first and numbered 0.
        // The pointer into the vector is looked up again for each page, since push_back may move
        // the elements.
        if (!stream) {
            if (!(flags & OGG_FIRST) || number != 0) return where + " starts a stream without its first page";
            streams.push_back({serial, 0, false});
            stream = &streams.back();
        } else if (stream->ended) {
            return where + " follows the last page of its stream";
        }
        // Catches a gap as well as a repeated or reordered page: after page 4 only number 5 is
        // accepted.
        if (number != stream->nextPage) return "lacks page " + std::to_string(stream->nextPage) + " of its stream";
        if (number == 0 && (flags & OGG_CONTINUED)) return where + " continues a packet before the first";
        stream->nextPage = number + 1;
        if (flags & OGG_LAST) stream->ended = true;

        if (!checkedIdentification) {
            // The first packet of the file fits its first page: it must be whole there.
            size_t first = 0, i = 0;
            // A packet runs on through entries of 255 and ends with the first smaller one: 30
            // alone is a 30-byte packet, 255 then 20 is one of 275. Reaching the end of the table
            // means the packet does not finish on this page, or that the page has no segments.
            while (i < segments && p[OGG_HEADER + i] == 255)
                first += p[OGG_HEADER + i++];
            if (i == segments) return "has a damaged Vorbis header";
            first += p[OGG_HEADER + i];
            std::string bad = vorbisIdentificationProblem(p + OGG_HEADER + segments, first);
            if (!bad.empty()) return bad;
            checkedIdentification = true;
        }
        pos += length;
    }
    if (streams.empty()) return "is empty";
    // A file cut exactly between two pages passes every page check; only the missing last-page
    // flag gives it away.
    for (const Stream& s : streams)
        if (!s.ended) return "ends before its last page (truncated)";
    return {};
}

std::string SoundFile::wavProblem(std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "is not a WAV file";
    // The RIFF size counts everything after its own field.
    if (uint64_t{little32(data + 4)} + 8 > size) return "is shorter than its header says (truncated)";
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    // The walk covers all bytes given, not just those the RIFF size counts. A remainder under
    // eight bytes cannot hold a chunk header and is ignored. The condition also keeps the
    // subtraction size - pos - 8 below from wrapping.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const uint64_t length = little32(chunk + 4);
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        if (length > size - pos - 8) return "has a " + id + " chunk that runs past the end (truncated)";
        if (id == "fmt ") {
            // The fields read below end at chunk + 23, which is 16 bytes of content after the
            // 8-byte chunk header.
            if (length < 16) return "has a damaged format chunk";
            const uint32_t format = little16(chunk + 8), channels = little16(chunk + 10);
            const uint32_t rate = little32(chunk + 12), align = little16(chunk + 20), bits = little16(chunk + 22);
            if (format != 1 && format != 3 && format != 0xFFFE) return "uses a compression the mixer cannot play";
            if (channels == 0 || rate == 0 || align == 0 || bits == 0) return "has a damaged format chunk";
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return "has its samples before its format";
            haveData = true;
        }
        // Chunks start on even offsets, so an odd length is followed by a pad byte: length 5
        // advances 8 + 5 + 1 = 14. If the final pad byte is absent, pos passes size and the loop
        // simply ends.
        pos += 8 + static_cast<size_t>(length) + (length & 1);
    }
    if (!haveFormat) return "has no format chunk";
    if (!haveData) return "has no samples";
    return {};
}

} // namespace engine
