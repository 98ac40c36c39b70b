// The headless image decoder reads only a PNG's or a JPEG's header: whatever it accepts must
// have a plausible size, and it must never read past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/headless/HeadlessImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that ASan sees a read one byte too far.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::span<const uint8_t> view(bytes);
    constexpr int MAX = engine::HeadlessImageDecoder::MAX_SIDE;
    int width = -1, height = -1;
    if (engine::HeadlessImageDecoder::pngSize(view, width, height) &&
        (width <= 0 || height <= 0 || width > MAX || height > MAX))
        __builtin_trap();
    width = height = -1;
    if (engine::HeadlessImageDecoder::jpegSize(view, width, height) &&
        (width <= 0 || height <= 0 || width > MAX || height > MAX))
        __builtin_trap();
    engine::HeadlessImageDecoder decoder;
    engine::Image image;
    if (decoder.decode(view, "fuzz.png", image) && (image.width <= 0 || image.height <= 0)) __builtin_trap();
    return 0;
}
