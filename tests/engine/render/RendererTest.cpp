// Batching: what reaches the device for runs of quads of different textures and blend functions.
#include <gtest/gtest.h>

#include "engine/node/Sprite.h"
#include "engine/node/SpriteBatch.h"
#include "engine/resource/TextureCache.h"
#include "tests/engine/render/DrawingFixture.h"

namespace engine::test {
namespace {

// Googletest builds a new fixture for each TEST_F, so both pictures are written again before every
// test body. The two names stand for two distinct textures, which is what the batching cases need
// to force a split. The assertions read what the recording device kept, in the order the calls
// reached it.
class RendererTest : public DrawingTest {
protected:
    RendererTest() {
        writePng("a.png", 32, 32);
        writePng("b.png", 16, 16);
    }
};

// The expected number is the count of runs, not of kinds: a, b, a gives 3 because the second a
// cannot join the first without being drawn before b. Reordering by texture would save a call but
// change what overlaps what.
TEST_F(RendererTest, BatchesRunsOfOneTextureAndBlendAndSplitsOnChange) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, BlendFunc>> sprites;
        uint32_t drawCalls;
    };
    const BlendFunc normal = BlendFunc::ALPHA_PREMULTIPLIED, add = BlendFunc::ADDITIVE;
    const Case cases[] = {
        {"two sprites of one texture", {{"a.png", normal}, {"a.png", normal}}, 1},
        {"another texture between", {{"a.png", normal}, {"b.png", normal}, {"a.png", normal}}, 3},
        {"blend change", {{"a.png", normal}, {"a.png", add}}, 2},
        {"blend change and back", {{"a.png", normal}, {"a.png", add}, {"a.png", normal}}, 3},
        {"many of one kind", {{"b.png", add}, {"b.png", add}, {"b.png", add}, {"b.png", add}}, 1},
    };
    for (const Case& c : cases) {
        Node* root = Node::create();
        for (const auto& [file, blend] : c.sprites) {
            Sprite* sprite = Sprite::create(file);
            ASSERT_NE(sprite, nullptr) << c.what;
            sprite->setBlendFunc(blend);
            root->addChild(sprite);
        }
        // The recorder clears its events when a frame begins, so the counts below belong to this
        // case alone.
        drawFrame(root);
        EXPECT_EQ(device.batches().size(), c.drawCalls) << c.what;
        // The renderer's own figure is checked against the batches the device received, so neither
        // can drift from the other.
        EXPECT_EQ(lastStats.drawCalls, c.drawCalls) << c.what;
        EXPECT_EQ(lastStats.quads, c.sprites.size()) << c.what;
        // A quad is two triangles: three sprites give 3 quads and 6 triangles, however they are
        // batched.
        EXPECT_EQ(lastStats.triangles, 2 * c.sprites.size()) << c.what;
    }
}

TEST_F(RendererTest, MergedBatchIndexesEachQuadsOwnVertices) {
    Node* root = Node::create();
    for (int i = 0; i < 3; ++i) root->addChild(Sprite::create("a.png"));
    drawFrame(root);
    const auto batches = device.batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->vertices.size(), 12u);
    // Each quad uses the pattern 0, 1, 2, 2, 1, 3 plus four for every quad before it, so the third
    // starts at 8. Without that shift all three would draw the first quad's corners.
    const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
    EXPECT_EQ(batches[0]->indices, expected);
}

TEST_F(RendererTest, SpriteBatchDrawsItsChildrenInOneCallAndFlagsStrangers) {
    SpriteBatch* batch = SpriteBatch::create("a.png");
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
        sprite->setPosition(static_cast<float>(i), 0.f);
        batch->addChild(sprite, i % 3);
    }
    drawFrame(batch);
    EXPECT_EQ(lastStats.drawCalls, 1u);
    EXPECT_EQ(lastStats.quads, 50u);
    EXPECT_TRUE(warnings.empty());

    // A sprite of another texture is still drawn, at the cost of a split, and said once.
    batch->addChild(Sprite::create("b.png"), 10);
    // Both strangers get 10, above the 0 to 2 of the fifty, so they draw together at the end and
    // cost one extra call, not two.
    batch->addChild(Sprite::create("b.png"), 10);
    EXPECT_EQ(batch->getChildrenCount(), 52u);
    EXPECT_EQ(warnings.size(), 1u);
    drawFrame(batch);
    EXPECT_EQ(lastStats.drawCalls, 2u);
    EXPECT_EQ(lastStats.quads, 52u);
}

TEST_F(RendererTest, StencilSwitchFlushesPendingGeometryFirst) {
    Texture* texture = TextureCache::getInstance().addImage("a.png");
    const Vertex quad[4] = {};
    Renderer renderer(device);
    renderer.beginFrame(FrameInfo{});
    renderer.drawQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, quad);
    renderer.setStencil(StencilPhase::WriteMask, 1, 0.5f, false);
    // This quad matches the first in texture and blend, so only the stencil switch between them
    // keeps the two from merging. The first must reach the device before the switch, or it would
    // be drawn under the new stencil state.
    renderer.drawQuad(texture, BlendFunc::ALPHA_PREMULTIPLIED, quad);
    renderer.endFrame();
    ASSERT_EQ(device.events.size(), 3u);
    EXPECT_FALSE(device.events[0].isStencil);
    EXPECT_TRUE(device.events[1].isStencil);
    EXPECT_FALSE(device.events[2].isStencil);
    EXPECT_EQ(renderer.stats().drawCalls, 2u);
}

TEST_F(RendererTest, IndicesPastTheGivenVerticesCannotReachOtherGeometry) {
    const Vertex triangle[3] = {};
    // Index 7 lies past the three vertices given. In a shared batch it could name a vertex of
    // another shape. The test asks only that each index stays below 3, not which one replaces the
    // 7.
    const uint16_t indices[3] = {0, 1, 7};
    Renderer renderer(device);
    renderer.beginFrame(FrameInfo{});
    renderer.drawTriangles(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, triangle, 3, indices, 3);
    renderer.endFrame();
    ASSERT_EQ(device.batches().size(), 1u);
    for (uint16_t index : device.batches()[0]->indices) EXPECT_LT(index, 3u);
}

TEST_F(RendererTest, ReleasedTextureFreesItsDeviceHandle) {
    Texture* texture = TextureCache::getInstance().addImage("a.png");
    ASSERT_NE(texture, nullptr);
    // The handle is read first because the texture may be gone after the release below. The
    // recorder numbers handles from 1, so 0 would mean that none was given out.
    const TextureHandle handle = texture->getHandle();
    EXPECT_NE(handle, 0u);
    TextureCache::getInstance().removeTexture(texture);
    // The pool can still hold a reference after the cache lets go, so it is emptied before the
    // device is asked what was destroyed.
    AutoreleasePool::current().clear();
    ASSERT_EQ(device.destroyed.size(), 1u);
    EXPECT_EQ(device.destroyed[0], handle);
}

} // namespace
} // namespace engine::test
