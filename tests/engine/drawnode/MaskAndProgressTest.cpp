// Masks (stencil phase order, nesting), radial and bar progress geometry, nine-slice grids.
#include <gtest/gtest.h>

#include "engine/action/MoveBy.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/MaskNode.h"
#include "engine/node/NineSlice.h"
#include "engine/node/RadialProgress.h"
#include "engine/node/Sprite.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// The pictures are sized for easy sums: on the 100 x 100 square a percentage of a side equals
// units, and the 30 x 30 panel divides into thirds of 10. The trace helper turns the recorded
// device events into one line, so a whole drawing order can be compared at once.
class MaskAndProgressTest : public DrawingTest {
protected:
    MaskAndProgressTest() {
        writePng("square.png", 100, 100);
        writePng("panel.png", 30, 30);
    }
    // "W1" write mask at level 1, "C1" content, "P1" pop, "D<n>" a batch of n quads.
    std::string trace() const {
        std::string out;
        for (const auto& e : device.events) {
            if (!out.empty()) out += ' ';
            if (e.isStencil) {
                // An inverted mask adds "i" after its level. The threshold is left out of the
                // trace and has to be checked on the event itself.
                const char phase = e.stencil.phase == StencilPhase::WriteMask ? 'W' : e.stencil.phase == StencilPhase::DrawContent ? 'C' : 'P';
                out += phase + std::to_string(e.stencil.level) + (e.stencil.inverted ? "i" : "");
            } else {
                // Four vertices make a quad, so the number is meaningful only for batches built of
                // quads, not for a radial fan.
                out += "D" + std::to_string(e.batch.vertices.size() / 4);
            }
        }
        return out;
    }
};

TEST_F(MaskAndProgressTest, MaskWritesStencilThenDrawsContentThenPopsAndNests) {
    MaskNode* outer = MaskNode::create(ColorLayer::create(Color4B(255, 255, 255, 255), 50.f, 50.f));
    outer->setAlphaThreshold(0.25f);
    outer->addChild(Sprite::create("square.png"));
    MaskNode* inner = MaskNode::create(Sprite::create("panel.png"));
    inner->setInverted(true);
    inner->addChild(Sprite::create("square.png"));
    inner->addChild(Sprite::create("square.png"));
    // Added after the square, so the inner mask is drawn within the outer one's content, one level
    // deeper.
    outer->addChild(inner);
    drawFrame(outer);
    // The inner mask runs through its write, content and pop before the outer one pops. Its two
    // squares share a texture and go out as one batch, D2.
    EXPECT_EQ(trace(), "W1 D1 C1 D1 W2i D1 C2i D2 P2i P1");
    EXPECT_FLOAT_EQ(device.events[0].stencil.threshold, 0.25f);

    // Drawing again starts from level 1: the nesting count came back down.
    drawFrame(outer);
    EXPECT_EQ(device.events.front().stencil.level, 1);

    // The stencil's actions stop when the mask is cleaned up.
    Node* stencil = outer->getStencil();
    // The stencil is not added as a child, yet it can run actions of its own, so the mask's
    // cleanup has to reach it separately.
    stencil->runAction(MoveBy::create(1.f, Vec2(10.f, 0.f)));
    EXPECT_EQ(stencil->getNumberOfRunningActions(), 1u);
    outer->cleanup();
    EXPECT_EQ(stencil->getNumberOfRunningActions(), 0u);

    MaskNode* open = MaskNode::create();
    open->addChild(Sprite::create("square.png"));
    // Without a stencil the mask emits no stencil events and its children are drawn plainly.
    drawFrame(open);
    EXPECT_EQ(trace(), "D1");
}

// The fan starts at the centre, goes to the top middle and then visits each corner the sweep has
// passed, ending where the sweep meets the edge. At 10% the angle is 36 degrees, so the last point
// lies 50 * tan(36) = 36.327 right of the middle, at x = 86.327. At 100% the top middle is
// repeated to close the shape, and 150% is limited to that same result.
TEST_F(MaskAndProgressTest, RadialSweepRevealsClockwiseFromTwelveOClock) {
    struct Case {
        float percentage;
        bool reverse;
        std::vector<Vec2> fan;  // centre first
    };
    const Case cases[] = {
        {0.f, false, {}},
        {25.f, false, {{50, 50}, {50, 100}, {100, 100}, {100, 50}}},
        {50.f, false, {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}},
        {100.f, false, {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 100}}},
        {10.f, false, {{50, 50}, {50, 100}, {86.327f, 100}}},
        {25.f, true, {{50, 50}, {50, 100}, {0, 100}, {0, 50}}},
        {150.f, false, {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 100}}},
    };
    for (const Case& c : cases) {
        RadialProgress* progress = RadialProgress::create(Sprite::create("square.png"));
        ASSERT_NE(progress, nullptr);
        progress->setReverseDirection(c.reverse);
        progress->setPercentage(c.percentage);
        const auto& v = progress->getVertices();
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(v.size(), c.fan.size()) << c.percentage;
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, c.fan[i].x, 1e-2) << c.percentage << "% vertex " << i;
            EXPECT_NEAR(v[i].y, c.fan[i].y, 1e-2) << c.percentage << "% vertex " << i;
            // Texture coordinates follow the picture (v down).
            EXPECT_NEAR(v[i].u, c.fan[i].x / 100.f, 1e-4);
            EXPECT_NEAR(v[i].v, 1.f - c.fan[i].y / 100.f, 1e-4);
        }
        // A fan of n vertices has n - 2 triangles: 4 vertices at 25% give 6 indices. The empty fan
        // is handled apart because 0 - 2 would wrap around in an unsigned size.
        EXPECT_EQ(progress->getIndices().size(), c.fan.empty() ? 0u : 3 * (c.fan.size() - 2)) << c.percentage;
    }
}

