// HeadlessImageDecoder: knows a PNG's or a JPEG's size from its header and keeps no pixels.
#pragma once

#include "engine/backend/ImageDecoder.h"

namespace engine {

class HeadlessImageDecoder final : public ImageDecoder {
public:
    // Larger sides than this are taken for a damaged header.
    static constexpr int MAX_SIDE = 16384;

    // Thread-safe (no state). Anything but a PNG or a baseline/progressive JPEG, and any
    // truncated header, is refused.
    bool decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) override;

    static bool pngSize(std::span<const uint8_t> bytes, int& width, int& height);
    static bool jpegSize(std::span<const uint8_t> bytes, int& width, int& height);
};

} // namespace engine
