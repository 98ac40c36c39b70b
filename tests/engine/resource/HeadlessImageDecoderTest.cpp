// The headless decoder reads sizes from PNG and JPEG headers and refuses everything else safely.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/HeadlessImageDecoder.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// The two length bytes count themselves but not the marker: the 8-byte payload of a frame header
// gives 10, stored high byte first as 0, 10.
std::string segment(uint8_t marker, const std::string& payload) {
    const size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + payload;
}

// Start of frame: precision, height, width, one component.
std::string startOfFrame(uint8_t marker, uint16_t width, uint16_t height) {
    // Height comes before width, so a decoder that swaps them turns 320 x 200 into 200 x 320 and
    // fails.
    return segment(marker, std::string{'\x08', static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                                       static_cast<char>(width >> 8), static_cast<char>(width & 0xFF), '\x01', '\x11', '\x00'});
}

const std::string SOI("\xFF\xD8", 2);
// The explicit 14 is needed because the payload contains zero bytes, and a plain literal would end
// after JFIF.
const std::string APP0 = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));

TEST(HeadlessImageDecoderTest, ReadsSizesAndRefusesAnythingElse) {
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;  // 0: refused
    };
    const std::string png = pngHeader(640, 360);
    std::string wrongChunk = png;
    // Byte 12 is the first letter of the chunk type, after the 8-byte signature and the 4-byte
    // chunk length.
    wrongChunk[12] = 'X';
    // The cuts fall just short of the size: 23 bytes of PNG lack the last byte of the height, and
    // 9 bytes of JPEG end after the height, before the width. Marker C4 lies among the frame
    // markers C0 to CF but is a Huffman table, so a plain range check would misread it. A marker
    // may also be preceded by extra FF bytes.
    const Case cases[] = {
        {"png", png, 640, 360},
        {"png with more data", png + std::string(100, '\0'), 640, 360},
        {"png cut in its header", png.substr(0, 23), 0, 0},
        {"png without IHDR first", wrongChunk, 0, 0},
        {"png of zero width", pngHeader(0, 10), 0, 0},
        {"png implausibly large", pngHeader(100000, 10), 0, 0},
        {"baseline jpeg", SOI + APP0 + startOfFrame(0xC0, 320, 200) + "\xFF\xDA", 320, 200},
        {"progressive jpeg", SOI + startOfFrame(0xC2, 17, 9), 17, 9},
        {"jpeg with fill bytes", SOI + "\xFF\xFF" + APP0.substr(1) + startOfFrame(0xC1, 5, 6), 5, 6},
        {"huffman table is not a frame", SOI + segment(0xC4, "\x00\x01") + startOfFrame(0xC0, 8, 8), 8, 8},
        {"jpeg cut inside the frame", (SOI + startOfFrame(0xC0, 320, 200)).substr(0, 9), 0, 0},
        {"jpeg scan before any frame", SOI + segment(0xDA, "\x01") + startOfFrame(0xC0, 8, 8), 0, 0},
        {"jpeg segment longer than file", SOI + std::string("\xFF\xE0\xFF\xF0", 4), 0, 0},
        {"jpeg segment length below two", SOI + std::string("\xFF\xE0\x00\x01", 4) + startOfFrame(0xC0, 8, 8), 0, 0},
        {"jpeg of zero height", SOI + startOfFrame(0xC0, 8, 0), 0, 0},
        {"gif", "GIF89a\x10\x00\x10\x00", 0, 0},
        {"empty", "", 0, 0},
    };
    HeadlessImageDecoder decoder;
    for (const Case& c : cases) {
        Image image;
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        const bool ok = decoder.decode({data, c.bytes.size()}, c.what, image);
        EXPECT_EQ(ok, c.width > 0) << c.what;
        // The zeros are compared for refused pictures too, so a PNG of 0 x 10 must not leave its
        // height of 10 behind.
        EXPECT_EQ(image.width, c.width) << c.what;
        EXPECT_EQ(image.height, c.height) << c.what;
        // Even an accepted picture gets no pixels, only a size.
        EXPECT_TRUE(image.rgba.empty()) << c.what;
    }
}

} // namespace
} // namespace engine::test
