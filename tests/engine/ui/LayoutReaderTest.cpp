// Layout files: the fixture builds a full tree found by name, fields land where they belong,
// and bad files or bad fields cost one log line each, never the rest of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Label.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Builds widget trees from a layout file or from JSON strings written in the tests, then checks
// the resulting widgets and the warnings logged on the way. The fixture's load() puts the file's
// tree into the scene, while most other tests hand text to createFromData and inspect the returned
// root directly. Outcomes are read through findWidget and typed getters, and through counts of
// matching warning lines in the harness log. That log accumulates within a test, so loops that
// expect exactly one line clear it before each case.
class LayoutReaderTest : public ui_test::UiTest {
protected:
    // Returns null when the file can't be built, and then adds nothing to the scene, so callers
    // assert on the result before using it.
    Widget* load() {
        Widget* root = LayoutReader::createFromFile("ui/Fixture.ExportJson");
        if (root) m_scene->addChild(root);
        return root;
    }
    // Counts warning lines by a piece of their text, so tests pin the telling part of a message
    // and not its full wording.
    size_t warnings(const std::string& text) const { return m_harness.countLog(text, LogLevel::Warning); }
};

// Each instantiation is a plain function, so it can sit in a table as a function pointer. The
// dynamic_cast also accepts derived types: isA<Widget> holds for any non-null widget.
template <class T>
bool isA(Widget* w) {
    return dynamic_cast<T*>(w) != nullptr;
}

TEST_F(LayoutReaderTest, TheFixtureBuildsEveryWidgetFindableByNameWithItsKind) {
    Widget* root = load();
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        bool (*kind)(Widget*);
    };
    // The StrangeThing row asks only for a Widget, so it proves that the node exists, not which
    // kind it is. InsideStrange has to be found as well, with its own type.
    const Case cases[] = {
        {"Screen", isA<Layout>},          {"FightButton", isA<Button>},  {"View_Tab", isA<ImageView>},
        {"ScanLine", isA<ImageView>},     {"MissingPicture", isA<ImageView>}, {"Coming_Label", isA<Text>},
        {"GunName", isA<TextBMFont>},     {"MoneyLabel", isA<TextAtlas>}, {"LoadingBar", isA<LoadingBar>},
        {"StrangeThing", isA<Widget>},    {"InsideStrange", isA<ImageView>}, {"DragPanel", isA<ScrollPanel>},
        {"Row", isA<Layout>},             {"RowButton", isA<Button>},
    };
    for (const Case& c : cases) {
        // The search starts at the scene, not at the returned root, so it also covers the
        // attachment made by load().
        Widget* w = findWidget(m_scene.get(), c.name);
        // Has to be an assertion that ends the test, because the lines below dereference w.
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_TRUE(c.kind(w)) << c.name;
        EXPECT_EQ(w->getName(), c.name);
    }
    EXPECT_EQ(findWidget(root, "NoSuchWidget"), nullptr);
}

