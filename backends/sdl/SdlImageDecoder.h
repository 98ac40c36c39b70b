// PNG and JPEG decoding through SDL_image, safe to call from the texture cache's worker thread.
#pragma once

#include "engine/backend/ImageDecoder.h"

namespace engine::sdl {

class SdlImageDecoder final : public ImageDecoder {
public:
    // Initialises the PNG and JPEG loaders once, on the thread that constructs the decoder.
    SdlImageDecoder();
    ~SdlImageDecoder() override;
    SdlImageDecoder(const SdlImageDecoder&) = delete;
    SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

    bool decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) override;

    // Writes a top-down RGBA image as a PNG file; false (with a log line) when it cannot.
    static bool savePng(const Image& image, const std::string& path);

private:
    bool m_initialised = false;
};

} // namespace engine::sdl
