// Encodes canvases as PNG (libpng) and JPEG (libjpeg), and reads a PNG's size back for checks.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct ImageSize {
    int width = 0;
    int height = 0;
};

class ImageWriter {
public:
    static std::optional<std::vector<uint8_t>> encodePng(const Canvas& canvas);
    // JPEG has no alpha: the picture is laid over `matte` first.
    static std::optional<std::vector<uint8_t>> encodeJpeg(const Canvas& canvas, int quality, Rgba matte);
    // Size from the PNG signature and IHDR chunk; empty for anything that is not a PNG.
    static std::optional<ImageSize> pngSize(const std::vector<uint8_t>& bytes);
    // Decodes the whole picture, as a program that shows it does: "" when every byte is sound,
    // otherwise what is wrong in a few words (a file cut short, a flipped bit its checksums or
    // its entropy coding catch). A header alone says nothing of the rest.
    static std::string pngProblem(const std::vector<uint8_t>& bytes);
    static std::string jpegProblem(const std::vector<uint8_t>& bytes);
};

} // namespace assetgen
