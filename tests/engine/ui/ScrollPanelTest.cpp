// Scroll panels: drag to scroll within bounds, glide after the release and slow to a stop,
// spring back from an overscroll, take a touch from a button once the drag passes the
// threshold, and clip their children both in drawing and in touches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "tests/engine/render/RecordingRenderDevice.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

using ui_test::CANCEL;
using ui_test::DOWN;
using ui_test::MOVED;
using ui_test::UP;

// A 400 x 200 panel at (100, 300) over a 400 x 600 inner container, which starts at offset
// y -400 (its top at the panel's top). One button near the top shows; one near the bottom lies
// below the panel, cut off.
class ScrollPanelTest : public ui_test::UiTest {
protected:
    ScrollPanelTest() {
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/widgets.plist");
        m_panel = ScrollPanel::create();
        m_panel->setPosition(100.f, 300.f);
        m_panel->setSize({400.f, 200.f});
        m_panel->setInnerContainerSize({400.f, 600.f});
        m_scene->addChild(m_panel);
        m_top = button({200.f, 550.f});    // world (300, 450)
        m_low = button({200.f, 150.f});    // world (300, 50): below the panel
    }

    Button* button(Vec2 at) {
        Button* b = Button::create("btn_normal.png", "btn_pressed.png", "", Widget::ImageSource::Frame);
        b->setPosition(at);
        m_panel->addChild(b);
        return b;
    }

    // Moves the finger by `step` per frame, `frames` times.
    void drag(Vec2 from, Vec2 step, int frames) {
        Vec2 at = from;
        m_harness.touchDown(at);
        for (int i = 0; i < frames; ++i) {
            at = at + step;
            m_harness.touchMove(at);
            m_harness.stepFrames(1);
        }
        m_last = at;
    }

    float offsetY() const { return m_panel->getScrollOffset().y; }

    ScrollPanel* m_panel = nullptr;
    Button* m_top = nullptr;
    Button* m_low = nullptr;
    Vec2 m_last;
};

TEST_F(ScrollPanelTest, ADragMovesTheContentByTheFingersTravelWithinTheBounds) {
    m_panel->setInertiaEnabled(false);
    struct Case {
        const char* what;
        Vec2 step;
        int frames;
        float expected;
    };
    const Case cases[] = {
        {"up by 100", {0.f, 10.f}, 10, -300.f},
        {"up far past the top", {0.f, 100.f}, 20, 0.f},
        {"down past the bottom", {0.f, -50.f}, 4, -400.f},
        {"sideways on a vertical panel", {10.f, 0.f}, 10, -400.f},
    };
    for (const Case& c : cases) {
        m_panel->scrollToTop();
        drag({200.f, 350.f}, c.step, c.frames);  // empty part of the panel
        m_harness.touchUp(m_last);
        m_harness.stepFrames(1);
        EXPECT_FLOAT_EQ(offsetY(), c.expected) << c.what;
        EXPECT_FLOAT_EQ(m_panel->getScrollOffset().x, 0.f) << c.what;
    }
}

TEST_F(ScrollPanelTest, AfterAFlickTheContentGlidesSlowerEachFrameAndStops) {
    drag({200.f, 320.f}, {0.f, 20.f}, 5);  // 1200 units per second at 60 frames
    const float released = offsetY();
    EXPECT_FLOAT_EQ(released, -300.f);
    m_harness.touchUp(m_last);
    float previous = released, lastStep = 1e9f;
    int moving = 0;
    for (int i = 0; i < 120; ++i) {
        m_harness.stepFrames(1);
        const float step = offsetY() - previous;
        EXPECT_GE(step, 0.f);
        EXPECT_LE(step, lastStep + 1e-3f);
        if (step > 0.f) ++moving;
        lastStep = step;
        previous = offsetY();
    }
    EXPECT_GT(moving, 10);
    EXPECT_FALSE(m_panel->isScrolling());
    // Slowing evenly from 1200 at 2400 per second squared covers 300 units.
    EXPECT_NEAR(offsetY() - released, 1200.f * 1200.f / (2.f * ScrollPanel::DECELERATION), 25.f);
    EXPECT_LE(offsetY(), 0.f);
}

