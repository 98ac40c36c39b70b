// What a drawing description puts on the canvas: each shape covers its inside and nothing else.
#include "Canvas.h"
#include "Painter.h"
#include "TextRenderer.h"

#include <gtest/gtest.h>

namespace assetgen::test {
namespace {

// Draws JSON shape descriptions on a small canvas and judges them by single pixels or by summed
// alpha. The table of shapes runs through one test body, with a pixel that must be solid red and
// one that must stay clear for each shape. The remaining drawing tests go through drawOne, which
// also registers two fonts so that captions have glyphs. The tests at the end leave the canvas
// aside and cover name colours, the colour parser and the UTF-8 decoder.
struct ShapeCase {
    const char* label;
    const char* shape;
    int insideX, insideY;   // a pixel the shape must cover with its fill
    int outsideX, outsideY; // a pixel it must leave clear
};

// Many of the pixels sit close to the edge they test. The circle of radius 6 about (16, 16)
// reaches up to y 10, so row 11 is in and row 9 is out. The rounded corner's arc is centred on
// (12, 12) with radius 12, and (1, 1) is about 15 away. The concave polygon's notch has its tip at
// (16, 12), so (16, 24) lies between the two legs.
const ShapeCase SHAPES[] = {
    {"rect", R"({ "shape": "rect", "at": [8, 8], "size": [16, 8], "fill": "#ff0000" })", 20, 12, 20, 20},
    {"rounded rect keeps its corner clear", R"({ "shape": "rect", "at": [0, 0], "size": [32, 32], "radius": 12, "fill": "#ff0000" })", 16, 1, 1, 1},
    {"circle", R"({ "shape": "circle", "center": [16, 16], "radius": 6, "fill": "#ff0000" })", 16, 11, 16, 9},
    {"ellipse", R"({ "shape": "ellipse", "center": [16, 16], "radius": [14, 4], "fill": "#ff0000" })", 28, 16, 16, 22},
    {"polygon", R"({ "shape": "polygon", "points": [[2, 30], [16, 2], [30, 30]], "fill": "#ff0000" })", 16, 20, 4, 4},
    {"concave polygon leaves its notch clear", R"({ "shape": "polygon", "points": [[2, 2], [30, 2], [30, 30], [16, 12], [2, 30]], "fill": "#ff0000" })", 4, 20, 16, 24},
    {"line", R"({ "shape": "line", "from": [2, 16], "to": [30, 16], "width": 4, "color": "#ff0000" })", 16, 16, 16, 21},
};

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, CoverTheirInsideOnly) {
    const ShapeCase& c = GetParam();
    Canvas canvas(32, 32);
    TextRenderer text;
    Painter painter(canvas, text);
    Report report;
    report.setQuiet(true);
    nlohmann::json shape = nlohmann::json::parse(c.shape);
    painter.drawShape(Fields(shape, "test", c.label, report), Vec2f{}, 0);
    EXPECT_FALSE(report.failed()) << c.label;
    Rgba inside = canvas.pixel(c.insideX, c.insideY);
    // The fill may be off by float rounding, but the outside pixel below must be exactly zero, so
    // even a faint smoothed fringe there fails.
    EXPECT_GT(inside.a, 0.99f) << c.label;
    EXPECT_GT(inside.r, 0.99f) << c.label;
    EXPECT_LT(inside.g, 0.01f) << c.label;
    EXPECT_EQ(canvas.pixel(c.outsideX, c.outsideY).a, 0.f) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Painter, Shapes, ::testing::ValuesIn(SHAPES));

// The default 32 by 32 canvas is what the pixel positions in the shape tests assume; the caption
// tests pass their own size and need the font files at these paths.
Canvas drawOne(const char* json, int w = 32, int h = 32) {
    Canvas canvas(w, h);
    TextRenderer text;
    std::string error;
    text.addFont("latin", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error);
    text.addFont("cjk", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", error);
    Painter painter(canvas, text);
    Report report;
    report.setQuiet(true);
    nlohmann::json shape = nlohmann::json::parse(json);
    painter.drawShape(Fields(shape, "test", "", report), Vec2f{}, 0);
    return canvas;
}

TEST(Painter, OutlineLiesInsideTheEdgeAroundTheFill) {
    Canvas canvas = drawOne(R"({ "shape": "rect", "at": [4, 4], "size": [24, 24], "fill": "#ff0000", "outline": "#0000ff", "outlineWidth": 3 })");
    // The rect spans 4 to 28, so an inner outline 3 wide covers columns 4 to 6 and column 5 is
    // blue. An outline centred on the edge would span 2.5 to 5.5 and leave ink in column 2, which
    // must be clear.
    Rgba edge = canvas.pixel(5, 16);
    Rgba middle = canvas.pixel(16, 16);
    EXPECT_GT(edge.b, 0.99f);
    EXPECT_LT(edge.r, 0.01f);
    EXPECT_GT(middle.r, 0.99f);
    EXPECT_EQ(canvas.pixel(2, 16).a, 0.f);
}

TEST(Painter, VerticalGradientRunsFromTheFirstColourAtTheTop) {
    Canvas canvas = drawOne(R"({ "shape": "gradient", "gradient": { "colors": ["#ff0000", "#0000ff"] } })");
    EXPECT_GT(canvas.pixel(16, 0).r, 0.9f);
    EXPECT_GT(canvas.pixel(16, 31).b, 0.9f);
    // Row 16 of 32 is just past halfway, so both colours are near one half; the tolerance absorbs
    // that small shift.
    Rgba middle = canvas.pixel(16, 16);
    EXPECT_NEAR(middle.r, 0.5f, 0.1f);
    EXPECT_NEAR(middle.b, 0.5f, 0.1f);
}

TEST(Painter, TranslucentFillKeepsItsAlpha) {
    Canvas canvas = drawOne(R"({ "shape": "rect", "fill": "#00000060" })");
    // 0x60 is 96, so the alpha should be about 0.376. The tolerance is between two and three steps
    // of 1/255.
    EXPECT_NEAR(canvas.pixel(16, 16).a, 0x60 / 255.f, 0.01f);
}

TEST(Painter, CaptionsAreCentredAndShrunkToFit) {
    // At size 20 this caption is about three times the button's width: shrunk, it must stay
    // inside, with no ink in the outer columns.
    Canvas canvas = drawOne(R"({ "shape": "text", "text": "LONG CAPTION", "size": 20 })", 64, 24);
    float ink = 0.f;
    float edgeInk = 0.f;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 64; ++x) {
            ink += canvas.pixel(x, y).a;
            if (x == 0 || x == 63) edgeInk += canvas.pixel(x, y).a;
        }
    }
    // Ink counts whole pixels' worth of alpha. Without this lower bound an empty canvas would pass
    // the edge check.
    EXPECT_GT(ink, 20.f);
    EXPECT_EQ(edgeInk, 0.f);
}

TEST(Painter, ChineseCaptionFallsBackToTheCjkFont) {
    Canvas canvas = drawOne(R"({ "shape": "text", "text": "开始", "size": 20 })", 64, 32);
    float ink = 0.f;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) ink += canvas.pixel(x, y).a;
    EXPECT_GT(ink, 40.f);
}

TEST(Painter, NamesGetStableDistinctColours) {
    Rgba a = Painter::colorForName("zombie.png");
    Rgba b = Painter::colorForName("zombie.png");
    Rgba c = Painter::colorForName("goblin.png");
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    // One differing channel is enough to tell the two names apart.
    EXPECT_TRUE(a.r != c.r || a.g != c.g || a.b != c.b);
}

TEST(Colors, ParseEveryHexFormAndRejectTheRest) {
    struct Case { const char* text; bool ok; float r, a; };
    // Short forms double each digit: "#f008" has alpha 0x88, which is 136, and "#ff00" is read as
    // four digits, so its alpha is 0. Five digits fit no form. The numbers in the refused cases
    // are not compared.
    const Case cases[] = {{"#f00", true, 1.f, 1.f}, {"#ff000080", true, 1.f, 128 / 255.f}, {"#00ff00", true, 0.f, 1.f},
                          {"#f008", true, 1.f, 136 / 255.f}, {"red", false, 0, 0}, {"#ff00", true, 1.f, 0.f},
                          {"#12345", false, 0, 0}, {"#gg0000", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        auto colour = parseColor(c.text);
        EXPECT_EQ(colour.has_value(), c.ok) << c.text;
        if (colour && c.ok) {
            EXPECT_NEAR(colour->r, c.r, 1e-3f) << c.text;
            EXPECT_NEAR(colour->a, c.a, 1e-3f) << c.text;
        }
    }
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(decodeUtf8("a\xe5\xbc\x80"), std::u32string(U"a\u5f00"));
    // A character cut short gives one replacement for each of its bytes, not one for the whole.
    EXPECT_EQ(decodeUtf8("\xe5\xbc"), std::u32string(U"\uFFFD\uFFFD"));
    // The literal is split because "\xffb" would be read as a single hex escape.
    EXPECT_EQ(decodeUtf8("\xff" "b"), std::u32string(U"\uFFFDb"));
}

} // namespace
} // namespace assetgen::test
