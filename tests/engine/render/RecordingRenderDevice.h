// A render device for tests: hands out texture handles and records every batch and stencil
// switch in the order the renderer issued them.
#pragma once

#include <string>
#include <vector>

#include "engine/backend/RenderDevice.h"

namespace engine::test {

class RecordingRenderDevice final : public RenderDevice {
public:
    struct Batch {
        TextureHandle texture = 0;
        BlendFunc blend;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    struct Stencil {
        StencilPhase phase;
        int level;
        float threshold;
        bool inverted;
    };
    // One entry per device call: either a batch or a stencil switch.
    struct Event {
        bool isStencil = false;
        Batch batch;
        Stencil stencil{};
    };

    const char* name() const override { return "recording"; }
    // Every texture gets a handle, pixels or not, so that tests can tell textures apart.
    TextureHandle createTexture(const Image&) override { return ++m_lastHandle; }
    void destroyTexture(TextureHandle handle) override { destroyed.push_back(handle); }
    void beginFrame(const FrameInfo&) override { events.clear(); }
    void draw(const DrawBatch& batch) override {
        Event event;
        event.batch.texture = batch.texture;
        event.batch.blend = batch.blend;
        event.batch.vertices.assign(batch.vertices, batch.vertices + batch.vertexCount);
        event.batch.indices.assign(batch.indices, batch.indices + batch.indexCount);
        events.push_back(std::move(event));
    }
    void setStencil(StencilPhase phase, int level, float threshold, bool inverted) override {
        Event event;
        event.isStencil = true;
        event.stencil = {phase, level, threshold, inverted};
        events.push_back(std::move(event));
    }
    void endFrame() override { ++frames; }

    std::vector<const Batch*> batches() const {
        std::vector<const Batch*> out;
        for (const Event& e : events)
            if (!e.isStencil) out.push_back(&e.batch);
        return out;
    }

    std::vector<Event> events;
    std::vector<TextureHandle> destroyed;
    int frames = 0;

private:
    TextureHandle m_lastHandle = 0;
};

} // namespace engine::test