TEST_F(LayoutReaderTest, FieldsOfTheFileReachTheWidgets) {
    Widget* root = load();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getSize(), Size(1024.f, 614.f));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(static_cast<Layout*>(root)->getBackgroundColorOpacity(), 200);

    auto* fight = findWidgetAs<Button>(root, "FightButton");
    // Between 2^24 and 2^25 a float holds only even integers, so this odd tag would come back
    // changed by one if it passed through a float on its way.
    EXPECT_EQ(fight->getTag(), 19870923);  // not representable as a float
    EXPECT_EQ(fight->getLocalZOrder(), 3);
    EXPECT_EQ(fight->getPosition(), Vec2(900.f, 60.f));
    EXPECT_EQ(fight->getSize(), Size(100.f, 40.f));  // follows its picture, from the listed sheet
    EXPECT_TRUE(fight->isTouchEnabled());
    ASSERT_NE(fight->getTitleLabel(), nullptr);
    EXPECT_EQ(fight->getTitleText(), "Go");

    auto* tab = findWidgetAs<ImageView>(root, "View_Tab");
    EXPECT_FLOAT_EQ(tab->getScale(), 0.9f);
    EXPECT_EQ(tab->getSize(), Size(300.f, 200.f));  // nine-slice keeps the given size
    EXPECT_NE(dynamic_cast<NineSlice*>(tab->getImage().node()), nullptr);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(tab->getColor(), (Color3B{255, 128, 0}));
    EXPECT_EQ(tab->getOpacity(), 128);

    auto* scan = findWidgetAs<ImageView>(root, "ScanLine");
    EXPECT_FALSE(scan->isVisible());
    EXPECT_EQ(scan->getSize(), Size(50.f, 4.f));  // a file picture

    auto* money = findWidgetAs<TextAtlas>(root, "MoneyLabel");
    EXPECT_EQ(money->getStringValue(), "1234");
    EXPECT_FLOAT_EQ(money->getCharOffset(), -4.f);
    // Four glyphs of 14 + 2 * (-4).
    EXPECT_EQ(money->getSize(), Size(4 * 6.f, 20.f));

    auto* bar = findWidgetAs<LoadingBar>(root, "LoadingBar");
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.f);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::Right);

    auto* text = findWidgetAs<Text>(root, "Coming_Label");
    EXPECT_EQ(text->getText(), "soon");
    EXPECT_FLOAT_EQ(text->getFontSize(), 24.f);
    EXPECT_EQ(text->getTextAreaSize(), Size(120.f, 30.f));

    auto* panel = findWidgetAs<ScrollPanel>(root, "DragPanel");
    EXPECT_EQ(panel->getInnerContainerSize(), Size(400.f, 900.f));
    EXPECT_TRUE(panel->isBounceEnabled());
    // Children of a scroll panel live in its inner container, which starts scrolled to the top.
    Widget* row = findWidget(root, "Row");
    EXPECT_EQ(row->getParent(), panel->getInnerContainer());
    // The offset is the panel's height less the container's: 300 - 900 = -600 lines up the top of
    // the content with the top of the panel.
    EXPECT_EQ(panel->getScrollOffset(), Vec2(0.f, 300.f - 900.f));
}

TEST_F(LayoutReaderTest, AMissingPictureAndAnUnknownTypeCostOneLineEach) {
    // Loading comes first because the warnings counted below are logged while the tree is being
    // built.
    ASSERT_NE(load(), nullptr);
    EXPECT_EQ(warnings("no_such_frame.png"), 1u);
    EXPECT_EQ(warnings("unknown type 'Sparkle'"), 1u);
    // Nothing else in the fixture is wrong.
    EXPECT_EQ(m_harness.countLog("", LogLevel::Warning), 2u);
    // The widget itself survives; only its picture is left empty.
    EXPECT_TRUE(findWidgetAs<ImageView>(m_scene.get(), "MissingPicture")->getImage().empty());

    // Without its picture a button still has the file's size, so a tap on it still works.
    Widget* lone = LayoutReader::createFromData(
        R"({"root": {"type": "Button", "name": "Lost", "size": [80, 30], "normal": {"frame": "gone.png"}}})", "lost.json");
    ASSERT_NE(lone, nullptr);
    // With no picture to follow, the size from the file stands, unlike FightButton, which takes
    // the size of its picture.
    EXPECT_EQ(lone->getSize(), Size(80.f, 30.f));
}

TEST_F(LayoutReaderTest, FilesThatAreNoLayoutAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    };
    // Covers text that doesn't parse, valid JSON of the wrong shape, and nesting that has to be
    // refused by its depth: 5000 brackets opened and closed.
    const Case cases[] = {
        {"not JSON", "{\"root\": {\"type\": \"Layout\"", "not a JSON object"},
        {"an array", "[1, 2]", "not a JSON object"},
        {"no root", "{\"sheets\": []}", "no 'root'"},
        {"root not an object", "{\"root\": 3}", "no 'root'"},
        {"nested far too deep", std::string(5000, '[') + std::string(5000, ']'), "nested deeper"},
        {"empty", "", "not a JSON object"},
    };
    for (const Case& c : cases) {
        // Three cases expect the same "not a JSON object" text, so without clearing, the second of
        // them would already count 2.
        m_harness.clearLog();
        EXPECT_EQ(LayoutReader::createFromData(c.bytes, "bad.json"), nullptr) << c.what;
        EXPECT_EQ(warnings(c.log), 1u) << c.what;
    }
    m_harness.clearLog();
    EXPECT_EQ(LayoutReader::createFromFile("ui/NoSuchLayout.ExportJson"), nullptr);
    EXPECT_EQ(warnings("file not found"), 1u);
}

