// Draws small batches into a hidden 64 x 64 window and reads the pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <SDL.h>

#include "backends/sdl/SdlWindow.h"

using namespace engine;
using engine::sdl::SdlWindow;

namespace {

constexpr int SIDE = 64;

struct Rgb {
    int r, g, b;
};

class GlRenderDeviceTest : public ::testing::Test {
protected:
    // One window for the whole suite, kept open until the process ends: closing it unloads the
    // GL driver, whose allocations would then read as leaks of unknown origin.
    static SdlWindow& window() {
        static SdlWindow* s_window = [] {
            auto* w = new SdlWindow;
            std::string error;
            sdl::WindowOptions options;
            options.width = options.height = SIDE;
            options.hidden = true;
            options.vsync = false;
            options.resizable = false;
            if (!w->open(options, error)) ADD_FAILURE() << error;
            return w;
        }();
        return *s_window;
    }
    void SetUp() override { ASSERT_TRUE(window().isOpen()); }

    RenderDevice& device() { return m_window.device(); }

    void begin(Color4F clear = {0.f, 0.f, 0.f, 1.f}) {
        FrameInfo frame;
        frame.framebufferPixels = m_window.drawablePixels();
        frame.designVisibleSize = {SIDE, SIDE};
        frame.clearColor = clear;
        device().beginFrame(frame);
    }

    // An axis-aligned rectangle in design units (y up), sampling the whole texture.
    void rect(float x0, float y0, float x1, float y1, Color4B colour, TextureHandle texture = 0,
              BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) {
        const Vertex quad[4] = {{x0, y0, 0.f, 1.f, colour}, {x1, y0, 1.f, 1.f, colour},
                                {x0, y1, 0.f, 0.f, colour}, {x1, y1, 1.f, 0.f, colour}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        DrawBatch batch;
        batch.texture = texture;
        batch.blend = blend;
        batch.vertices = quad;
        batch.vertexCount = 4;
        batch.indices = indices;
        batch.indexCount = 6;
        device().draw(batch);
    }

    // A white-tinted rectangle showing the whole texture upright, or mirrored left to right.
    void texturedRect(float x0, float y0, float x1, float y1, TextureHandle texture, bool mirrored) {
        const float u0 = mirrored ? 1.f : 0.f, u1 = mirrored ? 0.f : 1.f;
        const Color4B white{255, 255, 255, 255};
        const Vertex quad[4] = {{x0, y0, u0, 1.f, white}, {x1, y0, u1, 1.f, white},
                                {x0, y1, u0, 0.f, white}, {x1, y1, u1, 0.f, white}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        DrawBatch batch;
        batch.texture = texture;
        batch.vertices = quad;
        batch.vertexCount = 4;
        batch.indices = indices;
        batch.indexCount = 6;
        device().draw(batch);
    }

    // Reads the frame; (x, y) in design units with y up, like the vertices.
    Rgb pixel(int x, int y) {
        if (!m_captured) {
            EXPECT_TRUE(m_window.device().readPixels(m_frame));
            m_captured = true;
        }
        const size_t i = (static_cast<size_t>(SIDE - 1 - y) * SIDE + x) * 4;
        return {m_frame.rgba[i], m_frame.rgba[i + 1], m_frame.rgba[i + 2]};
    }
    void end() {
        device().endFrame();
        m_captured = false;
    }

    TextureHandle texture(int w, int h, std::vector<uint8_t> rgba) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba = std::move(rgba);
        return device().createTexture(image);
    }

    SdlWindow& m_window = window();
    Image m_frame;
    bool m_captured = false;
};

#define EXPECT_RGB_NEAR(actual, er, eg, eb)                                                        \
    do {                                                                                           \
        const Rgb a_ = (actual);                                                                   \
        EXPECT_NEAR(a_.r, er, 3);                                                                  \
        EXPECT_NEAR(a_.g, eg, 3);                                                                  \
        EXPECT_NEAR(a_.b, eb, 3);                                                                  \
    } while (0)

TEST_F(GlRenderDeviceTest, BlendFunctionsTreatVertexColourAsStraightAlpha) {
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4F base;
        Color4B colour;
        Rgb expected;
    };
    const Case cases[] = {
        {"premultiplied, half red on black", BlendFunc::ALPHA_PREMULTIPLIED, {0, 0, 0, 1}, {255, 0, 0, 128}, {128, 0, 0}},
        {"premultiplied, half red on white", BlendFunc::ALPHA_PREMULTIPLIED, {1, 1, 1, 1}, {255, 0, 0, 128}, {255, 127, 127}},
        {"non-premultiplied, half red on white", BlendFunc::ALPHA_NON_PREMULTIPLIED, {1, 1, 1, 1}, {255, 0, 0, 128},
         {255, 127, 127}},
        {"additive, half red on grey", BlendFunc::ADDITIVE, {0.4f, 0.4f, 0.4f, 1}, {255, 0, 0, 128}, {230, 102, 102}},
        {"opaque tint", BlendFunc::ALPHA_PREMULTIPLIED, {0, 0, 0, 1}, {40, 200, 90, 255}, {40, 200, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.base);
        rect(0, 0, SIDE, SIDE, c.colour, 0, c.blend);
        EXPECT_RGB_NEAR(pixel(32, 32), c.expected.r, c.expected.g, c.expected.b);
        end();
    }
}

TEST_F(GlRenderDeviceTest, TexturesArePremultipliedOnUploadAndTintedByVertexColour) {
    // One half-transparent orange texel stretched over the window: drawn with the premultiplied
    // blend it must come out at half strength, not at full strength as a straight texture would.
    const TextureHandle orange = texture(1, 1, {200, 100, 0, 128});
    ASSERT_NE(orange, 0u);
    begin();
    rect(0, 0, SIDE, SIDE, {255, 255, 255, 255}, orange);
    EXPECT_RGB_NEAR(pixel(10, 10), 100, 50, 0);
    end();

    const TextureHandle white = texture(1, 1, {255, 255, 255, 255});
    begin();
    rect(0, 0, SIDE, SIDE, {0, 255, 0, 255}, white);  // green tint
    rect(0, 0, SIDE / 2, SIDE, {255, 255, 255, 64}, white);  // quarter opacity white over the left half
    EXPECT_RGB_NEAR(pixel(48, 10), 0, 255, 0);
    EXPECT_RGB_NEAR(pixel(16, 10), 64, 255, 64);
    end();
    device().destroyTexture(orange);
    device().destroyTexture(white);
}

TEST_F(GlRenderDeviceTest, UnscaledTexturesAtWholePixelsKeepTheirTexelsAndOthersStayFiltered) {
    // 4 x 4 texels, every one different, some partly transparent; and a black/white stripe
    // texture whose filtered pixels show at once whether neighbouring texels were mixed.
    std::vector<uint8_t> distinct;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            distinct.insert(distinct.end(), {static_cast<uint8_t>(30 + 50 * i), static_cast<uint8_t>(20 + 60 * j), 200,
                                             static_cast<uint8_t>(255 - 40 * i - 10 * j)});
    const TextureHandle texels = texture(4, 4, distinct);
    std::vector<uint8_t> stripes;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = i % 2 ? 255 : 0;
            stripes.insert(stripes.end(), {c, c, c, 255});
        }
    const TextureHandle striped = texture(4, 4, stripes);
    ASSERT_NE(texels, 0u);
    ASSERT_NE(striped, 0u);

