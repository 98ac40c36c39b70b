/*
 * Gathers triangles into one vertex and one index array and sends them to the device as late as
 * possible. drawQuad goes through drawTriangles, which flushes first when the texture or blend
 * changes or the indices would overflow, then appends. m_texture and m_blend describe the geometry
 * already waiting, so they may change only after that flush. Calls run beginFrame, draws and
 * stencil changes, endFrame.
 */
#include "engine/render/Renderer.h"

#include <limits>

#include "engine/render/Texture.h"

namespace engine {
namespace {
// Indices are 16-bit, so a batch holds at most this many vertices.
constexpr uint32_t MAX_BATCH_VERTICES = std::numeric_limits<uint16_t>::max();
}

Renderer::Renderer(RenderDevice& device) : m_device(device) {
    // Room for 1024 quads; clear() keeps the capacity, so later frames reuse it.
    m_vertices.reserve(4 * 1024);
    m_indices.reserve(6 * 1024);
}

void Renderer::beginFrame(const FrameInfo& frame) {
    m_vertices.clear();
    m_indices.clear();
    m_stats = {};
    m_device.beginFrame(frame);
}

void Renderer::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&quad)[4]) {
    // The two triangles share the diagonal from bottom-right (1) to top-left (2).
    static constexpr uint16_t QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, blend, quad, 4, QUAD_INDICES, 6);
    // drawTriangles counted two triangles; a quad is also counted as such.
    ++m_stats.quads;
}

void Renderer::drawTriangles(const Texture* texture, BlendFunc blend, const Vertex* vertices, uint32_t vertexCount,
                             const uint16_t* indices, uint32_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount < 3) return;
    if (vertexCount > MAX_BATCH_VERTICES) return;  // cannot be indexed; no caller builds such meshes
    const TextureHandle handle = texture ? texture->getHandle() : 0;
    if (!m_vertices.empty() &&
        (handle != m_texture || !(blend == m_blend) || m_vertices.size() + vertexCount > MAX_BATCH_VERTICES))
        flush();
    m_texture = handle;
    m_blend = blend;

    const auto base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    // A trailing incomplete triangle is dropped: 8 indices give 6 usable ones, two triangles.
    const uint32_t usable = indexCount - indexCount % 3;
    for (uint32_t i = 0; i < usable; ++i) {
        // An index past the given vertices would read another node's geometry; drop it to vertex 0.
        const uint32_t index = indices[i] < vertexCount ? indices[i] : 0;
        // Indices are rebased onto the batch: with 4 vertices waiting, a quad's 0, 1, 2, 2, 1, 3
        // becomes 4, 5, 6, 6, 5, 7. The size check above keeps the sum within 16 bits.
        m_indices.push_back(static_cast<uint16_t>(base + index));
    }
    m_stats.triangles += usable / 3;
}

void Renderer::setStencil(StencilPhase phase, int level, float alphaThreshold, bool inverted) {
    // Waiting geometry was submitted under the old stencil state and must be drawn before the
    // device changes it.
    flush();
    m_device.setStencil(phase, level, alphaThreshold, inverted);
}

void Renderer::endFrame() {
    flush();
    m_device.endFrame();
}

void Renderer::flush() {
    if (m_vertices.empty()) return;
    DrawBatch batch;
    batch.texture = m_texture;
    batch.blend = m_blend;
    // These pointers refer to the renderer's own arrays, which are cleared right after the draw
    // call.
    batch.vertices = m_vertices.data();
    batch.vertexCount = static_cast<uint32_t>(m_vertices.size());
    batch.indices = m_indices.data();
    batch.indexCount = static_cast<uint32_t>(m_indices.size());
    m_device.draw(batch);
    ++m_stats.drawCalls;
    m_vertices.clear();
    m_indices.clear();
}

} // namespace engine
