// Line breaking with a fake measure, and real rendering with the system's CJK font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "LogLines.h"
#include "backends/sdl/TtfFontRasterizer.h"

using engine::Image;
using engine::TextHAlignment;
using engine::TextRequest;
using engine::TextVAlignment;
using engine::sdl::TtfFontRasterizer;

namespace {

// Ten pixels per code point.
float tenPerCharacter(const std::string& s) {
    // Counts the bytes that begin a UTF-8 character by skipping continuation bytes (binary
    // 10xxxxxx). An ideograph of three bytes thus measures 10, and so does a stray 0xff.
    float n = 0;
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) n += 10.f;
    return n;
}

TEST(TtfLayoutLines, BreaksAtSpacesBesideIdeographsAndInsideLongWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // A width of 0 means no wrapping, so only newlines break. Otherwise a line takes what fits: at
    // 75, "one two" is 70 wide and stays together, while at 65 it is split. A line exactly as wide
    // as the limit fits, as the 40 pixels of "金币 x" do. The space at a break belongs to neither
    // line.
    const Case cases[] = {
        {"hello world", 0, {"hello world"}},
        {"hello world", 60, {"hello", "world"}},
        {"one two three", 65, {"one", "two", "three"}},
        {"one two three", 75, {"one two", "three"}},
        {"a\nb", 0, {"a", "b"}},
        {"a\n\nb", 50, {"a", "", "b"}},
        {"abcdefgh", 30, {"abc", "def", "gh"}},
        {"你好世界", 20, {"你好", "世界"}},
        {"ab你好", 30, {"ab你", "好"}},
        {"金币 x 100", 40, {"金币 x", "100"}},
        {"x", 5, {"x"}},                       // narrower than one character: it still gets a line
        {"\xff\xfe", 10, {"\xff", "\xfe"}},    // stray bytes advance one at a time
        {"trailing   ", 200, {"trailing"}},
    };
    for (const Case& c : cases) {
        // Names the failing case in gtest's output, since all of them share one assertion.
        SCOPED_TRACE(std::string(c.text) + " @ " + std::to_string(c.width));
        EXPECT_EQ(TtfFontRasterizer::layoutLines(c.text, c.width, tenPerCharacter), c.lines);
    }
}

// The index is chosen from the file name: 2 for the Noto CJK collections, 0 for another collection
// or a font file with a single face.
TEST(TtfFaceIndex, PicksSimplifiedChineseInNotoCollections) {
    EXPECT_EQ(TtfFontRasterizer::faceIndexFor("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), 2);
    EXPECT_EQ(TtfFontRasterizer::faceIndexFor("fonts/NotoSerifCJK-Bold.ttc"), 2);
    EXPECT_EQ(TtfFontRasterizer::faceIndexFor("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"), 0);
    EXPECT_EQ(TtfFontRasterizer::faceIndexFor("DejaVuSans-Bold.ttf"), 0);
}

// Columns and rows of the image that hold any ink.
struct Ink {
    // The bounds start inside out, so the first inked pixel sets all four, and a maxX still at -1
    // means that no ink was found.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool any() const { return maxX >= 0; }
};
// Reads alpha, the fourth byte of each pixel, because the colour is white even where nothing is
// drawn. The threshold of 64 passes over the faint edges of smoothed glyphs. The bounds include
// the outermost inked pixels.
Ink inkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] > 64) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

class TtfRenderTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test sees a rasterizer that another has
    // used.
    TtfFontRasterizer m_fonts;
};

TEST_F(TtfRenderTest, DrawsChineseAndLatinAsWhiteCoverage) {
    for (const char* text : {"中文标题", "Gravok 100"}) {
        SCOPED_TRACE(text);
        TextRequest request;
        request.text = text;
        request.fontSize = 24;
        Image image;
        ASSERT_TRUE(m_fonts.render(request, image));
        ASSERT_TRUE(image.hasPixels());
        EXPECT_GT(image.width, 40);
        EXPECT_GE(image.height, 24);
        EXPECT_TRUE(inkOf(image).any());
        EXPECT_EQ(image.rgba[0], 255);  // colour is white everywhere, alpha carries the glyphs
    }
}

TEST_F(TtfRenderTest, AlignsInsideItsBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        bool inkLeft, inkTop;  // which half of the 300 x 120 box holds the ink
    };
    for (const Case c : {Case{TextHAlignment::Left, TextVAlignment::Top, true, true},
                         Case{TextHAlignment::Right, TextVAlignment::Bottom, false, false}}) {
        TextRequest request;
        request.text = "OK";
        request.fontSize = 20;
        request.dimensions = {300, 120};
        request.hAlign = c.h;
        request.vAlign = c.v;
        Image image;
        ASSERT_TRUE(m_fonts.render(request, image));
        EXPECT_EQ(image.width, 300);
        EXPECT_EQ(image.height, 120);
        const Ink ink = inkOf(image);
        ASSERT_TRUE(ink.any());
        // Ink wholly in the left half ends before 150. For the right-hand case the next check asks
        // that it also begins past 150, so text lying across the middle fails both cases.
        EXPECT_EQ(ink.maxX < 150, c.inkLeft);
        EXPECT_EQ(ink.minX > 150, !c.inkLeft);
        EXPECT_EQ(ink.maxY < 60, c.inkTop);
    }
    TextRequest centred;
    centred.text = "OK";
    centred.dimensions = {300, 120};
    centred.hAlign = TextHAlignment::Center;
    centred.vAlign = TextVAlignment::Center;
    Image image;
    ASSERT_TRUE(m_fonts.render(centred, image));
    const Ink ink = inkOf(image);
    // The middle of the ink, not of the line, is measured. Vertically the margin is wider because
    // a line also keeps room for descenders, which "OK" does not have.
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 150, 6);
    EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 60, 8);
}