    // What a texel must come out as over black: its premultiplied colour, to the unit.
    auto expected = [&](int i, int j) {
        const uint8_t* t = &distinct[static_cast<size_t>(j * 4 + i) * 4];
        auto pre = [&](int c) { return (c * t[3] + 127) / 255; };
        return Rgb{pre(t[0]), pre(t[1]), pre(t[2])};
    };
    struct Case {
        const char* name;
        float x, y;
        bool mirrored;
    };
    for (const Case c : {Case{"at whole pixels", 10.f, 20.f, false}, Case{"mirrored at whole pixels", 30.f, 5.f, true}}) {
        SCOPED_TRACE(c.name);
        begin();
        texturedRect(c.x, c.y, c.x + 4, c.y + 4, texels, c.mirrored);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const Rgb want = expected(c.mirrored ? 3 - i : i, j);
                const Rgb got = pixel(static_cast<int>(c.x) + i, static_cast<int>(c.y) + 3 - j);
                EXPECT_EQ(got.r, want.r) << i << "," << j;
                EXPECT_EQ(got.g, want.g) << i << "," << j;
                EXPECT_EQ(got.b, want.b) << i << "," << j;
            }
        end();
    }

    // Half a pixel off, or magnified, the stripes must still blend into greys; right after a
    // whole-pixel draw of the same texture, which must not leave it unfiltered.
    struct Blended {
        const char* name;
        float x0, x1;
        int probeX;
    };
    for (const Blended c : {Blended{"half a pixel off", 10.5f, 14.5f, 12}, Blended{"magnified twice", 10.f, 18.f, 13}}) {
        SCOPED_TRACE(c.name);
        begin();
        texturedRect(40, 40, 44, 44, striped, false);
        texturedRect(c.x0, 10, c.x1, 14, striped, false);
        EXPECT_EQ(pixel(41, 41).r, 255);  // the whole-pixel draw itself is exact
        const int grey = pixel(c.probeX, 12).r;
        EXPECT_GT(grey, 30);
        EXPECT_LT(grey, 225);
        end();
    }
    device().destroyTexture(texels);
    device().destroyTexture(striped);
}

