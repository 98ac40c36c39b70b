// The OpenGL render device: draws the engine's batches with ES 2 compatible shaders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/gl/GlFunctions.h"
#include "engine/backend/RenderDevice.h"

namespace engine::gl {

class GlRenderDevice final : public RenderDevice {
public:
    GlRenderDevice() = default;
    ~GlRenderDevice() override;
    GlRenderDevice(const GlRenderDevice&) = delete;
    GlRenderDevice& operator=(const GlRenderDevice&) = delete;

    // Needs the GL context current; `loader` finds its entry points. On failure `error` says
    // why in one line.
    bool init(ProcLoader loader, std::string& error);
    // Releases the GL objects while the context is still current.
    void shutdown();

    // A context can be lost (a browser's GPU process restarts, a phone's driver resets), and
    // every GL object with it. With kept images on, the device holds a copy of each texture's
    // pixels (as much memory again as the textures) so that restore() can build them all anew;
    // without it, textures made before a loss stay blank afterwards.
    void setKeepImagesForRestore(bool keep) { m_keepImages = keep; }
    // The context and all its objects are gone: nothing is drawn until restore(). Textures made
    // meanwhile get their handles and are uploaded by restore() (when images are kept).
    void contextLost();
    // With a new context current: the programs, buffers and every kept texture again, under the
    // handles the engine already holds. False with `error` set when the context cannot be used.
    bool restore(ProcLoader loader, std::string& error);
    bool isContextLost() const { return m_lost; }
    size_t keptImageBytes() const;

    const char* name() const override { return "opengl"; }
    TextureHandle createTexture(const Image& image) override;
    void destroyTexture(TextureHandle handle) override;
    void beginFrame(const FrameInfo& frame) override;
    void draw(const DrawBatch& batch) override;
    void setStencil(StencilPhase phase, int level, float alphaThreshold, bool inverted) override;
    void endFrame() override;

    // Reads the framebuffer of the frame just drawn (before the swap) into a top-down RGBA image.
    bool readPixels(Image& out);
    uint32_t drawCallsThisFrame() const { return m_drawCalls; }
    const std::string& rendererName() const { return m_rendererName; }
    bool isGles() const { return !m_bgraUpload; }

    // Stencil bits give one plane per mask level, so nested and inverted masks combine freely.
    static constexpr int MAX_MASK_LEVELS = 8;

private:
    struct Program {
        GLuint id = 0;
        GLint projection = -1;
        GLint texture = -1;
        GLint alphaThreshold = -1;
    };
    bool buildProgram(Program& program, const char* fragmentBody, std::string& error);
    void useProgram(const Program& program);
    void applyBlend(BlendFunc blend);
    void applyContentTest(int level);
    // Whether every triangle of the batch maps window pixels onto texels one to one (moved by
    // whole texels, possibly mirrored): each pixel centre then lands on a texel centre.
    bool mapsPixelsOntoTexelCentres(const DrawBatch& batch, int textureWidth, int textureHeight) const;

    struct TextureInfo {
        GLuint id = 0;  // 0 while the context is lost
        int width = 0;
        int height = 0;
        bool nearest = false;  // the filter currently set on it
        std::vector<uint8_t> kept;  // the uploaded (premultiplied) pixels, when images are kept
    };
    // The GL objects of the context: made by init() and restore().
    bool createObjects(std::string& error);
    GLuint upload(const TextureInfo& info);
    void applyFilter(TextureInfo* texture, const DrawBatch& batch);

    GlFunctions m_gl;
    bool m_ready = false;
    bool m_bgraUpload = false;
    std::string m_rendererName;
    Program m_drawProgram;
    Program m_maskProgram;
    const Program* m_currentProgram = nullptr;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLuint m_whiteTexture = 0;
    GLuint m_boundTexture = 0;
    // The engine's handles are the device's own, not GL's names, so they outlive a lost context.
    std::unordered_map<TextureHandle, TextureInfo> m_textures;
    TextureHandle m_nextHandle = 1;
    bool m_keepImages = false;
    bool m_lost = false;
    BlendFunc m_blend;
    bool m_blendKnown = false;

    int m_framebufferWidth = 0;
    int m_framebufferHeight = 0;
    float m_projection[4] = {1.f, 1.f, -1.f, -1.f};  // scale x, scale y, offset x, offset y
    float m_pixelsPerUnitX = 1.f;
    float m_pixelsPerUnitY = 1.f;
    bool m_writingMask = false;
    float m_maskThreshold = 0.f;
    std::array<bool, MAX_MASK_LEVELS + 1> m_levelInverted{};
    uint32_t m_drawCalls = 0;
};

} // namespace engine::gl
