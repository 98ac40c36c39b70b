// The browser build's decoders, run natively: stb_image pictures and stb_truetype text.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/web/StbFontRasterizer.h"
#include "backends/web/StbImageDecoder.h"
#include "engine/base/Log.h"

using engine::Image;
using engine::TextHAlignment;
using engine::TextRequest;
using engine::TextVAlignment;
using engine::web::StbFontRasterizer;
using engine::web::StbImageDecoder;

namespace {

// Checks the picture decoder by encoding generated pixels in memory and decoding them again, and
// checks the text rasterizer by rendering strings and measuring where the result has ink. Damaged
// files, missing fonts and oversized boxes are fed in as well, with the log captured so that the
// number of complaints can be counted. Tests that draw real text skip themselves where the fonts
// below are not installed, while the decoder tests need no outside files.
const std::string CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Redirects the log into memory for as long as the object lives. The sink holds a pointer to this
// object, so it must stay where it was built, and nested ones must end in reverse order for the
// right sink to come back.
class LogLines {
public:
    LogLines() {
        m_previous = engine::Log::setSink([this](engine::LogLevel, std::string_view line) { m_lines.emplace_back(line); });
    }
    ~LogLines() { engine::Log::setSink(m_previous); }
    // Counts lines that contain the fragment, so a line naming it twice still counts once.
    size_t count(const std::string& fragment) const {
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        }));
    }

private:
    engine::Log::Sink m_previous;
    std::vector<std::string> m_lines;
};

std::vector<uint8_t> encode(bool png, int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The writer may hand over a file in several pieces, so each call appends. The lambda captures
    // nothing because the library takes a plain function pointer; the vector travels through the
    // context argument instead.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (png)
        stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    else
        stbi_write_jpg_to_func(append, &out, w, h, 4, rgba.data(), 95);
    return out;
}

// Red follows x and green follows y, so flipped rows or swapped channels change the bytes. Alpha
// falls with x to expose premultiplying: pixel (23, 0) is 184, 0, 77, 232, and its red would drop
// to about 167. Sides above 32 would make the colours wrap round.
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 77,
                                     static_cast<uint8_t>(255 - x)});
    return rgba;
}

TEST(StbImageDecoder, PngKeepsStraightAlphaTopDownAndJpegDecodesToItsSize) {
    StbImageDecoder decoder;
    const std::vector<uint8_t> pixels = gradient(24, 16);
    Image png;
    ASSERT_TRUE(decoder.decode(encode(true, 24, 16, pixels), "g.png", png));
    EXPECT_EQ(png.width, 24);
    EXPECT_EQ(png.height, 16);
    // PNG is lossless, so the whole buffer can be compared byte for byte, row order included. The
    // JPEG below is lossy, which leaves its size and opacity to check.
    EXPECT_EQ(png.rgba, pixels);

    Image jpeg;
    ASSERT_TRUE(decoder.decode(encode(false, 24, 16, pixels), "g.jpg", jpeg));
    EXPECT_EQ(jpeg.width, 24);
    EXPECT_TRUE(jpeg.hasPixels());
    EXPECT_EQ(jpeg.rgba[3], 255);  // a JPEG is opaque
}

TEST(StbImageDecoder, RefusesWhatIsNotAWholePictureWithOneLogLine) {
    const std::vector<uint8_t> png = encode(true, 8, 8, gradient(8, 8));
    std::vector<uint8_t> huge = png;
    // The width is a big-endian number at bytes 16 to 19, after the 8-byte signature and the
    // chunk's length and type. Changing its top byte turns 8 into 0x7f000008.
    huge[16] = 0x7f;  // IHDR width 0x7f...: far beyond any texture
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cut at 40 bytes keeps the signature and the whole 25-byte header chunk, 33 bytes
    // together, plus 7 bytes of the next chunk. The size is therefore readable but the pixels are
    // not there.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"a PNG cut after its header", std::vector<uint8_t>(png.begin(), png.begin() + 40)},
        {"a PNG claiming a side of two billion", huge},
    };
    StbImageDecoder decoder;
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one from including lines of earlier
        // cases.
        LogLines log;
        Image out;
        // The image starts with a leftover width, so a refusal has to leave it invalid even when
        // the caller reuses an old object.
        out.width = 3;
        EXPECT_FALSE(decoder.decode(c.bytes, "bad.png", out)) << c.what;
        EXPECT_FALSE(out.valid()) << c.what;
        EXPECT_EQ(log.count("bad.png"), 1u) << c.what;
    }
}

// The rows and columns of an image that hold any coverage.
struct Ink {
    // The bounds are inclusive and start inverted, so the first inked pixel replaces them all, and
    // a blank image keeps right and bottom at -1.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int bands = 0;  // runs of inked rows, one per drawn line of text
};

Ink inkOf(const Image& image) {
    Ink ink;
    bool previousRowInked = false;
    for (int y = 0; y < image.height; ++y) {
        bool rowInked = false;
        // Coverage is read from the alpha byte, and values up to 64 are ignored so that faint
        // smoothing at glyph edges does not widen the bounds.
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] > 64) {
                rowInked = true;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        // A band begins where an inked row follows a blank one: blank, ink, ink, blank, ink makes
        // two. Text whose line has an empty row across its middle would count as two bands.
        if (rowInked && !previousRowInked) ++ink.bands;
        previousRowInked = rowInked;
    }
    return ink;
}

class StbFontRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(CJK_FONT) || !std::filesystem::exists(LATIN_FONT))
            GTEST_SKIP() << "needs fonts-wqy-microhei and fonts-dejavu-core";
    }
    // Built before SetUp looks for the files, so the constructor has to cope with a missing font.
    // Each test gets its own rasterizer and shares no remembered fonts with the others.
    StbFontRasterizer m_fonts{CJK_FONT};
};

TEST_F(StbFontRasterizerTest, OneLineIsAsWideAsItsTextAndOneLineHigh) {
    TextRequest request;
    request.text = "Gravok";
    request.fontPath = LATIN_FONT;
    request.fontSize = 24.f;
    Image out;
    ASSERT_TRUE(m_fonts.render(request, out));
    EXPECT_TRUE(out.hasPixels());
    EXPECT_GT(out.width, 60);
    EXPECT_LT(out.width, 110);
    EXPECT_GE(out.height, 24);
    EXPECT_LE(out.height, 32);
    EXPECT_EQ(out.rgba[0], 255);  // white glyphs: the label tints them
    const Ink ink = inkOf(out);
    EXPECT_EQ(ink.bands, 1);
    // Together with the next check this allows at most three blank columns on either side: in an
    // image 80 wide, ink must reach column 76 or beyond.
    EXPECT_LE(ink.left, 3);
    EXPECT_GE(ink.right, out.width - 4);

    request.text = "Gravok\nGravok";
    Image two;
    ASSERT_TRUE(m_fonts.render(request, two));
    EXPECT_EQ(two.height, 2 * out.height);
    EXPECT_EQ(inkOf(two).bands, 2);
}

TEST_F(StbFontRasterizerTest, ABoxWrapsItsTextAndAlignsEachLine) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    const Case cases[] = {{TextHAlignment::Left, TextVAlignment::Top},
                          {TextHAlignment::Center, TextVAlignment::Center},
                          {TextHAlignment::Right, TextVAlignment::Bottom}};
    for (const Case& c : cases) {
        TextRequest request;
        // The Latin part can break at spaces, but the Chinese part has none and must break between
        // characters. No font path is set, so the default face draws both.
        request.text = "Wrapped and centred, 自动换行居中";
        request.fontSize = 16.f;
        request.dimensions = {120.f, 120.f};
        request.hAlign = c.h;
        request.vAlign = c.v;
        Image out;
        ASSERT_TRUE(m_fonts.render(request, out));
        EXPECT_EQ(out.width, 120);
        EXPECT_EQ(out.height, 120);
        const Ink ink = inkOf(out);
        EXPECT_GE(ink.bands, 3) << "the text wraps";
        // The last column is width - 1, so ink reaching column 119 of 120 leaves a gap of 0.
        const int leftGap = ink.left, rightGap = out.width - 1 - ink.right;
        const int topGap = ink.top, bottomGap = out.height - 1 - ink.bottom;
        switch (c.h) {
        case TextHAlignment::Left: EXPECT_LT(leftGap, rightGap); break;
        case TextHAlignment::Right: EXPECT_LT(rightGap, leftGap); break;
        // Glyphs carry uneven space around their ink, so centring is held to within 12 pixels
        // rather than to equality.
        case TextHAlignment::Center: EXPECT_NEAR(leftGap, rightGap, 12); break;
        }
        switch (c.v) {
        case TextVAlignment::Top: EXPECT_LT(topGap, bottomGap); break;
        case TextVAlignment::Bottom: EXPECT_LT(bottomGap, topGap); break;
        case TextVAlignment::Center: EXPECT_NEAR(topGap, bottomGap, 12); break;
        }
    }
}

TEST_F(StbFontRasterizerTest, ChineseInALatinFaceAndAMissingFontDrawWithTheDefaultFace) {
    TextRequest request;
    request.text = "中文标题";
    request.fontSize = 20.f;
    request.fontPath = LATIN_FONT;  // DejaVu has no ideographs
    Image fromLatin;
    ASSERT_TRUE(m_fonts.render(request, fromLatin));
    EXPECT_EQ(inkOf(fromLatin).bands, 1);
    EXPECT_GT(inkOf(fromLatin).right - inkOf(fromLatin).left, 60);

    LogLines log;
    request.fontPath = "/nowhere/missing.ttf";
    Image fromMissing;
    ASSERT_TRUE(m_fonts.render(request, fromMissing));
    // Identical pixels show that the unsuitable font and the unreadable one both end in the same
    // face. The second rendering below then proves that the failure is remembered and not logged
    // again.
    EXPECT_EQ(fromMissing.rgba, fromLatin.rgba);
    ASSERT_TRUE(m_fonts.render(request, fromMissing));
    EXPECT_EQ(log.count("missing.ttf"), 1u) << "a font that cannot be read is named once";
}

TEST(StbFontRasterizer, WithoutAnyFaceNothingIsDrawnAndAHugeBoxIsClamped) {
    StbFontRasterizer none{"/nowhere/default.ttc"};
    TextRequest request;
    request.text = "x";
    Image out;
    EXPECT_FALSE(none.render(request, out));
    EXPECT_FALSE(out.valid());

    // The part above needs no font and has already run; from here on a real face is required.
    if (!std::filesystem::exists(CJK_FONT)) GTEST_SKIP() << "needs fonts-wqy-microhei";
    StbFontRasterizer fonts{CJK_FONT};
    LogLines log;
    request.dimensions = {100000.f, 10.f};
    ASSERT_TRUE(fonts.render(request, out));
    EXPECT_EQ(out.width, StbFontRasterizer::MAX_TEXT_PIXELS);
    EXPECT_EQ(log.count("clamped"), 1u);
}

} // namespace
