// Backend interface: turns encoded PNG/JPEG bytes into an Image.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/backend/Image.h"

namespace engine {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Called on the texture cache's worker thread as well as the main thread, so it must not
    // touch the scene graph or any engine singleton. Returns false (and leaves `out` invalid)
    // for bytes it cannot decode.
    virtual bool decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) = 0;
};

} // namespace engine
