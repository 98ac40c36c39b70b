// A headless engine with a running scene over a small pack: one sprite sheet of button, bar
// and panel pictures, a digit map and a layout that uses every widget kind.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/node/Scene.h"
#include "engine/ui/Widget.h"
#include "tests/engine/render/DrawingFixture.h"
#include "tests/support/Harness.h"

namespace ui_test {

// The events as the callbacks see them.
constexpr int DOWN = engine::Widget::TOUCH_BEGAN, MOVED = engine::Widget::TOUCH_MOVED,
              UP = engine::Widget::TOUCH_ENDED, CANCEL = engine::Widget::TOUCH_CANCELLED;

// The layout every loader test reads: a screen panel holding a button, images, texts, a bar and
// a scroll panel with a button inside, one unknown type and one missing picture.
inline const char* const FIXTURE_LAYOUT = R"({
  "version": 1,
  "sheets": ["ui/widgets.plist"],
  "root": {
    "type": "Layout", "name": "Screen", "size": [1024, 614], "anchor": [0, 0],
    "backgroundColor": [10, 20, 30], "backgroundOpacity": 200,
    "children": [
      {"type": "Button", "name": "FightButton", "position": [900, 60], "tag": 19870923, "zOrder": 3,
       "normal": {"frame": "btn_normal.png"}, "pressed": {"frame": "btn_pressed.png"},
       "disabled": {"frame": "btn_disabled.png"}, "title": "Go", "titleFontSize": 18},
      {"type": "ImageView", "name": "View_Tab", "position": [512, 300], "scale": 0.9, "rotation": 0,
       "image": {"frame": "panel.png"}, "scale9": true, "capInsets": [20, 20, 20, 20], "size": [300, 200],
       "color": [255, 128, 0], "opacity": 128},
      {"type": "ImageView", "name": "ScanLine", "visible": false, "image": {"file": "ui/scan.png"}},
      {"type": "ImageView", "name": "MissingPicture", "image": {"frame": "no_such_frame.png"}},
      {"type": "Text", "name": "Coming_Label", "text": "soon", "fontSize": 24, "hAlign": "center",
       "textArea": [120, 30], "position": [100, 500]},
      {"type": "TextBMFont", "name": "GunName", "text": "RIFLE"},
      {"type": "TextAtlas", "name": "MoneyLabel", "text": "1234", "charMap": "ui/digits.png",
       "itemWidth": 14, "itemHeight": 20, "startChar": "0", "charOffset": -4, "anchor": [0, 0.5]},
      {"type": "LoadingBar", "name": "LoadingBar", "image": {"frame": "bar.png"}, "percent": 40,
       "direction": "right"},
      {"type": "Sparkle", "name": "StrangeThing", "size": [10, 10],
       "children": [{"type": "ImageView", "name": "InsideStrange", "image": {"frame": "panel.png"}}]},
      {"type": "ScrollPanel", "name": "DragPanel", "position": [100, 100], "size": [400, 300],
       "innerSize": [400, 900], "direction": "vertical", "bounce": true,
       "children": [
         {"type": "Layout", "name": "Row", "size": [400, 100], "position": [0, 800],
          "children": [{"type": "Button", "name": "RowButton", "position": [200, 50],
                        "normal": {"frame": "btn_normal.png"}, "touchEnabled": true}]}
       ]}
    ]
  }
})";

