// Decoded picture handed from a decoder or a text rasteriser to the render device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    // Straight (non-premultiplied) RGBA8, row 0 at the top. Empty when a backend only knows the
    // size (the headless backend reads PNG headers and never keeps pixels).
    std::vector<uint8_t> rgba;

    bool valid() const { return width > 0 && height > 0; }
    bool hasPixels() const { return rgba.size() == static_cast<size_t>(width) * height * 4; }
};

} // namespace engine