TEST_F(GlRenderDeviceTest, ImagesWithoutPixelsGiveNoTexture) {
    Image sizeOnly;
    sizeOnly.width = 16;
    sizeOnly.height = 16;
    EXPECT_EQ(device().createTexture(sizeOnly), 0u);
    EXPECT_EQ(device().createTexture(Image{}), 0u);
}

TEST_F(GlRenderDeviceTest, AContextLossKeepsEveryHandleAndRestoreUploadsTheKeptTexturesAgain) {
    gl::GlRenderDevice& gl = m_window.device();
    gl.setKeepImagesForRestore(true);
    const TextureHandle red = texture(1, 1, {255, 0, 0, 255});
    ASSERT_NE(red, 0u);

    // The context goes: the device draws nothing and forgets every GL name, but a texture made
    // now still gets its handle (a load finishing during the loss).
    gl.contextLost();
    EXPECT_TRUE(gl.isContextLost());
    const TextureHandle green = texture(1, 1, {0, 255, 0, 255});
    ASSERT_NE(green, 0u);
    EXPECT_NE(green, red);
    EXPECT_EQ(gl.keptImageBytes(), 8u);

    // The context comes back (here the same one, whose old objects are simply never used
    // again): both textures draw under the handles the engine held all along.
    std::string error;
    ASSERT_TRUE(gl.restore(&SDL_GL_GetProcAddress, error)) << error;
    EXPECT_FALSE(gl.isContextLost());
    begin();
    rect(0, 0, SIDE / 2, SIDE, {255, 255, 255, 255}, red);
    rect(SIDE / 2, 0, SIDE, SIDE, {255, 255, 255, 255}, green);
    EXPECT_RGB_NEAR(pixel(10, 10), 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(50, 10), 0, 255, 0);
    end();
    device().destroyTexture(red);
    device().destroyTexture(green);
    EXPECT_EQ(gl.keptImageBytes(), 0u);

    // Without kept images a texture made before the loss comes back blank: vertex colour only.
    gl.setKeepImagesForRestore(false);
    const TextureHandle blue = texture(1, 1, {0, 0, 255, 255});
    gl.contextLost();
    ASSERT_TRUE(gl.restore(&SDL_GL_GetProcAddress, error)) << error;
    begin();
    rect(0, 0, SIDE, SIDE, {255, 255, 255, 255}, blue);
    EXPECT_RGB_NEAR(pixel(10, 10), 255, 255, 255);
    end();
    device().destroyTexture(blue);
}

TEST_F(GlRenderDeviceTest, ReadPixelsReturnsRowsTopDown) {
    begin();
    rect(0, SIDE / 2, SIDE, SIDE, {255, 0, 0, 255});  // the upper half in design units
    Image frame;
    ASSERT_TRUE(m_window.device().readPixels(frame));
    ASSERT_EQ(frame.width, SIDE);
    EXPECT_EQ(frame.rgba[0], 255);  // first row of the image is the top of the window
    EXPECT_EQ(frame.rgba[(static_cast<size_t>(SIDE - 1) * SIDE) * 4], 0);
    end();
}

// Quadrants as seen in design units: left/right, bottom/top.
struct Quadrants {
    bool bottomLeft, bottomRight, topLeft, topRight;
};

