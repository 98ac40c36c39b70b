/*
 * Turns the bytes of a PNG or JPEG into tightly packed RGBA, four bytes a pixel. The signature is
 * checked first, then the size given in the header, and the pixels are decoded last, so a bad file
 * is turned away before any large allocation. A refusal logs one line and leaves the output reset.
 */
#include "backends/web/StbImageDecoder.h"

#include <climits>
#include <cstring>
#include <string>

#include "backends/web/StbLibraries.h"
#include "engine/base/Log.h"

namespace engine::web {

namespace {

bool isPng(std::span<const uint8_t> b) {
    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), SIGNATURE, 8) == 0;
}

bool isJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

} // namespace

bool StbImageDecoder::decode(std::span<const uint8_t> bytes, std::string_view nameHint, Image& out) {
    out = Image{};
    // stb takes the length as an int, so longer input is refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX) || !(isPng(bytes) || isJpeg(bytes))) {
        logWarning("image " + std::string(nameHint) + " is neither a PNG nor a JPEG");
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header first: a damaged size must not make stb allocate gigabytes.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > MAX_SIDE || height > MAX_SIDE) {
        logWarning("image " + std::string(nameHint) + " has a damaged header");
        return false;
    }
    // The final 4 asks for four channels whatever the file holds; a 2 x 3 picture therefore copies
    // 24 bytes below.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) {
        logWarning("image " + std::string(nameHint) + " could not be decoded: " + stbi_failure_reason());
        return false;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

} // namespace engine::web
