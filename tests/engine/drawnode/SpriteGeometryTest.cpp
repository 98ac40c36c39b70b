// Where a sprite's quad lands and which texels it shows: trimmed and rotated frames, flips, tint.
#include <gtest/gtest.h>

#include "engine/node/Sprite.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// The four corners of a quad run bottom-left, bottom-right, top-left, top-right. Positions grow
// upwards while v grows downwards from the top of the sheet, so an upright picture has its larger
// v in the first two corners.
struct Corner {
    float x, y, u, v;
};

class SpriteGeometryTest : public DrawingTest {
protected:
    // The sheet's size is the divisor of the texel fractions expected below: u is pixels over 128,
    // v is pixels over 64.
    SpriteGeometryTest() {
        writePng("sheet.png", 128, 64);
        texture = TextureCache::getInstance().addImage("sheet.png");
    }
    // Mismatches don't stop the loop, so one run shows which corners of a case moved together.
    static void expectQuad(const Sprite& sprite, const Corner (&expected)[4], const char* what) {
        const auto& quad = sprite.getQuad();
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(quad[i].x, expected[i].x) << what << " corner " << i;
            EXPECT_FLOAT_EQ(quad[i].y, expected[i].y) << what << " corner " << i;
            EXPECT_FLOAT_EQ(quad[i].u, expected[i].u) << what << " corner " << i;
            EXPECT_FLOAT_EQ(quad[i].v, expected[i].v) << what << " corner " << i;
        }
    }
    Texture* texture = nullptr;
};

TEST_F(SpriteGeometryTest, FramesPlaceTrimmedPicturesAtTheirOffsetInsideTheUntrimmedBox) {
    // A 30 x 20 trim at (16, 8) of the sheet, cut from a 50 x 40 picture, its centre 5 right
    // and 3 down of the picture's centre.
    const Rect rect(16.f, 8.f, 30.f, 20.f);
    // Unflipped, the left edge is (50 - 30) / 2 + 5 = 15 and the bottom is (40 - 20) / 2 - 3 = 7,
    // giving x 15..45 and y 7..27.
    const float l = 16.f / 128.f, r = 46.f / 128.f, t = 8.f / 64.f, b = 28.f / 64.f;
    // Rotated, the same frame lies on its side: 20 x 30 pixels of the sheet.
    const float rr = 36.f / 128.f, rb = 38.f / 64.f;
    struct Case {
        const char* what;
        bool rotated, flipX, flipY;
        Corner expected[4];
    };
    // A flip mirrors inside the 50 x 40 box, not inside the trim: x 15..45 becomes 50 - 45 = 5 to
    // 35, and y 7..27 becomes 13..33. In a rotated frame, walking right along the picture walks
    // down the sheet, so v changes between left and right corners and u between bottom and top
    // ones.
    const Case cases[] = {
        {"upright", false, false, false, {{15, 7, l, b}, {45, 7, r, b}, {15, 27, l, t}, {45, 27, r, t}}},
        {"flipped x mirrors offset and texels", false, true, false, {{5, 7, r, b}, {35, 7, l, b}, {5, 27, r, t}, {35, 27, l, t}}},
        {"flipped y", false, false, true, {{15, 13, l, t}, {45, 13, r, t}, {15, 33, l, b}, {45, 33, r, b}}},
        {"rotated clockwise in the sheet", true, false, false, {{15, 7, l, t}, {45, 7, l, rb}, {15, 27, rr, t}, {45, 27, rr, rb}}},
        {"rotated and flipped x", true, true, false, {{5, 7, l, rb}, {35, 7, l, t}, {5, 27, rr, rb}, {35, 27, rr, t}}},
    };
    for (const Case& c : cases) {
        // The rect keeps the upright size, 30 x 20, even for a rotated frame; the flag alone says
        // that the sheet holds it as 20 x 30.
        SpriteFrame* frame = SpriteFrame::create(texture, rect, c.rotated, Vec2(5.f, -3.f), Size(50.f, 40.f));
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        EXPECT_EQ(sprite->getContentSize(), Size(50.f, 40.f)) << c.what;
        expectQuad(*sprite, c.expected, c.what);
    }
}

TEST_F(SpriteGeometryTest, WholeTextureAndFrameSwitchResizeTheSprite) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(128.f, 64.f));
    // With no trim the quad fills the content box, and the bottom corners take v = 1.
    expectQuad(*sprite, {{0, 0, 0, 1}, {128, 0, 1, 1}, {0, 64, 0, 0}, {128, 64, 1, 0}}, "whole texture");

    SpriteFrame* small = SpriteFrame::create(texture, Rect(0.f, 0.f, 8.f, 8.f), false, Vec2(), Size(8.f, 8.f));
    sprite->setSpriteFrame(small);
    EXPECT_EQ(sprite->getContentSize(), Size(8.f, 8.f));
    EXPECT_TRUE(sprite->isFrameDisplayed(small));
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));  // ignored
    EXPECT_TRUE(sprite->isFrameDisplayed(small));
}

TEST_F(SpriteGeometryTest, ColourAndOpacityTintTheVerticesDrawn) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setColor(Color3B{10, 20, 30});
    sprite->setOpacity(128);
    sprite->setPosition(100.f, 50.f);
    // The sprite is visited as the root under an identity transform, so its position is also its
    // place in the drawn vertices.
    drawFrame(sprite);
    const auto batches = device.batches();
    ASSERT_EQ(batches.size(), 1u);
    for (const Vertex& v : batches[0]->vertices) EXPECT_EQ(v.color, Color4B(10, 20, 30, 128));
    // Anchored at its centre: the bottom-left corner sits half the size left and below.
    EXPECT_FLOAT_EQ(batches[0]->vertices[0].x, 36.f);
    // The sheet is 128 x 64, so x is 100 - 64 = 36 and y is 50 - 32 = 18.
    EXPECT_FLOAT_EQ(batches[0]->vertices[0].y, 18.f);
}

TEST_F(SpriteGeometryTest, MissingPicturesAndFramesGiveNullWithALogLine) {
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // Three nulls but two lines at warning level or above: the total is pinned, not which call
    // stayed quiet.
    EXPECT_EQ(warnings.size(), 2u);
}

} // namespace
} // namespace engine::test
