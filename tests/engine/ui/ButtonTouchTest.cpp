// Buttons under a finger: the events 0-3 in the order the game relies on, the pressed picture,
// who is reachable (disabled, untouchable, hidden, hidden parent, covered) and forwarded touches.
#include <gtest/gtest.h>

#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

using ui_test::CANCEL;
using ui_test::DOWN;
using ui_test::MOVED;
using ui_test::UP;

class ButtonTouchTest : public ui_test::UiTest {
protected:
    ButtonTouchTest() {
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/widgets.plist");
        m_panel = Layout::create();
        m_panel->setSize({1024.f, 614.f});
        m_scene->addChild(m_panel);
        m_button = addButton(m_panel, {300.f, 200.f});
    }

    Button* addButton(Node* parent, Vec2 at) {
        Button* b = Button::create("btn_normal.png", "btn_pressed.png", "btn_disabled.png", Widget::ImageSource::Frame);
        b->setPosition(at);
        parent->addChild(b);
        return b;
    }

    Layout* m_panel = nullptr;
    Button* m_button = nullptr;
    std::vector<int> m_events;
};

TEST_F(ButtonTouchTest, ATapSendsDownThenReleased) {
    record(m_button, m_events);
    m_harness.tap({300.f, 200.f});
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, UP}));
}

TEST_F(ButtonTouchTest, LeavingTheButtonAndReleasingOutsideIsACancel) {
    record(m_button, m_events);
    m_harness.touchDown({300.f, 200.f});
    m_harness.touchMove({300.f, 260.f});  // 40 high: 60 above the centre is outside
    m_harness.touchUp({300.f, 260.f});
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, MOVED, CANCEL}));
}

TEST_F(ButtonTouchTest, ComingBackInsideBeforeTheReleaseIsStillARelease) {
    record(m_button, m_events);
    m_harness.touchDown({300.f, 200.f});
    m_harness.touchMove({300.f, 260.f});
    m_harness.touchMove({310.f, 205.f});
    m_harness.touchUp({310.f, 205.f});
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, MOVED, MOVED, UP}));
}

TEST_F(ButtonTouchTest, ATouchCancelledByThePlatformIsACancel) {
    record(m_button, m_events);
    m_harness.touchDown({300.f, 200.f});
    m_harness.touchCancel();
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, CANCEL}));
}

TEST_F(ButtonTouchTest, ThePressedPictureShowsOnlyWhileHeldInside) {
    auto shows = [&](Node* image) { return image && image->isVisible(); };
    EXPECT_TRUE(shows(m_button->getNormalImage()));
    EXPECT_FALSE(shows(m_button->getPressedImage()));
    m_harness.touchDown({300.f, 200.f});
    EXPECT_TRUE(shows(m_button->getPressedImage()));
    EXPECT_FALSE(shows(m_button->getNormalImage()));
    m_harness.touchMove({300.f, 300.f});
    EXPECT_TRUE(shows(m_button->getNormalImage()));
    m_harness.touchMove({300.f, 200.f});
    EXPECT_TRUE(shows(m_button->getPressedImage()));
    m_harness.touchUp({300.f, 200.f});
    EXPECT_TRUE(shows(m_button->getNormalImage()));
    EXPECT_FALSE(shows(m_button->getPressedImage()));

    m_button->setBright(false);
    EXPECT_TRUE(shows(m_button->getDisabledImage()));
    EXPECT_FALSE(shows(m_button->getNormalImage()));
    m_button->setBright(true);

    // Forced from outside, as the menu does for the selected item.
    m_button->showPressedLook(true);
    EXPECT_TRUE(shows(m_button->getPressedImage()));
    EXPECT_FALSE(shows(m_button->getNormalImage()));
    m_button->showPressedLook(false);
    EXPECT_TRUE(shows(m_button->getNormalImage()));
    EXPECT_FALSE(shows(m_button->getPressedImage()));
}

TEST_F(ButtonTouchTest, WhoGetsATouchAndWhoDoesNot) {
    struct Case {
        const char* what;
        void (*prepare)(Button*, Layout*);
        bool hears;
    };
    const Case cases[] = {
        {"a plain button", [](Button*, Layout*) {}, true},
        {"disabled", [](Button* b, Layout*) { b->setEnabled(false); }, false},
        {"untouchable", [](Button* b, Layout*) { b->setTouchEnabled(false); }, false},
        {"hidden itself (an invisible touch area)", [](Button* b, Layout*) { b->setVisible(false); }, true},
        {"inside a hidden panel", [](Button*, Layout* p) { p->setVisible(false); }, false},
        {"dimmed but enabled", [](Button* b, Layout*) { b->setBright(false); }, true},
    };
    for (const Case& c : cases) {
        Layout* panel = Layout::create();
        panel->setSize({1024.f, 614.f});
        m_scene->addChild(panel, 10);
        Button* button = addButton(panel, {600.f, 400.f});
        std::vector<int> events;
        record(button, events);
        c.prepare(button, panel);
        m_harness.tap({600.f, 400.f});
        EXPECT_EQ(events, c.hears ? (std::vector<int>{DOWN, UP}) : std::vector<int>{}) << c.what;
        panel->removeFromParent();
    }
}