TEST_F(ScrollPanelTest, AFingerThatStopsBeforeLiftingLeavesTheContentStill) {
    drag({200.f, 320.f}, {0.f, 20.f}, 5);
    m_harness.stepFrames(10);  // held still
    m_harness.touchUp(m_last);
    const float at = offsetY();
    m_harness.stepFrames(30);
    EXPECT_NEAR(offsetY(), at, 1.f);
}

TEST_F(ScrollPanelTest, AGlideStopsAtTheBound) {
    drag({200.f, 320.f}, {0.f, 60.f}, 3);  // 3600 per second: would glide 2700
    m_harness.touchUp(m_last);
    m_harness.stepSeconds(3.f);
    EXPECT_FLOAT_EQ(offsetY(), 0.f);
}

TEST_F(ScrollPanelTest, WithBounceAnOverscrollFollowsReluctantlyAndSpringsBack) {
    m_panel->setBounceEnabled(true);
    m_panel->setInertiaEnabled(false);
    drag({200.f, 350.f}, {0.f, -10.f}, 10);  // 100 down while already at the bottom
    EXPECT_LT(offsetY(), -400.f);
    EXPECT_GT(offsetY(), -400.f - 100.f);
    m_harness.touchUp(m_last);
    m_harness.stepSeconds(1.f);
    EXPECT_FLOAT_EQ(offsetY(), -400.f);
    EXPECT_FALSE(m_panel->isScrolling());
}

TEST_F(ScrollPanelTest, ADragPastTheThresholdTakesTheTouchFromTheButtonInside) {
    struct Case {
        const char* what;
        float travel;
        std::vector<int> events;
        float scrolled;
    };
    const Case cases[] = {
        {"a wiggle below the threshold", ScrollPanel::DRAG_THRESHOLD - 3.f, {DOWN, MOVED, UP}, 0.f},
        {"a real drag", 40.f, {DOWN, MOVED, CANCEL}, 40.f - (ScrollPanel::DRAG_THRESHOLD - 3.f)},
    };
    m_panel->setInertiaEnabled(false);
    for (const Case& c : cases) {
        m_panel->scrollToTop();
        std::vector<int> events;
        record(m_top, events);
        const Vec2 start = centre(m_top);
        m_harness.touchDown(start);
        // First within the threshold, then the rest of the travel in one move.
        const float first = std::fmin(c.travel, ScrollPanel::DRAG_THRESHOLD - 3.f);
        m_harness.touchMove({start.x, start.y + first});
        if (c.travel > first) m_harness.touchMove({start.x, start.y + c.travel});
        m_harness.touchUp({start.x, start.y + c.travel});
        m_harness.stepFrames(1);
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_FLOAT_EQ(offsetY() + 400.f, c.scrolled) << c.what;
        EXPECT_FALSE(m_top->isHighlighted()) << c.what;
    }
}

TEST_F(ScrollPanelTest, InNestedPanelsTheOneThatScrollsThatWayTakesTheDrag) {
    // A horizontal strip inside the vertical panel, with a button on the strip.
    ScrollPanel* strip = ScrollPanel::create();
    strip->setDirection(ScrollPanel::Direction::Horizontal);
    strip->setInertiaEnabled(false);
    strip->setSize({400.f, 60.f});
    strip->setInnerContainerSize({1200.f, 60.f});
    strip->setPosition(0.f, 500.f);  // world y 400..460
    m_panel->addChild(strip);
    m_panel->setInertiaEnabled(false);
    Button* onStrip = Button::create("btn_normal.png", "", "", Widget::ImageSource::Frame);
    onStrip->setPosition(200.f, 30.f);
    strip->addChild(onStrip);
    std::vector<int> events;
    record(onStrip, events);
    struct Case {
        const char* what;
        Vec2 travel;
        Vec2 stripMoved;
        float panelMoved;
    };
    const Case cases[] = {
        {"sideways: the strip", {-50.f, 0.f}, {-50.f, 0.f}, 0.f},
        {"upwards: the outer panel", {0.f, 50.f}, {0.f, 0.f}, 50.f},
    };
    for (const Case& c : cases) {
        m_panel->scrollToTop();
        strip->setScrollOffset({0.f, 0.f});
        events.clear();
        const Vec2 start = centre(onStrip);
        m_harness.touchDown(start);
        for (int i = 1; i <= 5; ++i) m_harness.touchMove(start + c.travel * (i / 5.f));
        m_harness.touchUp(start + c.travel);
        m_harness.stepFrames(1);
        // The first move of 10 already passes the threshold: no move reaches the button.
        EXPECT_EQ(events, (std::vector<int>{DOWN, CANCEL})) << c.what;
        const Vec2 moved = strip->getScrollOffset();
        EXPECT_FLOAT_EQ(moved.x, c.stripMoved.x) << c.what;
        EXPECT_FLOAT_EQ(offsetY() + 400.f, c.panelMoved) << c.what;
    }
}