TEST_F(LayoutReaderTest, ABadFieldIsLoggedAndLeavesTheDefault) {
    struct Case {
        const char* field;  // JSON "key": value inside a Button
        const char* log;
        // Checks that the property still has its default after the bad value. The lambdas below
        // capture nothing, which lets them convert to this pointer type.
        bool (*kept)(Button*);
    };
    // Several values would slip through a bare conversion: 1e30 fits in a float, 300 cut to a byte
    // becomes 44, and 4294967296 is 2^32, whose low 32 bits are 0. Each has to be rejected by a
    // check on its range, not stored altered.
    const Case cases[] = {
        {"\"position\": \"left\"", "'position' is not a pair", [](Button* b) { return b->getPosition() == Vec2(); }},
        {"\"position\": [1e30, 0]", "'position' out of range", [](Button* b) { return b->getPosition() == Vec2(); }},
        {"\"opacity\": 300", "'opacity' out of range", [](Button* b) { return b->getOpacity() == 255; }},
        {"\"color\": [1, 2]", "'color' is not [r, g, b]", [](Button* b) { return b->getColor() == Color3B::WHITE; }},
        {"\"visible\": 1", "'visible' is not true or false", [](Button* b) { return b->isVisible(); }},
        {"\"tag\": 1.5", "'tag' is not a 32-bit integer", [](Button* b) { return b->getTag() == Node::INVALID_TAG; }},
        {"\"tag\": 4294967296", "'tag' is not a 32-bit integer", [](Button* b) { return b->getTag() == Node::INVALID_TAG; }},
        {"\"normal\": \"btn_normal.png\"", "'normal' is not", [](Button* b) { return b->getNormalImage() == nullptr; }},
        {"\"normal\": {\"file\": \"../../etc/passwd\"}", "outside the pack", [](Button* b) { return b->getNormalImage() == nullptr; }},
        {"\"normal\": {\"file\": \"/etc/passwd\"}", "outside the pack", [](Button* b) { return b->getNormalImage() == nullptr; }},
        {"\"scale\": [1, 2, 3]", "'scale' is not a pair", [](Button* b) { return b->getScaleX() == 1.f; }},
        {"\"follow\": [0.5, 2]", "'follow' out of range", [](Button* b) { return b->getParentFollow() == Vec2(); }},
    };
    for (const Case& c : cases) {
        m_harness.clearLog();
        // Splices the field in after the name, giving for example {"root": {"type": "Button",
        // "name": "B", "opacity": 300}}. The bad field is thus the only thing wrong in the
        // document.
        const std::string json = std::string("{\"root\": {\"type\": \"Button\", \"name\": \"B\", ") + c.field + "}}";
        Widget* w = LayoutReader::createFromData(json, "fields.json");
        auto* button = dynamic_cast<Button*>(w);
        ASSERT_NE(button, nullptr) << c.field;
        EXPECT_EQ(warnings(c.log), 1u) << c.field;
        // The line above finds the expected message; this one counts by file name, so a second
        // complaint about the same document fails the case too.
        EXPECT_EQ(m_harness.countLog("fields.json", LogLevel::Warning), 1u) << c.field;
        EXPECT_TRUE(c.kept(button)) << c.field;
    }
}

// A root sized to the screen takes its edge controls along by the share of the change each one
// follows, and keeps what the game moved in between: a second resize moves them only by its own
// change, and a widget that follows nothing stays put.
TEST_F(LayoutReaderTest, ChildrenFollowTheirParentsSizeByTheShareTheyAskFor) {
    const char* json = R"({"root": {"type": "Layout", "name": "Screen", "size": [1024, 576], "children": [
        {"type": "Widget", "name": "Header", "position": [100, 542], "follow": [0.5, 1]},
        {"type": "Widget", "name": "Fight", "position": [930, 40], "follow": [1, 0]},
        {"type": "Widget", "name": "Middle", "position": [512, 288], "follow": [0.5, 0.5]},
        {"type": "Widget", "name": "Fixed", "position": [25, 80]}]}})";
    Widget* root = LayoutReader::createFromData(json, "follow.json");
    ASSERT_NE(root, nullptr);
    // Looks the widget up and reads its position on each call, so results are current after a
    // resize. The name has to exist, as the result is dereferenced unchecked.
    auto at = [root](const char* name) { return findWidget(root, name)->getPosition(); };
    // The size changes by (+341, +38). Header follows (0.5, 1), so it goes from (100, 542) to (100
    // + 170.5, 542 + 38) = (270.5, 580).
    root->setContentSize({1365.f, 614.f});
    EXPECT_EQ(at("Header"), Vec2(270.5f, 580.f));
    EXPECT_EQ(at("Fight"), Vec2(1271.f, 40.f));
    EXPECT_EQ(at("Middle"), Vec2(682.5f, 307.f));
    EXPECT_EQ(at("Fixed"), Vec2(25.f, 80.f));
    // Moves Header to x 278.5 by hand, which would be lost if the next resize recomputed positions
    // from the file's values.
    findWidget(root, "Header")->setPositionX(at("Header").x + 8.f);
    // Now the change is (-341, +154). Header ends at 278.5 - 170.5 = 108, its original 100 plus
    // the 8 added by hand, and at y 580 + 154 = 734.
    root->setContentSize({1024.f, 768.f});
    EXPECT_EQ(at("Header"), Vec2(108.f, 734.f));
    EXPECT_EQ(at("Fight"), Vec2(930.f, 40.f));
    EXPECT_EQ(at("Middle"), Vec2(512.f, 384.f));
}

