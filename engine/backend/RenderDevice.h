// Backend interface: the GPU side of drawing. The engine's Renderer batches quads and triangles
// by texture and blend function and hands finished batches to the device.
#pragma once

#include <cstdint>

#include "engine/backend/Image.h"
#include "engine/math/Color.h"
#include "engine/math/Size.h"

namespace engine {

using TextureHandle = uint32_t;  // 0 means "no texture": draw the vertex colours only

// Blend factors, named after the usual GL factors; the device maps them onto its API.
enum class BlendFactor : uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusSrcColor, DstAlpha };

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc ALPHA_PREMULTIPLIED;      // One, OneMinusSrcAlpha (textures are premultiplied on upload)
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SrcAlpha, OneMinusSrcAlpha
    static const BlendFunc ADDITIVE;                 // SrcAlpha, One
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};

// One vertex in design (world) units; colour is straight RGBA, the device premultiplies when the
// blend function expects it.
struct Vertex {
    float x, y;
    float u, v;
    Color4B color;
};

struct DrawBatch {
    TextureHandle texture = 0;
    BlendFunc blend;
    const Vertex* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;  // triangles
    uint32_t indexCount = 0;
};

// Stencil masking, nested: level 1 is the outermost mask.
enum class StencilPhase : uint8_t {
    WriteMask,    // following batches write `level` into the stencil where alpha > threshold, no colour
    DrawContent,  // following batches draw only where the stencil is >= level (or < level if inverted)
    Pop,          // the mask at `level` is done; restore testing against level - 1 (0: no masking)
};

struct FrameInfo {
    Size framebufferPixels;   // the window's drawable size
    Size designVisibleSize;   // visible size in design units (projection covers 0..w, 0..h)
    Color4F clearColor;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual const char* name() const = 0;
    // Main thread. Returns 0 when the image has no pixels (headless) or upload failed; the
    // texture still knows its size on the engine side.
    virtual TextureHandle createTexture(const Image& image) = 0;
    virtual void destroyTexture(TextureHandle handle) = 0;
    virtual void beginFrame(const FrameInfo& frame) = 0;
    virtual void draw(const DrawBatch& batch) = 0;
    virtual void setStencil(StencilPhase phase, int level, float alphaThreshold, bool inverted) = 0;
    virtual void endFrame() = 0;
};

} // namespace engine
