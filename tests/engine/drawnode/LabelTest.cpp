// Text nodes: digit-label glyph placement, bitmap-font layout and parsing, TrueType re-rendering.
#include <gtest/gtest.h>

#include "engine/node/BitmapLabel.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/Label.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// Supplies the image and font files the labels load. GoogleTest builds a new fixture object for
// each test, so the files are written before each test body.
class LabelTest : public DrawingTest {
protected:
    LabelTest() {
        // 4 columns x 3 rows of 10 x 12 glyphs from '0'.
        writePng("digits.png", 40, 36);
        // The font names its page as "score.png" without a folder, so the picture has to lie
        // beside the .fnt file.
        writePng("fonts/score.png", 64, 64);
        // The layout test computes from these numbers: A (65) advances 9, B (66) advances 7, and
        // the pair AB is drawn together by 2. The announced counts match the lines that follow.
        writeFile("fonts/score.fnt",
                  "info face=\"Score Sans\" size=16 bold=0\n"
                  "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
                  "page id=0 file=\"score.png\"\n"
                  "chars count=3\n"
                  "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=9 page=0 chnl=15\n"
                  "char id=66 x=8 y=0 width=6 height=10 xoffset=0 yoffset=4 xadvance=7 page=0 chnl=15\n"
                  "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
                  "kernings count=1\n"
                  "kerning first=65 second=66 amount=-2\n");
    }
};

// With offset 2 each glyph takes 10 + 2 * 2 = 14 units and starts 2 units into its place: x is 2,
// 16 and 30, and the width is 3 * 14 = 42. A negative offset overlaps the places: with -1 they are
// 8 units apart.
TEST_F(LabelTest, DigitGlyphsSitAtIndexTimesWidthPlusTwiceTheOffsetPlusTheOffset) {
    struct Case {
        float offset;
        float expectedX[3];
        float width;
    };
    const Case cases[] = {{0.f, {0.f, 10.f, 20.f}, 30.f}, {2.f, {2.f, 16.f, 30.f}, 42.f}, {-1.f, {-1.f, 7.f, 15.f}, 24.f}};
    for (const Case& c : cases) {
        DigitLabel* label = DigitLabel::create("385", "digits.png", 10, 12, '0', c.offset);
        ASSERT_NE(label, nullptr);
        const auto& v = label->getVertices();
        ASSERT_EQ(v.size(), 12u);
        for (int i = 0; i < 3; ++i) {
            // Each glyph has four vertices: the first is its bottom left, the third its top left
            // and the fourth its top right.
            EXPECT_FLOAT_EQ(v[i * 4].x, c.expectedX[i]) << "offset " << c.offset << " glyph " << i;
            EXPECT_FLOAT_EQ(v[i * 4 + 3].x, c.expectedX[i] + 10.f);
            EXPECT_FLOAT_EQ(v[i * 4 + 3].y, 12.f);
        }
        EXPECT_EQ(label->getContentSize(), Size(c.width, 12.f));
    }
    // '5' is index 5: column 1, row 1 of the map.
    DigitLabel* five = DigitLabel::create("5", "digits.png", 10, 12, '0');
    const Vertex& topLeft = five->getVertices()[2];
    EXPECT_FLOAT_EQ(topLeft.u, 10.f / 40.f);
    EXPECT_FLOAT_EQ(topLeft.v, 12.f / 36.f);
}

TEST_F(LabelTest, DigitCharactersOutsideTheMapKeepTheirPlaceAndDrawNothing) {
    // '/' comes before '0'; 'z' is past the twelve glyphs of the map.
    DigitLabel* label = DigitLabel::create("1/z2", "digits.png", 10, 12, '0', 1.f);
    ASSERT_NE(label, nullptr);
    drawFrame(label);
    // Only '1' and '2' become quads.
    EXPECT_EQ(lastStats.quads, 2u);
    // Vertex 12 opens the fourth place, so the two undrawn characters still own vertices. The
    // place is 10 + 2 * 1 = 12 wide, which puts '2' at 3 * 12 + 1 = 37.
    EXPECT_FLOAT_EQ(label->getVertices()[12].x, 3.f * 12.f + 1.f);
    // With a glyph width of zero the map has no column count, so creation returns null.
    EXPECT_EQ(DigitLabel::create("1", "digits.png", 0, 12, '0'), nullptr);
}

TEST_F(LabelTest, BitmapFontLaysOutWithOffsetsKerningAndLines) {
    BitmapLabel* label = BitmapLabel::create("AB\nA", "fonts/score.fnt");
    ASSERT_NE(label, nullptr);
    const auto& v = label->getVertices();
    // Three glyphs of four vertices; the line break makes none.
    ASSERT_EQ(v.size(), 12u);
    // Line 1 top at y = 40: A at x 1, top 40 - 2; B after A's advance 9 and kerning -2.
    EXPECT_FLOAT_EQ(v[0].x, 1.f);
    EXPECT_FLOAT_EQ(v[2].y, 38.f);
    EXPECT_FLOAT_EQ(v[0].y, 28.f);
    // B starts at 9 - 2 + 0 = 7: A's advance, the kerning and B's own xoffset.
    EXPECT_FLOAT_EQ(v[4].x, 7.f);
    EXPECT_FLOAT_EQ(v[6].y, 36.f);
    EXPECT_FLOAT_EQ(v[8].y, 8.f);  // line 2: top 20 - 2 - 10
    // The width is the widest line by advances, 9 - 2 + 7 = 14, and the height is two lines of 20.
    EXPECT_EQ(label->getContentSize(), Size(14.f, 40.f));
    // Vertex 5 is B's right edge, at 8 + 6 = 14 in the 64 wide page.
    EXPECT_FLOAT_EQ(v[5].u, 14.f / 64.f);

    label->setAlignment(TextHAlignment::Right);
    // The second line is 9 wide in a label of 14, so right alignment shifts it by 5, and A's
    // xoffset adds 1.
    EXPECT_FLOAT_EQ(label->getVertices()[8].x, 1.f + 14.f - 9.f);
}

