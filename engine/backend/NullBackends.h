// Null implementations of every backend interface, chosen explicitly by name (the Engine
// picks them for any backend the app leaves unset).
#pragma once

#include "engine/backend/AudioDevice.h"
#include "engine/backend/FontRasterizer.h"
#include "engine/backend/ImageDecoder.h"
#include "engine/backend/RenderDevice.h"

namespace engine {

class NullRenderDevice final : public RenderDevice {
public:
    const char* name() const override { return "null"; }
    TextureHandle createTexture(const Image&) override { return 0; }
    void destroyTexture(TextureHandle) override {}
    void beginFrame(const FrameInfo&) override {}
    void draw(const DrawBatch&) override {}
    void setStencil(StencilPhase, int, float, bool) override {}
    void endFrame() override {}
};

// Knows nothing: every decode fails, so textures cannot be created from files.
class NullImageDecoder final : public ImageDecoder {
public:
    bool decode(std::span<const uint8_t>, std::string_view, Image&) override { return false; }
};

// Reports a size of 0.6 em per UTF-8 code point and one line per '\n', no pixels.
class NullFontRasterizer final : public FontRasterizer {
public:
    bool render(const TextRequest& request, Image& out) override;
};

class NullAudioDevice final : public AudioDevice {
public:
    const char* name() const override { return "null"; }
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return false; }
    void setMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool) override { return 0; }
    void stopEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}
};

} // namespace engine