TEST_F(ScrollPanelTest, TouchesDoNotReachAChildWhereThePanelCutsItOff) {
    std::vector<int> low;
    record(m_low, low);
    m_harness.tap(centre(m_low));  // (300, 50): the button is there, the panel is not
    EXPECT_TRUE(low.empty());
    m_panel->setScrollOffset({0.f, 0.f});  // brings the low button to world y 450
    m_harness.tap(centre(m_low));
    EXPECT_EQ(low, (std::vector<int>{DOWN, UP}));
}

TEST_F(ScrollPanelTest, ChildrenAreDrawnOnlyInsideThePanelsStencil) {
    test::RecordingRenderDevice device;
    Renderer renderer(device);
    renderer.beginFrame(FrameInfo{});
    m_scene->visit(renderer, AffineTransform::identity());
    renderer.endFrame();

    // Expect: write the mask, the panel's rectangle, draw content, the two buttons, pop.
    const auto& ev = device.events;
    size_t write = ev.size(), content = ev.size(), pop = ev.size();
    for (size_t i = 0; i < ev.size(); ++i) {
        if (!ev[i].isStencil) continue;
        if (ev[i].stencil.phase == StencilPhase::WriteMask) write = i;
        if (ev[i].stencil.phase == StencilPhase::DrawContent) content = i;
        if (ev[i].stencil.phase == StencilPhase::Pop) pop = i;
    }
    ASSERT_LT(write, content);
    ASSERT_LT(content, pop);
    ASSERT_EQ(content, write + 2);  // one batch: the stencil rectangle
    const auto& mask = ev[write + 1].batch.vertices;
    ASSERT_EQ(mask.size(), 4u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Vertex& v : mask) {
        x0 = std::fmin(x0, v.x), x1 = std::fmax(x1, v.x), y0 = std::fmin(y0, v.y), y1 = std::fmax(y1, v.y);
    }
    EXPECT_EQ((std::vector<float>{x0, y0, x1, y1}), (std::vector<float>{100.f, 300.f, 500.f, 500.f}));
    // Both buttons' pictures (one batch, same texture) are drawn under the mask, nothing after it.
    size_t drawnInside = 0;
    for (size_t i = content + 1; i < pop; ++i) drawnInside += ev[i].isStencil ? 0 : ev[i].batch.vertices.size() / 4;
    EXPECT_EQ(drawnInside, 2u);
    EXPECT_EQ(pop, ev.size() - 1);
}

TEST_F(ScrollPanelTest, EmptyingThePanelEmptiesItsContainerAndKeepsIt) {
    m_panel->removeAllChildren();
    EXPECT_EQ(m_panel->getInnerContainer()->getChildrenCount(), 0u);
    ASSERT_EQ(m_panel->getChildrenCount(), 1u);
    EXPECT_EQ(m_panel->getChildren()[0], m_panel->getInnerContainer());
    Button* again = button({200.f, 550.f});
    EXPECT_EQ(again->getParent(), m_panel->getInnerContainer());
}

} // namespace
