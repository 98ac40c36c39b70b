// Decoding PNG and JPEG bytes, bad input, and decoding on several threads at once.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "LogLines.h"
#include "backends/sdl/SdlImageDecoder.h"

using engine::Image;
using engine::sdl::SdlImageDecoder;

namespace {

// Red follows x and green follows y, so a flipped or shifted picture shows up; pixel (20, 5) is
// 160, 40, 77, 235. The casts keep the low eight bits, so in a picture wider than 32 red starts
// again at 0 in column 32. Alpha falls by one per column and the colours are not multiplied by it.
Image gradient(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 77,
                                                 static_cast<uint8_t>(255 - x)});
    return image;
}

// A file that can't be opened gives an empty vector, which then fails in the decoder rather than
// here.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SdlImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("gravok-img-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    // GoogleTest runs this after a failed ASSERT in the test body too, so the directory goes
    // either way.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    SdlImageDecoder m_decoder;
};

TEST_F(SdlImageDecoderTest, PngRoundTripKeepsStraightAlphaTopDown) {
    const Image original = gradient(24, 16);
    const auto path = m_dir / "g.png";
    ASSERT_TRUE(SdlImageDecoder::savePng(original, path.string()));
    Image decoded;
    ASSERT_TRUE(m_decoder.decode(readFile(path), "g.png", decoded));
    EXPECT_EQ(decoded.width, 24);
    EXPECT_EQ(decoded.height, 16);
    // PNG is lossless, so the bytes must match exactly; premultiplying by the varying alpha or
    // turning the rows over would break this.
    EXPECT_EQ(decoded.rgba, original.rgba);
}

TEST_F(SdlImageDecoderTest, JpegDecodesOpaque) {
    const Image original = gradient(32, 32);
    // The surface borrows the pixels without copying them, so the image must outlive it. The pitch
    // is 32 * 4 = 128 bytes per row, and RGBA32 means R, G, B, A in memory order on any host.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(original.rgba.data()), 32, 32, 32,
                                                              32 * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    const auto path = m_dir / "g.jpg";
    ASSERT_EQ(IMG_SaveJPG(surface, path.string().c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    Image decoded;
    ASSERT_TRUE(m_decoder.decode(readFile(path), "g.jpg", decoded));
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.rgba[3], 255);
    // Row 5, column 20 starts at byte 720, where red was 160; the margin of 12 allows for JPEG's
    // losses.
    EXPECT_NEAR(decoded.rgba[(5 * 32 + 20) * 4], 20 * 8, 12);  // red follows x
}

TEST_F(SdlImageDecoderTest, BadBytesFailWithALogLine) {
    LogLines log;
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},  // truncated PNG
    };
    for (const auto& bytes : inputs) {
        Image out;
        // The output goes in with a stale width, and after the failure it must not pass for a
        // valid image.
        out.width = 5;
        EXPECT_FALSE(m_decoder.decode(bytes, "bad.png", out));
        EXPECT_FALSE(out.valid());
    }
    // All three inputs must fail, but two log lines are enough, so one of them may fail without a
    // line.
    EXPECT_GE(log.count("bad.png"), 2u);
}

// libjpeg pads a JPEG cut short with grey and SDL_image reports success: the player would see a
// half-grey picture and nobody would know why. It is drawn as far as it goes, with one line.
TEST_F(SdlImageDecoderTest, AJpegCutShortIsDrawnWithOneLineSayingSo) {
    const Image original = gradient(64, 64);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(original.rgba.data()), 64, 64, 32,
                                                              64 * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    const auto path = m_dir / "cut.jpg";
    ASSERT_EQ(IMG_SaveJPG(surface, path.string().c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    std::vector<uint8_t> bytes = readFile(path);
    // One collector hears both decodes, and the differing file names tell their lines apart. The
    // complete file comes first to show that a good JPEG raises no warning.
    LogLines log;
    Image whole;
    ASSERT_TRUE(m_decoder.decode(bytes, "whole.jpg", whole));
    EXPECT_EQ(log.count("whole.jpg"), 0u);
    // The end is cut off because a JPEG's headers stand at the front and have to survive for a
    // picture to start at all.
    bytes.resize(bytes.size() * 2 / 3);
    Image cut;
    EXPECT_TRUE(m_decoder.decode(bytes, "cut.jpg", cut));
    EXPECT_EQ(log.count("cut.jpg"), 1u);
    EXPECT_EQ(log.count("cut short"), 1u);
}

TEST_F(SdlImageDecoderTest, DecodesOnSeveralThreadsAtOnce) {
    const Image original = gradient(30, 30);
    const auto path = m_dir / "t.png";
    ASSERT_TRUE(SdlImageDecoder::savePng(original, path.string()));
    const std::vector<uint8_t> bytes = readFile(path);
    // Each thread writes only its own element and the vector is never resized while they run, so
    // the counters need no lock.
    std::vector<int> matches(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < matches.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                Image out;
                // Workers only count, and the expectations run on the main thread after the joins;
                // a failed decode or a single differing byte leaves that thread's count below 40.
                if (m_decoder.decode(bytes, "t.png", out) && out.rgba == original.rgba) ++matches[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int m : matches) EXPECT_EQ(m, 40);
}

} // namespace
