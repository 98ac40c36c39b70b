// Loading bars: the percent (clamped) maps to the width drawn, from the left or the right edge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/LoadingBar.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class LoadingBarTest : public ui_test::UiTest {
protected:
    LoadingBarTest() { SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui/widgets.plist"); }

    // Left and right x of the bar's quad in the bar's own space.
    static std::pair<float, float> drawnSpan(LoadingBar* bar) {
        Sprite* sprite = bar->getImage().sprite();
        const auto& quad = sprite->getQuad();
        const AffineTransform t = sprite->getNodeToParentTransform();
        float lo = 1e9f, hi = -1e9f;
        for (const Vertex& v : quad) {
            const Vec2 p = t.apply({v.x, v.y});
            lo = std::fmin(lo, p.x);
            hi = std::fmax(hi, p.x);
        }
        return {lo, hi};
    }
};

TEST_F(LoadingBarTest, ThePercentMapsToTheDrawnWidth) {
    struct Case {
        float percent;
        float width;
    };
    const Case cases[] = {{100.f, 200.f}, {40.f, 80.f}, {12.5f, 25.f}, {0.f, 0.f},
                          {-5.f, 0.f},    {150.f, 200.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (LoadingBar::Direction direction : {LoadingBar::Direction::Left, LoadingBar::Direction::Right}) {
        LoadingBar* bar = LoadingBar::create("bar.png", Widget::ImageSource::Frame);
        ASSERT_NE(bar, nullptr);
        bar->setDirection(direction);
        EXPECT_EQ(bar->getSize(), Size(200.f, 20.f));
        for (const Case& c : cases) {
            bar->setPercent(c.percent);
            EXPECT_FLOAT_EQ(bar->getDrawnWidth(), c.width) << c.percent;
            if (c.width == 0.f) continue;
            const auto [lo, hi] = drawnSpan(bar);
            EXPECT_FLOAT_EQ(hi - lo, c.width) << c.percent;
            // Left bars grow from x 0, right bars from x 200; the texture is cut the same way.
            const bool right = direction == LoadingBar::Direction::Right;
            EXPECT_FLOAT_EQ(right ? hi : lo, right ? 200.f : 0.f) << c.percent;
            const Rect& rect = bar->getImage().sprite()->getTextureRect();
            EXPECT_FLOAT_EQ(rect.size.width, c.width);
            EXPECT_FLOAT_EQ(rect.origin.x, right ? 200.f - c.width : 0.f);
        }
    }
}

} // namespace