TEST_F(ButtonTouchTest, TheFrontButtonTakesTheTouchAndKeepsItFromWhatIsBehind) {
    Button* front = addButton(m_panel, {320.f, 200.f});  // added later: drawn over m_button
    std::vector<int> back, ahead;
    record(m_button, back);
    record(front, ahead);
    bool behindHeard = false;
    auto* listener = TouchListener::create();
    listener->onTouchDown = [&](const Touch&) { return behindHeard = true; };
    Node* under = Node::create();
    m_scene->addChild(under, -1);
    EventDispatcher::getInstance().addListener(listener, under);

    m_harness.tap({310.f, 200.f});
    EXPECT_EQ(ahead, (std::vector<int>{DOWN, UP}));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(behindHeard);

    // A disabled button in front lets the touch through to the one behind it.
    ahead.clear();
    front->setEnabled(false);
    m_harness.tap({310.f, 200.f});
    EXPECT_TRUE(ahead.empty());
    EXPECT_EQ(back, (std::vector<int>{DOWN, UP}));

    // Nothing under the finger: the tree declines and the listener behind hears it.
    m_harness.tap({10.f, 10.f});
    EXPECT_TRUE(behindHeard);
}

TEST_F(ButtonTouchTest, TheHitTestFollowsTheWholeTransform) {
    // Rotated a quarter turn and doubled by its parent, the 100 x 40 button covers 80 wide and
    // 200 high around its centre.
    Layout* holder = Layout::create();
    holder->setScale(2.f);
    holder->setPosition(500.f, 300.f);
    m_scene->addChild(holder, 20);
    Button* button = addButton(holder, {0.f, 0.f});
    button->setRotation(90.f);
    record(button, m_events);
    struct Probe {
        Vec2 at;
        bool inside;
    };
    const Probe probes[] = {{{500.f, 390.f}, true}, {{535.f, 300.f}, true}, {{550.f, 300.f}, false}, {{500.f, 410.f}, false}};
    for (const Probe& p : probes) {
        m_events.clear();
        m_harness.tap(p.at);
        EXPECT_EQ(!m_events.empty(), p.inside) << p.at.x << "," << p.at.y;
    }
}

TEST_F(ButtonTouchTest, ACallbackThatRemovesItsScreenEndsTheTouchSafely) {
    m_button->addTouchEventListener([&](Ref*, Widget::TouchEventType e) {
        m_events.push_back(e);
        if (e == Widget::TOUCH_BEGAN) m_panel->removeFromParent();  // the panel was the last owner
    });
    m_harness.touchDown({300.f, 200.f});
    m_harness.touchMove({305.f, 200.f});
    m_harness.touchUp({305.f, 200.f});
    m_harness.stepFrames(2);
    EXPECT_EQ(m_events, (std::vector<int>{DOWN}));
}

TEST_F(ButtonTouchTest, AButtonScaledToNothingCoversNoPoint) {
    // A dialog is made at scale 0 and pops up from there; until it has, its buttons cover
    // nothing, not even the points near the screen's corner where a collapsed transform lands.
    Layout* dialog = Layout::create();
    dialog->setSize({1024.f, 614.f});
    m_scene->addChild(dialog, 10);
    Button* button = addButton(dialog, {600.f, 400.f});
    std::vector<int> events;
    record(button, events);
    for (const Vec2 scale : {Vec2(0.f, 0.f), Vec2(0.f, 1.f), Vec2(1.f, 0.f)}) {
        dialog->setScaleX(scale.x);
        dialog->setScaleY(scale.y);
        for (const Vec2 at : {Vec2(50.f, 20.f), Vec2(0.f, 0.f), Vec2(600.f, 400.f)}) m_harness.tap(at);
        EXPECT_TRUE(events.empty()) << "scale " << scale.x << " x " << scale.y;
    }
    dialog->setScale(1.f);
    m_harness.tap({600.f, 400.f});
    EXPECT_EQ(events, (std::vector<int>{DOWN, UP}));
}

TEST_F(ButtonTouchTest, TouchesForwardedFromALargerAreaActLikeTheButtonsOwn) {
    // The menu's enlarged fight button: the area decides what is inside, the button reacts.
    record(m_button, m_events);
    const Touch touch(0, {230.f, 200.f});  // left of the button, inside the larger area
    ASSERT_TRUE(m_button->pressBegan(touch));
    EXPECT_TRUE(m_button->isHighlighted());
    m_button->pressMoved(touch, true);
    m_button->pressEnded(touch, true);
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, MOVED, UP}));
    EXPECT_FALSE(m_button->isHighlighted());

    // An untouchable button ignores forwarded touches too (no second scene change).
    m_events.clear();
    m_button->setTouchEnabled(false);
    EXPECT_FALSE(m_button->pressBegan(touch));
    m_button->pressEnded(touch, true);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(ButtonTouchTest, ATappedButtonFromALayoutFileCallsBack) {
    Widget* root = LayoutReader::createFromFile("ui/Fixture.ExportJson");
    ASSERT_NE(root, nullptr);
    m_scene->addChild(root, 30);
    Widget* fight = findWidget(root, "FightButton");
    record(fight, m_events);
    m_harness.tap(centre(fight));
    EXPECT_EQ(m_events, (std::vector<int>{DOWN, UP}));
}

} // namespace
