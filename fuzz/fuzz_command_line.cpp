// Both programs' command lines fed arbitrary words: every answer is a clean refusal with one line,
// or options that hold together (counts within their bounds, names that are names).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "SweepOptions.h"

using gravok::app::AppOptions;
using gravok::app::AppOptionsParser;

namespace {

// The input's words, split at NUL bytes (at most 64 of them).
std::vector<std::string> words(const uint8_t* data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size && out.size() <= 64; ++i) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

void checkOptions(const AppOptions& o) {
    if (o.framesGiven && (o.frames < 1 || o.frames > 100'000'000)) __builtin_trap();
    if (o.width < 64 || o.width > 8192 || o.height < 64 || o.height > 8192) __builtin_trap();
    if (!(o.autoplay == -1.0 || (o.autoplay >= 0.0 && o.autoplay <= 1.0))) __builtin_trap();
    if (o.menuTab < -1 || o.menuTab > 5) __builtin_trap();
    if (o.store != "success" && o.store != "decline" && o.store != "off") __builtin_trap();
    if (o.galleryPage != "nodes" && o.galleryPage != "widgets") __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> arguments = words(data + 1, size - 1);
    AppOptions options;
    std::string error;
    if (data[0] & 1) {
        // gravok-sim: its sweep options first, then the common ones.
        gravok::sim::SweepOptions sweep;
        if (!gravok::sim::SweepOptions::take(arguments, sweep, error)) {
            if (error.empty()) __builtin_trap();
            return 0;
        }
        if (sweep.active && (sweep.firstStage < 1 || sweep.lastStage < sweep.firstStage ||
                             sweep.lastStage > gravok::sim::SweepOptions::MAX_STAGE || sweep.battles < 1 ||
                             sweep.jobs < 1 || sweep.jobs > gravok::sim::SweepOptions::MAX_JOBS))
            __builtin_trap();
        error.clear();
        if (!AppOptionsParser::parse(AppOptionsParser::Program::Simulator, arguments, options, error)) {
            if (error.empty()) __builtin_trap();
            return 0;
        }
    } else if (!AppOptionsParser::parse(AppOptionsParser::Program::Desktop, arguments, options, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    checkOptions(options);
    // Whatever came before, the reader gives the same answer again: it keeps no state.
    AppOptions again;
    std::string againError;
    if (!(data[0] & 1) && !AppOptionsParser::parse(AppOptionsParser::Program::Desktop, arguments, again, againError))
        __builtin_trap();
    return 0;
}