TEST_F(LayoutReaderTest, NestingAndWidgetCountAreBounded) {
    // One more level of widgets than allowed: the deepest is dropped, everything above stays.
    std::string json = "{\"root\": ";
    const int levels = LayoutReader::MAX_WIDGET_DEPTH + 1;
    // Opens widgets w0, w1 and so on, each inside the children array of the one before. The last
    // gets no array, so the closing loop starts with a bare "}" and uses "]}" for the others.
    for (int i = 0; i < levels; ++i)
        json += "{\"type\": \"Widget\", \"name\": \"w" + std::to_string(i) + "\"" + (i + 1 < levels ? ", \"children\": [" : "");
    for (int i = 0; i < levels; ++i) json += i == 0 ? "}" : "]}";
    json += "}";
    Widget* root = LayoutReader::createFromData(json, "deep.json");
    ASSERT_NE(root, nullptr);
    // Names count from 0, so w(levels - 2) sits on the last permitted level and w(levels - 1) is
    // the one beyond it.
    EXPECT_NE(findWidget(root, "w" + std::to_string(levels - 2)), nullptr);
    EXPECT_EQ(findWidget(root, "w" + std::to_string(levels - 1)), nullptr);
    EXPECT_EQ(warnings("nested deeper than"), 1u);

    std::string wide = "{\"root\": {\"type\": \"Widget\", \"children\": [";
    for (int i = 0; i < LayoutReader::MAX_WIDGETS + 10; ++i) wide += std::string(i ? "," : "") + "{\"type\": \"Widget\"}";
    wide += "]}}";
    m_harness.clearLog();
    root = LayoutReader::createFromData(wide, "wide.json");
    ASSERT_NE(root, nullptr);
    // The root counts towards the limit, leaving room for MAX_WIDGETS - 1 children. Of the
    // MAX_WIDGETS + 10 written, 11 are dropped, yet only one line is logged.
    EXPECT_EQ(root->getChildrenCount(), static_cast<size_t>(LayoutReader::MAX_WIDGETS - 1));
    EXPECT_EQ(warnings("the rest dropped"), 1u);
}

TEST(FindWidget, SearchesDepthFirstAndSkipsNodesThatAreNoWidgets) {
    // Declared before the harness, which takes its root as an asset folder; locals are destroyed
    // in reverse order, so the files also outlive the harness.
    ui_test::UiFiles files;
    gravok::test::HarnessOptions o;
    o.extraAssetRoots.push_back(files.root());
    gravok::test::Harness harness(o);
    // root -> a -> (twin#deep), root -> twin#shallow: depth first finds the deep one first.
    Widget* root = LayoutReader::createFromData(R"({"root": {"type": "Widget", "name": "root", "children": [
        {"type": "Widget", "name": "a", "children": [{"type": "Widget", "name": "twin", "tag": 1}]},
        {"type": "Widget", "name": "twin", "tag": 2}]}})", "twins.json");
    ASSERT_NE(root, nullptr);
    // The twins share a name, so the tag tells them apart: a search level by level would return 2.
    EXPECT_EQ(findWidget(root, "twin")->getTag(), 1);
    // The starting node is itself a candidate, not just its descendants.
    EXPECT_EQ(findWidget(root, "root"), root);
    Node* plain = Node::create();
    plain->setName("plain");
    root->addChild(plain);
    // The name matches, but a plain Node is not a Widget, so the result is null.
    EXPECT_EQ(findWidget(root, "plain"), nullptr);
    EXPECT_EQ(findWidget(nullptr, "root"), nullptr);
}

} // namespace
