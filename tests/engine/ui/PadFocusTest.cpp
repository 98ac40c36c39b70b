// A game pad on a screen of buttons and in a battle without any: which keys and touches its
// buttons and stick make, how the focus moves between buttons, what it skips, and that A
// presses the focused button the way a finger does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PadControl.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// What the pad sent, one line each: "down J", "up Left", "touch down 512,300".
struct Output final : PadOutput {
    std::vector<std::string> lines;
    void padKey(KeyCode key, bool down) override {
        lines.push_back(std::string(down ? "down " : "up ") + std::to_string(static_cast<int>(key)));
    }
    void padTouch(int, Vec2 at, bool down) override {
        lines.push_back(std::string("touch ") + (down ? "down " : "up ") + std::to_string(static_cast<int>(at.x)) + "," +
                        std::to_string(static_cast<int>(at.y)));
    }
};

std::string key(KeyCode k, bool down) { return std::string(down ? "down " : "up ") + std::to_string(static_cast<int>(k)); }

GamepadState pad() {
    GamepadState s;
    s.connected = true;
    return s;
}

class PadFocusTest : public ui_test::UiTest {
protected:
    PadFocusTest() {
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/widgets.plist");
        m_panel = Layout::create();
        m_panel->setSize({1024.f, 614.f});
        m_scene->addChild(m_panel);
    }

    // A 100 x 40 button centred at `at` whose callback notes its events under `name`.
    Button* addButton(const std::string& name, Vec2 at, Node* parent = nullptr) {
        Button* b = Button::create("btn_normal.png", "btn_pressed.png", "btn_disabled.png", Widget::ImageSource::Frame);
        b->setPosition(at);
        b->setName(name);
        b->addTouchEventListener([this, name](Ref*, Widget::TouchEventType e) { m_events.push_back(name + " " + std::to_string(e)); });
        (parent ? parent : m_panel)->addChild(b);
        return b;
    }

    // One frame of the pad in `state`, then one step.
    void frame(const GamepadState& state) {
        m_control.update(state);
        m_harness.stepFrames(1);
    }
    void press(PadButton button) {
        GamepadState s = pad();
        s[button] = true;
        frame(s);
        frame(pad());
    }
    std::string focusedName() {
        Widget* w = m_control.focus().focused();
        return w ? w->getName() : "";
    }

    Layout* m_panel = nullptr;
    Output m_output;
    PadControl m_control{m_harness.director(), m_output};
    std::vector<std::string> m_events;
};

