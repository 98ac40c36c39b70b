// The recording reader fed arbitrary bytes (gravok-sim --replay reads files from anywhere): what
// it accepts must hold together (frames in order and within the limit, a bounded count) and
// read back the same from its own text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/event/InputLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputLog log;
    std::string error, warning;
    if (!engine::InputLog::parse(text, log, error, &warning)) {
        if (error.empty() || !log.events.empty()) __builtin_trap();
        return 0;
    }
    if (log.events.size() > engine::InputLog::MAX_EVENTS) __builtin_trap();
    for (size_t i = 0; i < log.events.size(); ++i) {
        if (log.events[i].frame > engine::InputLog::MAX_FRAME) __builtin_trap();
        if (i > 0 && log.events[i].frame < log.events[i - 1].frame) __builtin_trap();
    }
    // What was accepted is what its own text says: written and read again, it is the same log.
    engine::InputLog again;
    std::string againError, againWarning;
    if (!engine::InputLog::parse(log.toText(), again, againError, &againWarning)) __builtin_trap();
    if (again.seed != log.seed || !(again.frameSize == log.frameSize) || again.events != log.events) __builtin_trap();
    if (!againWarning.empty()) __builtin_trap();
    return 0;
}