TEST_F(GlRenderDeviceTest, MasksNestInvertAndRestore) {
    const float H = SIDE / 2.f;
    auto leftHalf = [&] { rect(0, 0, H, SIDE, {255, 255, 255, 255}); };
    auto bottomHalf = [&] { rect(0, 0, SIDE, H, {255, 255, 255, 255}); };
    auto content = [&] { rect(0, 0, SIDE, SIDE, {255, 255, 255, 255}); };
    struct Case {
        const char* name;
        std::function<void()> draw;
        Quadrants lit;
    };
    // Writes level `level` from `shape`, then lets the following draws test against it.
    auto mask = [&](int level, bool inverted, const std::function<void()>& shape) {
        device().setStencil(StencilPhase::WriteMask, level, 0.f, inverted);
        shape();
        device().setStencil(StencilPhase::DrawContent, level, 0.f, inverted);
    };
    auto pop = [&](int level) { device().setStencil(StencilPhase::Pop, level, 0.f, false); };
    const Case cases[] = {
        {"one level", [&] { mask(1, false, leftHalf); content(); pop(1); }, {true, false, true, false}},
        {"inverted", [&] { mask(1, true, leftHalf); content(); pop(1); }, {false, true, false, true}},
        {"nested: inner content only where both masks are",
         [&] { mask(1, false, leftHalf); mask(2, false, bottomHalf); content(); pop(2); pop(1); },
         {true, false, false, false}},
        {"nested inverted inside a plain mask",
         [&] { mask(1, false, leftHalf); mask(2, true, bottomHalf); content(); pop(2); pop(1); },
         {false, false, true, false}},
        {"popping the inner level tests the outer one again",
         [&] { mask(1, false, leftHalf); mask(2, false, bottomHalf); pop(2); content(); pop(1); },
         {true, false, true, false}},
        {"after the last pop everything draws", [&] { mask(1, false, leftHalf); pop(1); content(); },
         {true, true, true, true}},
        // The frames before left the left half marked; a new mask must not see that.
        {"a mask starts from a clear plane in a later frame", [&] { mask(1, true, bottomHalf); content(); pop(1); },
         {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        c.draw();
        auto lit = [&](int x, int y) { return pixel(x, y).r > 128; };
        EXPECT_EQ(lit(16, 16), c.lit.bottomLeft);
        EXPECT_EQ(lit(48, 16), c.lit.bottomRight);
        EXPECT_EQ(lit(16, 48), c.lit.topLeft);
        EXPECT_EQ(lit(48, 48), c.lit.topRight);
        end();
    }
}

TEST_F(GlRenderDeviceTest, MaskKeepsOnlyStencilTexelsAboveTheThreshold) {
    // A stencil picture whose left half is opaque, right quarter at alpha 0.4 and the rest clear;
    // two texels per step so that filtering leaves flat stretches to sample.
    std::vector<uint8_t> texels;
    for (uint8_t a : {255, 255, 255, 255, 0, 0, 102, 102}) texels.insert(texels.end(), {255, 255, 255, a});
    const TextureHandle stencil = texture(8, 1, texels);
    struct Case {
        float threshold;
        bool litAtHalfAlpha;
    };
    for (const Case c : {Case{0.f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.threshold);
        begin();
        device().setStencil(StencilPhase::WriteMask, 1, c.threshold, false);
        rect(0, 0, SIDE, SIDE, {255, 255, 255, 255}, stencil);
        device().setStencil(StencilPhase::DrawContent, 1, c.threshold, false);
        rect(0, 0, SIDE, SIDE, {255, 255, 255, 255});
        device().setStencil(StencilPhase::Pop, 1, c.threshold, false);
        EXPECT_GT(pixel(4, 32).r, 128);
        EXPECT_LT(pixel(40, 32).r, 128);  // texel with alpha 0
        EXPECT_EQ(pixel(56, 32).r > 128, c.litAtHalfAlpha);
        end();
    }
    device().destroyTexture(stencil);
}

} // namespace

namespace {

// The same shaders on an OpenGL ES 2 context, as a phone would give: textured, tinted, masked.
TEST(GlRenderDeviceEs2, DrawsWithTheSameShaders) {
    static SdlWindow* const window = new SdlWindow;  // kept until exit, like the desktop suite's window
    sdl::WindowOptions options;
    options.width = options.height = SIDE;
    options.hidden = true;
    options.vsync = false;
    options.gles = true;
    std::string error;
    ASSERT_TRUE(window->open(options, error)) << error;
    ASSERT_TRUE(window->device().isGles());
    RenderDevice& device = window->device();
    FrameInfo frame;
    frame.framebufferPixels = window->drawablePixels();
    frame.designVisibleSize = {SIDE, SIDE};
    device.beginFrame(frame);
    Image white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    const TextureHandle texture = device.createTexture(white);
    ASSERT_NE(texture, 0u);
    const Color4B red{255, 0, 0, 255};
    const Vertex quad[4] = {{0, 0, 0, 1, red}, {SIDE / 2.f, 0, 1, 1, red}, {0, SIDE, 0, 0, red}, {SIDE / 2.f, SIDE, 1, 0, red}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    DrawBatch batch;
    batch.texture = texture;
    batch.vertices = quad;
    batch.vertexCount = 4;
    batch.indices = indices;
    batch.indexCount = 6;
    device.draw(batch);
    Image pixels;
    ASSERT_TRUE(window->device().readPixels(pixels));
    const auto at = [&](int x) { return pixels.rgba[(32 * SIDE + x) * 4]; };
    EXPECT_EQ(at(8), 255);  // left half red
    EXPECT_EQ(at(56), 0);
    device.endFrame();
}

} // namespace
