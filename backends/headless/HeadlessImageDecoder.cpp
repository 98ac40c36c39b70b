/*
 * Reads a picture's width and height straight from a PNG or JPEG header and leaves the pixels
 * undecoded. decode tries the bytes as PNG, then as JPEG, and fails if neither parser accepts
 * them. Both parsers check the remaining length before they read and write width and height only
 * on success, so a failed first attempt leaves nothing for the second to undo.
 */
#include "backends/headless/HeadlessImageDecoder.h"

namespace engine {
namespace {

// Each byte is widened before the shift; as a promoted signed int, a top byte of 0x80 or more
// would overflow when moved up 24 bits.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t bigEndian16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

// Compares unsigned values, so a PNG side of 0x80000000 or more is refused here, before the
// callers cast to int.
bool plausible(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= static_cast<uint32_t>(HeadlessImageDecoder::MAX_SIDE) &&
           height <= static_cast<uint32_t>(HeadlessImageDecoder::MAX_SIDE);
}

// Start-of-frame markers carry the picture size; C4 (Huffman tables), C8 (reserved) and
// CC (arithmetic conditioning) share the range but are not frames.
bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

bool HeadlessImageDecoder::pngSize(std::span<const uint8_t> bytes, int& width, int& height) {
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // signature, IHDR length and type, width, height
    if (bytes.size() < 24) return false;
    for (size_t i = 0; i < 8; ++i)
        if (bytes[i] != SIGNATURE[i]) return false;
    const uint8_t* p = bytes.data();
    if (bigEndian32(p + 8) != 13 || p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R') return false;
    const uint32_t w = bigEndian32(p + 16), h = bigEndian32(p + 20);
    if (!plausible(w, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool HeadlessImageDecoder::jpegSize(std::span<const uint8_t> bytes, int& width, int& height) {
    const size_t size = bytes.size();
    const uint8_t* p = bytes.data();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t pos = 2;
    while (pos < size) {
        if (p[pos] != 0xFF) return false;
        while (pos < size && p[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return false;
        const uint8_t marker = p[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
        if (marker == 0xD9 || marker == 0xDA) return false;                   // image data before any frame
        if (pos + 2 > size) return false;
        const uint32_t length = bigEndian16(p + pos);
        // The length counts its own two bytes, and pos still points at them, so adding it lands on
        // the next marker: a length of 16 at offset 4 leads to offset 20.
        if (length < 2 || pos + length > size) return false;
        if (isStartOfFrame(marker)) {
            // length(2) precision(1) height(2) width(2)
            if (length < 7) return false;
            // Height is stored before width, the reverse of PNG.
            const uint32_t h = bigEndian16(p + pos + 3), w = bigEndian16(p + pos + 5);
            if (!plausible(w, h)) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        pos += length;
    }
    return false;
}

bool HeadlessImageDecoder::decode(std::span<const uint8_t> bytes, std::string_view, Image& out) {
    // Reset first, so a reused Image keeps no earlier size or pixels when decoding fails.
    out = Image{};
    int width = 0, height = 0;
    if (!pngSize(bytes, width, height) && !jpegSize(bytes, width, height)) return false;
    out.width = width;
    out.height = height;
    return true;
}

} // namespace engine