TEST_F(MaskAndProgressTest, BarGrowsFromItsMidpointAlongItsChangeRate) {
    RadialProgress* bar = RadialProgress::create(Sprite::create("square.png"));
    bar->setType(RadialProgress::Type::Bar);
    // The midpoint is the spot that stays put, here the left edge, and the change rate says which
    // axes grow. With (1, 0) only the width follows the percentage, while the height stays at the
    // full 100.
    bar->setMidpoint(Vec2(0.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPercentage(30.f);
    const auto& v = bar->getVertices();
    ASSERT_EQ(v.size(), 4u);
    // Vertex 0 is the bottom left and vertex 3 the top right, so these two give the bar's whole
    // extent.
    EXPECT_NEAR(v[0].x, 0.f, 1e-4);
    EXPECT_NEAR(v[3].x, 30.f, 1e-4);
    EXPECT_NEAR(v[0].y, 0.f, 1e-4);
    EXPECT_NEAR(v[3].y, 100.f, 1e-4);
    drawFrame(bar);
    EXPECT_EQ(lastStats.triangles, 2u);
}

TEST_F(MaskAndProgressTest, NineSliceKeepsCapsAndStretchesTheCentre) {
    Texture* texture = TextureCache::getInstance().addImage("panel.png");
    // The inset rectangle marks the centre of the 30 x 30 frame, leaving caps of 10 on each side.
    NineSlice* slice = NineSlice::createWithSpriteFrame(SpriteFrame::createWithTexture(texture), Rect(10.f, 10.f, 10.f, 10.f));
    ASSERT_NE(slice, nullptr);
    struct Case {
        Size size;
        float xs[4];
        float ys[4];
    };
    // At a width of 100 the caps keep 10 and the centre takes 80. At a width of 10 the two caps
    // would need 20, so each shrinks to 5 and the centre has no width left. The height of 30 still
    // fits, so its caps stay at 10.
    const Case cases[] = {
        {{100.f, 50.f}, {0, 10, 90, 100}, {0, 10, 40, 50}},
        {{10.f, 30.f}, {0, 5, 5, 10}, {0, 10, 20, 30}},  // narrower than both caps: they shrink
    };
    for (const Case& c : cases) {
        slice->setContentSize(c.size);
        const auto& v = slice->getVertices();
        ASSERT_EQ(v.size(), 16u);
        for (int i = 0; i < 4; ++i) {
            // The 16 vertices form rows of four from the bottom up: v[i] walks along the lowest
            // row and v[i * 4] up the left edge.
            EXPECT_FLOAT_EQ(v[i].x, c.xs[i]);
            EXPECT_FLOAT_EQ(v[i * 4].y, c.ys[i]);
            EXPECT_NEAR(v[i].u, static_cast<float>(i) / 3.f, 1e-6);  // the frame's thirds, whatever the size
        }
    }
    // Four by four points enclose nine cells of two triangles each: 18 triangles, 54 indices. The
    // collapsed centre column keeps its cells, so the count does not depend on the size.
    EXPECT_EQ(slice->getIndices().size(), 54u);
    drawFrame(slice);
    EXPECT_EQ(lastStats.triangles, 18u);

    // Insets that do not fit fall back to thirds, with a log line.
    warnings.clear();
    // 25 + 10 = 35 reaches past the frame's width of 30.
    slice->setCapInsets(Rect(25.f, 0.f, 10.f, 10.f));
    EXPECT_EQ(warnings.size(), 1u);

    // Part of a picture as the frame: the grid's texture coordinates stay inside that part.
    NineSlice* part = NineSlice::create("panel.png", Rect(0.f, 0.f, 20.f, 20.f), Rect(5.f, 5.f, 10.f, 10.f));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(20.f, 20.f));
    // The part ends at 20 of the picture's 30 units. v counts downwards from the top, so the top
    // row is at 0 and the bottom row at 20/30.
    EXPECT_FLOAT_EQ(part->getVertices()[3].u, 20.f / 30.f);
    EXPECT_FLOAT_EQ(part->getVertices()[15].v, 0.f);
    EXPECT_FLOAT_EQ(part->getVertices()[0].v, 20.f / 30.f);
    // A part starting at x = 40 lies wholly outside the 30 wide picture, and creation returns
    // null.
    EXPECT_EQ(NineSlice::create("panel.png", Rect(40.f, 0.f, 20.f, 20.f), Rect()), nullptr);
}

} // namespace
} // namespace engine::test