TEST_F(TtfRenderTest, WrapsLongTextIntoSeveralLines) {
    TextRequest request;
    request.text = "这是一段需要换行的很长的中文说明文字";
    request.fontSize = 20;
    // A height of 0 lets the picture grow with the text. An ideograph is about as wide as the font
    // size, so some 6 fit into 120 pixels and the 18 characters need three lines or more.
    request.dimensions = {120, 0};
    Image image;
    ASSERT_TRUE(m_fonts.render(request, image));
    EXPECT_EQ(image.width, 120);
    EXPECT_GT(image.height, 60);  // at least three lines
    // maxX is a column number, so 119 is the last one inside a picture 120 wide.
    EXPECT_LE(inkOf(image).maxX, 119);
}

TEST_F(TtfRenderTest, ChineseInALatinFaceIsDrawnWithTheDefaultFace) {
    TextRequest latin;
    latin.text = "金币 100";
    latin.fontSize = 24;
    latin.fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Copied from latin so that the two requests differ only in the font; an empty path asks for
    // the default face.
    TextRequest fallback = latin;
    fallback.fontPath.clear();
    Image drawn, expected;
    ASSERT_TRUE(m_fonts.render(latin, drawn));
    ASSERT_TRUE(m_fonts.render(fallback, expected));
    // Equal to the last byte, so the whole text changes face, including the "100" that the Latin
    // font could have drawn itself.
    EXPECT_EQ(drawn.rgba, expected.rgba);  // not the Latin face's empty boxes

    latin.text = "Gravok 100";  // text the Latin face covers keeps that face
    fallback.text = latin.text;
    ASSERT_TRUE(m_fonts.render(latin, drawn));
    ASSERT_TRUE(m_fonts.render(fallback, expected));
    // Shows that fontPath does count, which the equality above cannot tell apart from a path that
    // is ignored. The DejaVu bold font has to be installed for this, as a fallback would make the
    // two pictures equal.
    EXPECT_NE(drawn.rgba, expected.rgba);
}

TEST_F(TtfRenderTest, MissingFontFallsBackWithOneLogLine) {
    LogLines log;
    TextRequest request;
    request.text = "abc";
    request.fontPath = "/nonexistent/font.ttf";
    Image image;
    EXPECT_TRUE(m_fonts.render(request, image));
    // Drawn again to check that the fallback still works and that the missing path is not reported
    // a second time.
    EXPECT_TRUE(m_fonts.render(request, image));
    EXPECT_EQ(log.count("/nonexistent/font.ttf"), 1u);
}

TEST_F(TtfRenderTest, ADamagedFontFallsBackWithOneLogLine) {
    const std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no DejaVu Sans to damage";
    const std::filesystem::path damaged =
        std::filesystem::temp_directory_path() / ("gravok-damaged-" + std::to_string(::getpid()) + ".ttf");
    std::filesystem::copy_file(source, damaged, std::filesystem::copy_options::overwrite_existing);
    // A run of zeros in the middle, where a copy broken off or a bad sector leaves one.
    {
        // Opening for both reading and writing keeps the file's contents, where writing alone
        // would empty it. The stream closes at the end of this block, so the zeros are on disk
        // before the font is loaded.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(damaged) / 2));
        const std::string zeros(512, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    LogLines log;
    TextRequest request;
    request.text = "abc";
    request.fontPath = damaged.string();
    Image image;
    EXPECT_TRUE(m_fonts.render(request, image));
    EXPECT_TRUE(m_fonts.render(request, image));
    EXPECT_TRUE(inkOf(image).any()) << "drawn with the default font";
    // The message shows the first log line when the count is wrong; the check for empty keeps it
    // from indexing a list with no lines.
    ASSERT_EQ(log.count("is damaged: it has a "), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
    std::filesystem::remove(damaged);
}

TEST_F(TtfRenderTest, OversizedBoxIsClampedAndEmptyTextDrawsNothing) {
    LogLines log;
    TextRequest request;
    request.text = "x";
    // At four bytes a pixel this box would need 40 GB, so the width has to be cut down before the
    // picture is allocated.
    request.dimensions = {1e9f, 10};
    Image image;
    ASSERT_TRUE(m_fonts.render(request, image));
    EXPECT_EQ(image.width, TtfFontRasterizer::MAX_TEXT_PIXELS);
    EXPECT_EQ(log.count("clamped"), 1u);

    // image still holds the clamped picture, so the valid() check below shows that drawing nothing
    // also clears what was there.
    request = TextRequest{};
    EXPECT_FALSE(m_fonts.render(request, image));
    EXPECT_FALSE(image.valid());
}

} // namespace
