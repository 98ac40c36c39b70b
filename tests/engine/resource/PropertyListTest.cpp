// Property lists and text-table dictionaries: every value type, and malformed input giving one
// log line and an empty result.
#include <gtest/gtest.h>

#include "engine/resource/Dictionary.h"
#include "engine/resource/PropertyList.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// Wraps a body in the usual declaration, document type and root element, so a case that uses it
// fails because of its body and not its surroundings.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>";
}

// Depth 2 gives two opening tags followed by two closing ones. The result is well formed, so depth
// is the only ground for refusing it.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return plist(open + close);
}

// The base fixture supplies the captured warnings and the file writing that these tests rely on.
class PropertyListTest : public DrawingTest {};

TEST_F(PropertyListTest, ReadsEveryValueType) {
    const PlistValue root = PropertyList::parse(plist(
        "<dict><key>name</key><string> Gravok &amp; co </string>"
        "<key>level</key><integer> 42 </integer><key>rate</key><real>1.5</real>"
        "<key>on</key><true/><key>off</key><false/><key>when</key><date>2026-01-02T03:04:05Z</date>"
        "<key>blob</key><data>AAEC</data><key>empty</key><string/>"
        "<key>list</key><array><integer>-7</integer><dict/></array></dict>"));
    ASSERT_TRUE(root.isDict());
    EXPECT_TRUE(warnings.empty());
    // Strings keep their outer spaces and have entities decoded, while the spaces around the
    // integer 42 below are dropped.
    EXPECT_EQ(root.find("name")->text(), " Gravok & co ");
    EXPECT_EQ(root.find("level")->asInteger(), 42);
    EXPECT_EQ(root.find("level")->text(), "42");
    EXPECT_DOUBLE_EQ(root.find("rate")->asReal(), 1.5);
    // Reading a real as an integer cuts the fraction: 1.5 gives 1, where rounding would give 2.
    EXPECT_EQ(root.find("rate")->asInteger(), 1);
    EXPECT_TRUE(root.find("on")->asBoolean());
    // The argument is the fallback. Passing true shows that the stored false is returned and not
    // mistaken for a missing value.
    EXPECT_FALSE(root.find("off")->asBoolean(true));
    EXPECT_EQ(root.find("when")->type(), PlistValue::Type::Date);
    // Data is kept as its base64 text and is not turned into bytes.
    EXPECT_EQ(root.find("blob")->text(), "AAEC");
    EXPECT_EQ(root.find("empty")->text(), "");
    EXPECT_EQ(root.find("name")->asInteger(9), 9);  // a string is not a number
    ASSERT_EQ(root.find("list")->items().size(), 2u);
    EXPECT_EQ(root.find("list")->items()[0].asInteger(), -7);
    EXPECT_TRUE(root.find("list")->items()[1].isDict());
    // A missing key gives a null pointer, not an empty value, so a caller must check before using
    // the result.
    EXPECT_EQ(root.find("missing"), nullptr);
}

TEST_F(PropertyListTest, MalformedInputGivesOneLogLineAndNothing) {
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"truncated", plist("<dict><key>a</key><string>b</string>").substr(0, 150)},
        {"not xml", "\x01\x02garbage"},
        {"wrong root", "<dict><key>a</key><string>b</string></dict>"},
        {"empty plist", plist("")},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"two keys in a row", plist("<dict><key>a</key><key>b</key><string>c</string></dict>")},
        {"value without key", plist("<dict><string>c</string></dict>")},
        {"unknown element", plist("<dict><key>a</key><float>1</float></dict>")},
        {"bad integer", plist("<integer>12abc</integer>")},
        {"integer out of range", plist("<integer>99999999999999999999</integer>")},
        {"bad real", plist("<real>nan</real>")},
        {"deep nesting", nested(PropertyList::MAX_DEPTH + 1)},
        {"very deep nesting", nested(100000)},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that one line per bad input is checked exactly: none would
        // hide the failure, several would flood the log.
        warnings.clear();
        const PlistValue value = PropertyList::parse(c.xml, c.what);
        EXPECT_TRUE(value.isNone()) << c.what;
        EXPECT_EQ(warnings.size(), 1u) << c.what;
    }
    warnings.clear();
    // Together with the case one level deeper, this fixes the limit: MAX_DEPTH itself is accepted
    // and MAX_DEPTH + 1 is not.
    EXPECT_TRUE(PropertyList::parse(nested(PropertyList::MAX_DEPTH)).isArray());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PropertyListTest, DictionaryKeepsScalarsAsTextAndSkipsContainers) {
    writeFile("strings_en.plist", plist("<dict><key>title</key><string>Gravok</string><key>price</key><integer>300</integer>"
                                        "<key>sale</key><true/><key>nested</key><dict/><key>title</key><string>Later</string></dict>"));
    Dictionary* table = Dictionary::createWithContentsOfFile("strings_en.plist");
    ASSERT_NE(table, nullptr);
    // Five entries leave three: the nested dictionary is skipped and the second title replaces the
    // first.
    EXPECT_EQ(table->count(), 3u);
    EXPECT_EQ(table->valueForKey("title"), "Later");  // the last of a repeated key wins
    EXPECT_EQ(table->valueForKey("price"), "300");
    EXPECT_EQ(table->valueForKey("sale"), "true");
    // Looking up an object gives null for a skipped key, while looking up a value gives an empty
    // string for an absent one, so the latter cannot tell absent from empty.
    EXPECT_EQ(table->objectForKey("nested"), nullptr);
    EXPECT_EQ(table->valueForKey("absent"), "");
    // Keys come back sorted, not in the order of the file, which starts with title.
    EXPECT_EQ(table->keys(), (std::vector<std::string>{"price", "sale", "title"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PropertyListTest, DictionaryOfAMissingMalformedOrNonDictFileIsNullWithOneLogLine) {
    writeFile("array.plist", plist("<array/>"));
    // The dictionary is never closed, so this fails in the parser, while array.plist parses and
    // fails only because its root is not a dictionary. Each path must log once in total, not once
    // per layer it passes through.
    writeFile("broken.plist", plist("<dict><key>a</key>"));
    for (const char* name : {"absent.plist", "array.plist", "broken.plist"}) {
        warnings.clear();
        EXPECT_EQ(Dictionary::createWithContentsOfFile(name), nullptr) << name;
        EXPECT_EQ(warnings.size(), 1u) << name;
    }
}

} // namespace
} // namespace engine::test