TEST_F(LabelTest, BrokenBitmapFontsAreRefusedWithOneLogLine) {
    const char* cases[] = {
        "",
        "info face=x\nchar id=65 x=0 y=0 width=1 height=1 xadvance=1\n",
        "common lineHeight=0\npage id=0 file=\"a.png\"\n",
        "common lineHeight=10\npage id=99999999999 file=\"a.png\"\n",
        "common lineHeight=10\npage id=0 file=\"../../secret.png\"\n",
        "common lineHeight=10\n",
    };
    // In these texts the line height or the page is absent or unusable, and without either there
    // is no font. The one log line is checked too, so a text with several faults must not report
    // each of them.
    for (const char* text : cases) {
        warnings.clear();
        EXPECT_EQ(BitmapLabel::parseFont(text, "", "case"), nullptr) << text;
        EXPECT_EQ(warnings.size(), 1u) << text;
    }
    // Bad glyph lines cost only themselves.
    warnings.clear();
    // A has a negative width and B names page 5, which does not exist. Both are skipped under a
    // single warning, while C survives and keeps the font usable.
    const auto font = BitmapLabel::parseFont(
        "common lineHeight=10\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=-4 height=1 xadvance=1\n"
        "char id=66 x=0 y=0 width=2 height=2 xadvance=3 page=5\nchar id=67 x=0 y=0 width=2 height=2 xadvance=3\n",
        "", "case");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(BitmapLabel::create("A", "fonts/missing.fnt"), nullptr);

    // A file cut at a line break: every line that is there parses, and still it says so once.
    const std::string head = "common lineHeight=10\npage id=0 file=\"a.png\"\nchars count=3\n";
    const std::string glyphs = "char id=65 x=0 y=0 width=2 height=2 xadvance=3\nchar id=66 x=2 y=0 width=2 height=2 xadvance=3\n";
    struct Cut {
        std::string text;
        const char* warning;  // "" for none
    };
    // The announced counts reveal a file that ends cleanly between lines. Two shortfalls share one
    // warning, joined by a semicolon, and the last text ends inside a line, so it counts as a bad
    // line.
    const Cut cuts[] = {
        {head + glyphs + "char id=67 x=4 y=0 width=2 height=2 xadvance=3\n", ""},
        {head + glyphs, "holds 2 of the 3 characters it announces (cut short?)"},
        {head + glyphs + "kernings count=2\nkerning first=65 second=66 amount=-1\n",
         "holds 2 of the 3 characters it announces (cut short?); holds 1 of the 2 kerning pairs it announces"},
        {head + glyphs + "char id=67 x=4 y=0 wid", "skipped 1 bad line(s)"},
    };
    for (const Cut& cut : cuts) {
        warnings.clear();
        // A shortened font is still returned: the glyphs that were read can be used.
        EXPECT_NE(BitmapLabel::parseFont(cut.text, "", "cut.fnt"), nullptr) << cut.text;
        if (*cut.warning == '\0') {
            EXPECT_TRUE(warnings.empty()) << cut.text;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << cut.text;
            EXPECT_NE(warnings[0].find(cut.warning), std::string::npos) << warnings[0];
        }
    }
}

TEST_F(LabelTest, TrueTypeLabelRendersAgainOnlyWhenSomethingChanges) {
    Label* label = Label::create("Start", "fonts/none.ttf", 20.f);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(warnings.size(), 1u);  // the missing font falls back to the default face
    EXPECT_EQ(label->getRasterCount(), 1u);
    const Size before = label->getContentSize();
    EXPECT_GT(before.width, 0.f);

    // Setting the values already in force must not render the text again, so the count stays at 1.
    label->setString("Start");
    label->setFontSize(20.f);
    EXPECT_EQ(label->getRasterCount(), 1u);
    label->setString("Start game");
    EXPECT_EQ(label->getRasterCount(), 2u);
    EXPECT_GT(label->getContentSize().width, before.width);
    label->setFontSize(40.f);
    EXPECT_EQ(label->getRasterCount(), 3u);

    // The text's colour arrives in the vertices, at full opacity.
    label->setColor(Color3B{255, 0, 0});
    drawFrame(label);
    ASSERT_EQ(device.batches().size(), 1u);
    EXPECT_EQ(device.batches()[0]->vertices[0].color, Color4B(255, 0, 0, 255));

    // An empty text must leave no batch at all, not one without quads.
    label->setString("");
    drawFrame(label);
    EXPECT_TRUE(device.batches().empty());
}

} // namespace
} // namespace engine::test