// A temporary asset folder, removed at the end of the test.
class UiFiles {
public:
    UiFiles() {
        // The object's address tells apart fixtures alive at once in one process, and the clock's
        // tick count makes a clash with another test process or a leftover folder unlikely.
        m_root = std::filesystem::temp_directory_path() /
                 ("gravok-ui-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        // Creates the root and `ui` in one call. It has to come before the writes: an ofstream
        // does not create folders and write() does not check the stream, so the bytes would be
        // lost without an error.
        std::filesystem::create_directories(m_root / "ui");
        // The frames stack downwards without overlap: three buttons from y 0 to 120, the bar to
        // 140, the panel to 200, all inside the 256 x 256 texture. Tests rely on these sizes:
        // LoadingBarTest expects a bar of 200 x 20, so that 40 percent draws 80.
        write("ui/widgets.plist", sheet({{"btn_normal.png", "{{0,0},{100,40}}"},
                                         {"btn_pressed.png", "{{0,40},{100,40}}"},
                                         {"btn_disabled.png", "{{0,80},{100,40}}"},
                                         {"bar.png", "{{0,120},{200,20}}"},
                                         {"panel.png", "{{0,140},{60,60}}"}},
                                        "widgets.png"));
        write("ui/widgets.png", engine::test::pngHeader(256, 256));
        // 140 x 20 holds ten cells of the 14 x 20 that MoneyLabel in FIXTURE_LAYOUT asks for, so
        // the two change together.
        write("ui/digits.png", engine::test::pngHeader(140, 20));
        write("ui/scan.png", engine::test::pngHeader(50, 4));
        write("ui/Fixture.ExportJson", FIXTURE_LAYOUT);
    }
    ~UiFiles() {
        // The overload with an error_code does not throw on a file system error; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // A copy would share m_root, and the first of the two to be destroyed would delete the folder
    // under the other.
    UiFiles(const UiFiles&) = delete;
    UiFiles& operator=(const UiFiles&) = delete;

    std::string root() const { return m_root.string(); }
    // Replaces a file that is already there; the folder part of `relative` must exist. Binary mode
    // keeps the PNG bytes unchanged on platforms that translate line ends.
    void write(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(m_root / relative, std::ios::binary);
        out << bytes;
    }

    struct Frame {
        std::string name;
        // Written as {{x,y},{width,height}}: {{0,120},{200,20}} is 200 wide and 20 high, at y 120.
        std::string rect;
    };
    // Names, rects and the texture name are pasted into the XML as they are, so they must not hold
    // characters such as & or <.
    static std::string sheet(const std::vector<Frame>& frames, const std::string& texture) {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
        for (const Frame& f : frames)
            out += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.rect + "</string></dict>";
        out += "</dict><key>metadata</key><dict><key>textureFileName</key><string>" + texture +
               "</string></dict></dict></plist>\n";
        return out;
    }

private:
    std::filesystem::path m_root;
};

// Googletest builds a new fixture object for each test, so no files, engine state or scene carry
// over through these members. A derived fixture's constructor runs after this one and can already
// add nodes to m_scene, as ScrollPanelTest does.
class UiTest : public ::testing::Test {
protected:
    // options() runs while the fixture is only partly built. That works because it reads nothing
    // but m_files, which is constructed before m_harness.
    UiTest() : m_harness(options()) {
        m_scene = engine::Scene::create();
        m_harness.director().runWithScene(m_scene.get());
        m_harness.stepFrames(1);
    }

    gravok::test::HarnessOptions options() {
        gravok::test::HarnessOptions o;
        o.extraAssetRoots.push_back(m_files.root());
        return o;
    }

    // Records what a widget's callback hears.
    static void record(engine::Widget* widget, std::vector<int>& events) {
        // The lambda keeps a reference, so the vector must outlive any touch the widget can still
        // report to it.
        widget->addTouchEventListener([&events](engine::Ref*, engine::Widget::TouchEventType e) { events.push_back(e); });
    }

    // Worked out at the time of the call, so it follows scrolling: in ScrollPanelTest the low
    // button's centre is at world y 50 with the offset at -400, and at 450 once the offset is 0.
    // Ask again after moving anything.
    engine::Vec2 centre(engine::Node* node) const { return gravok::test::Harness::worldCentre(*node); }

    UiFiles m_files;  // before the harness: the engine searches it
    gravok::test::Harness m_harness;
    // Declared last and so released first, while the harness still exists.
    engine::RefPtr<engine::Scene> m_scene;
};

} // namespace ui_test
