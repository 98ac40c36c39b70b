// The property-list reader the checks rely on, the writer the sheets use, and frame names.
#include "Plist.h"
#include "SheetBuilder.h"

#include <gtest/gtest.h>

namespace assetgen::test {
namespace {

// Writes a property list and reads it back, feeds the reader malformed documents, and checks the
// small parsers and name helpers that sheets depend on. The round trip uses a frame name with <, &
// and >, which survives only if the writer escapes it and the reader undoes that. Refusals are
// matched by a fragment of the reason, so the rest of the wording may change.
TEST(Plist, WrittenSheetReadsBackWithEscapedNames) {
    PlistValue root = PlistValue::dict();
    PlistValue frame = PlistValue::dict();
    frame.set("frame", PlistValue::string(formatRect(2, 3, 40, 50)));
    frame.set("rotated", PlistValue::boolean(false));
    // The second set acts on the frames dict just stored in root, not on root itself, which is why
    // the entry is looked up through frames below. The frame is moved and must not be used
    // afterwards.
    root.set("frames", PlistValue::dict()).set("a<&>b.png", std::move(frame));
    root.set("format", PlistValue::integer(2));
    std::string error;
    auto back = Plist::parse(Plist::write(root), error);
    ASSERT_TRUE(back) << error;
    const PlistValue* frames = back->find("frames");
    ASSERT_TRUE(frames);
    const PlistValue* entry = frames->find("a<&>b.png");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->find("frame")->text, "{{2,3},{40,50}}");
    // A boolean carries its value in its type; numbers are compared as text, as with the format.
    EXPECT_EQ(entry->find("rotated")->type, PlistValue::Type::False);
    EXPECT_EQ(back->find("format")->text, "2");
}

TEST(Plist, RefusesMalformedDocumentsWithAReason) {
    std::string deep = "<plist>";
    // Seventy levels pass the limit of 64. They are all closed again, so the document stays
    // well-formed and depth is the one thing to complain about.
    for (int i = 0; i < 70; ++i) deep += "<array>";
    for (int i = 0; i < 70; ++i) deep += "</array>";
    deep += "</plist>";
    struct Case { const char* label; std::string text; const char* reason; };
    // Apart from the first case, every text is well-formed XML, so the refusal has to come from
    // the property-list rules and not from the XML reader.
    const Case cases[] = {
        {"not XML", "<plist><dict>", "malformed XML"},
        {"wrong root", "<dict></dict>", "not <plist>"},
        {"two roots", "<plist><dict/><dict/></plist>", "exactly one value"},
        {"empty plist", "<plist></plist>", "exactly one value"},
        {"value without a key", "<plist><dict><string>x</string></dict></plist>", "where a <key> was expected"},
        {"key without a value", "<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"duplicate key", "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>", "duplicate key"},
        {"bad integer", "<plist><integer>12x</integer></plist>", "is not a number"},
        {"unknown element", "<plist><set/></plist>", "unknown element <set>"},
        {"stray text in a dict", "<plist><dict>oops<key>a</key><true/></dict></plist>", "text outside"},
        {"too deep", deep, "nested deeper than 64"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Plist::parse(c.text, error)) << c.label;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
    }
}

TEST(Plist, ErrorsGiveTheLine) {
    std::string error;
    EXPECT_FALSE(Plist::parse("<plist>\n<dict>\n<key>a</key>\n<integer>q</integer>\n</dict>\n</plist>", error));
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the line; the bad integer is on the fourth.
    EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

TEST(Plist, PairsAndRectsParseOnlyTheirOwnShape) {
    EXPECT_EQ(parsePair("{3,-4.5}"), std::make_optional(std::make_pair(3.0, -4.5)));
    EXPECT_FALSE(parsePair("{3}"));
    EXPECT_FALSE(parsePair("3,4"));
    // A rect is not taken for a pair, although it also starts and ends with braces.
    EXPECT_FALSE(parsePair("{{1,2},{3,4}}"));
    auto rect = parseRect("{{1,2},{30,40}}");
    ASSERT_TRUE(rect);
    // The rect comes back as origin and then size, so second.first is the width.
    EXPECT_EQ(rect->second.first, 30.0);
    EXPECT_FALSE(parseRect("{{1,2},{30}}"));
    EXPECT_FALSE(parseRect("{1,2,3,4}"));
    // Whole numbers are written without a decimal point.
    EXPECT_EQ(formatPair(-8, 0.5), "{-8,0.5}");
}

TEST(FrameNames, SequencesExpandOneNumberField) {
    struct Case { const char* pattern; int index; const char* expected; };
    // The width in %02d is a minimum: 7 becomes 07, while 123 keeps all its digits. A pattern
    // needs exactly one number field, so none, two, %s or a lone % gives no name.
    const Case cases[] = {{"yan-%d.png", 3, "yan-3.png"},
                          {"gbl_baozha00%02d.png", 7, "gbl_baozha0007.png"},
                          {"monster_xue1-%04d.png", 12, "monster_xue1-0012.png"},
                          {"sd-%02d.png", 123, "sd-123.png"},
                          {"plain.png", 1, nullptr},
                          {"two%d%d.png", 1, nullptr},
                          {"str%s.png", 1, nullptr},
                          {"trailing%", 1, nullptr}};
    for (const Case& c : cases) {
        auto name = SheetBuilder::formatIndexedName(c.pattern, c.index);
        if (c.expected) {
            EXPECT_EQ(name, std::make_optional(std::string(c.expected))) << c.pattern;
        } else {
            EXPECT_FALSE(name) << c.pattern;
        }
    }
}

TEST(FrameNames, TexturePathIsRelativeToThePlistFolder) {
    EXPECT_EQ(SheetBuilder::relativeTo("Monster/zombie/zombie.png", "Monster/zombie/zombie.plist"), "zombie.png");
    // The plist's folder "Hero/" is dropped and "tex/a.png" is left. With the plist at the top
    // there is no folder to drop, as in the next case.
    EXPECT_EQ(SheetBuilder::relativeTo("Hero/tex/a.png", "Hero/a.plist"), "tex/a.png");
    EXPECT_EQ(SheetBuilder::relativeTo("a.png", "a.plist"), "a.png");
}

} // namespace
} // namespace assetgen::test
