// StbImageDecoder: PNG and JPEG to RGBA through stb_image, for the browser build.
#pragma once

#include "engine/backend/ImageDecoder.h"

namespace engine::web {

// Stateless, so safe from any thread. The bytes' own signature decides the format, not the name;
// anything but a PNG or a JPEG, a truncated file and a picture with a side over MAX_SIDE are
// refused with one log line.
class StbImageDecoder final : public ImageDecoder {
public:
    static constexpr int MAX_SIDE = 16384;

    bool decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) override;
};

} // namespace engine::web
