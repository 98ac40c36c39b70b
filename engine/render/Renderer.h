// Collects the draw calls of one frame's visit, batching consecutive geometry that shares a
// texture and a blend function, and hands the batches to the RenderDevice.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/backend/RenderDevice.h"

namespace engine {

class Texture;

struct RenderStats {
    uint32_t drawCalls = 0;   // batches handed to the device
    uint32_t quads = 0;       // quads submitted
    uint32_t triangles = 0;   // triangles submitted (quads count two)
};

class Renderer {
public:
    explicit Renderer(RenderDevice& device);

    void beginFrame(const FrameInfo& frame);
    // Four vertices in the order bottom-left, bottom-right, top-left, top-right.
    void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&quad)[4]);
    // Arbitrary triangles (radial progress, nine-slice, armature meshes).
    void drawTriangles(const Texture* texture, BlendFunc blend, const Vertex* vertices, uint32_t vertexCount,
                       const uint16_t* indices, uint32_t indexCount);
    // Mask nesting: flushes pending geometry before switching the stencil phase.
    void setStencil(StencilPhase phase, int level, float alphaThreshold, bool inverted);
    void endFrame();

    // Flushes the pending batch to the device (called on texture/blend/stencil changes and at the end).
    void flush();
    const RenderStats& stats() const { return m_stats; }
    RenderDevice& device() { return m_device; }

private:
    RenderDevice& m_device;
    TextureHandle m_texture = 0;
    BlendFunc m_blend;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    RenderStats m_stats;
};

} // namespace engine
