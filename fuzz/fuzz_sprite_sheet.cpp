// Sprite-sheet parsing from bytes: no crash, and every frame that comes out is drawable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/resource/SpriteFrameCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input, so the sink is in place before anything is parsed.
    static const bool quiet = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::SpriteFrameCache::Sheet sheet;
    // A failed parse must hand back no frames; a successful one may still hold none.
    if (!engine::SpriteFrameCache::parseSheet(bytes, "fuzz", sheet) && !sheet.frames.empty()) __builtin_trap();
    for (const auto& frame : sheet.frames) {
        const engine::Rect& r = frame.rect;
        // Offsets may be negative but must be finite. A NaN size needs no test of its own, because
        // it fails the comparison with zero. A 16 by 16 rect in a 20 by 16 source passes; in a 12
        // by 16 source it traps.
        const bool sane = std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && r.origin.x >= 0.f && r.origin.y >= 0.f &&
                          r.size.width > 0.f && r.size.height > 0.f && std::isfinite(frame.offset.x) &&
                          std::isfinite(frame.offset.y) && frame.sourceSize.width >= r.size.width &&
                          frame.sourceSize.height >= r.size.height;
        if (!sane) __builtin_trap();
    }
    // The brace strings on their own, as the bytes are.
    engine::Rect rect;
    (void)engine::SpriteFrameCache::parseRect(bytes, rect);
    return 0;
}