TEST_F(PadFocusTest, WithNothingToFocusTheButtonsAndTheStickAreTheGameKeys) {
    struct Case {
        const char* what;
        PadButton button;
        KeyCode key;
    };
    const Case cases[] = {
        {"A shoots", PadButton::A, KeyCode::J},           {"right trigger shoots", PadButton::RightTrigger, KeyCode::Space},
        {"X: first skill group", PadButton::X, KeyCode::Num1}, {"Y: second", PadButton::Y, KeyCode::Num2},
        {"right shoulder: third", PadButton::RightShoulder, KeyCode::Num3},
        {"left shoulder: grenade", PadButton::LeftShoulder, KeyCode::G},
        {"left trigger: grenade", PadButton::LeftTrigger, KeyCode::K}, {"B: back", PadButton::B, KeyCode::Back},
        {"Start: back (the battle's pause)", PadButton::Start, KeyCode::Back},
        {"d-pad left steers", PadButton::DPadLeft, KeyCode::Left}, {"d-pad up", PadButton::DPadUp, KeyCode::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_output.lines.clear();
        press(c.button);
        EXPECT_EQ(m_output.lines, (std::vector<std::string>{key(c.key, true), key(c.key, false)}));
    }
    // The stick: pushed past half way is a press, let go under 0.3 (not at 0.45) a release.
    m_output.lines.clear();
    GamepadState s = pad();
    s.leftX = 0.4f;
    frame(s);
    EXPECT_TRUE(m_output.lines.empty());
    s.leftX = 0.7f;
    s.leftY = -0.8f;  // up and to the right at once: both keys, as two keyboard keys
    frame(s);
    s.leftX = 0.45f;
    frame(s);
    EXPECT_EQ(m_output.lines, (std::vector<std::string>{key(KeyCode::Right, true), key(KeyCode::Up, true)}));
    s.leftX = 0.2f;
    frame(s);
    EXPECT_EQ(m_output.lines.back(), key(KeyCode::Right, false));
    // A pad that goes away lets go of what it held.
    s.connected = false;
    frame(s);
    EXPECT_EQ(m_output.lines.back(), key(KeyCode::Up, false));
}

TEST_F(PadFocusTest, TheFocusMovesToTheNearestButtonThatWayAndAPressesItLikeAFinger) {
    addButton("Left", {200.f, 300.f});
    addButton("Middle", {512.f, 300.f});
    addButton("Right", {824.f, 300.f});
    addButton("Below", {560.f, 100.f});  // nearer along the push than Right is across it
    m_harness.stepFrames(1);

    // The first push shows the focus on the button nearest the screen's centre; no key goes out.
    press(PadButton::DPadRight);
    EXPECT_EQ(focusedName(), "Middle");
    EXPECT_TRUE(m_output.lines.empty());
    press(PadButton::DPadRight);
    EXPECT_EQ(focusedName(), "Right");
    press(PadButton::DPadRight);  // nothing further right: it stays
    EXPECT_EQ(focusedName(), "Right");
    press(PadButton::DPadLeft);
    EXPECT_EQ(focusedName(), "Middle");
    press(PadButton::DPadDown);
    EXPECT_EQ(focusedName(), "Below");

    // A is a touch down on the focused button while held, up when let go: events 0 then 2.
    press(PadButton::A);
    EXPECT_EQ(m_output.lines, (std::vector<std::string>{"touch down 560,100", "touch up 560,100"}));

    // A held direction repeats after a pause.
    GamepadState s = pad();
    s[PadButton::DPadUp] = true;
    frame(s);
    EXPECT_EQ(focusedName(), "Middle");
    for (int i = 0; i < GamepadMapper::REPEAT_AFTER; ++i) frame(s);
    EXPECT_EQ(focusedName(), "Middle");  // nothing above Middle: the repeat finds nothing either
}

TEST_F(PadFocusTest, APressOnTheFocusReachesTheButtonsCallbackThroughTheDispatcher) {
    // The harness's own pad path: the touches go through the event dispatcher as a finger's.
    HeadlessPlatform& platform = m_harness.platform();
    addButton("Only", {512.f, 300.f});
    m_harness.stepFrames(1);
    GamepadState s = pad();
    s[PadButton::A] = true;
    platform.setGamepad(s);  // the first A only shows where the focus is
    m_harness.stepFrames(1);
    platform.setGamepad(pad());
    m_harness.stepFrames(1);
    EXPECT_TRUE(m_events.empty());
    platform.setGamepad(s);
    m_harness.stepFrames(1);
    platform.setGamepad(pad());
    m_harness.stepFrames(1);
    EXPECT_EQ(m_events, (std::vector<std::string>{"Only 0", "Only 2"}));
}

TEST_F(PadFocusTest, OnlyWhatAFingerCouldTapNowTakesTheFocus) {
    addButton("Plain", {512.f, 300.f});
    addButton("Disabled", {200.f, 300.f})->setEnabled(false);
    addButton("Untouchable", {824.f, 300.f})->setTouchEnabled(false);
    addButton("OffScreen", {1200.f, 300.f});
    Button* silent = Button::create("btn_normal.png", "", "", Widget::ImageSource::Frame);  // no callback
    silent->setPosition({512.f, 500.f});
    m_panel->addChild(silent);
    Layout* hidden = Layout::create();
    hidden->setVisible(false);
    m_panel->addChild(hidden);
    addButton("InHiddenPanel", {512.f, 100.f}, hidden);
    Layout* dashboard = Layout::create();
    dashboard->setPadFocusable(false);  // a battle's controls, driven by the pad's own buttons
    m_panel->addChild(dashboard);
    addButton("OnDashboard", {300.f, 100.f}, dashboard);
    addButton("Covered", {824.f, 500.f});
    addButton("OnTop", {824.f, 500.f});
    m_harness.stepFrames(1);

    std::vector<std::string> names;
    for (Widget* w : m_control.focus().targets()) names.push_back(w->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Plain", "OnTop"}));
}

} // namespace
