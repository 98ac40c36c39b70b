// The sound file check fed arbitrary bytes: an answer for every input without reading outside
// it, and an Ogg stream it passes must fail once its last byte is gone. What it passes goes on to
// the mixer's decoder, as on the desktop, which must hand back whole frames or nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that ASan sees a read one byte too far.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string problem = engine::SoundFile::problem(bytes);
    (void)engine::SoundFile::oggProblem(bytes);
    (void)engine::SoundFile::wavProblem(bytes);
    if (problem.empty() && size >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        // Cutting a whole stream short must be noticed: that is what the check is for.
        const std::span<const uint8_t> cut(bytes.data(), size - 1);
        if (engine::SoundFile::problem(cut).empty()) __builtin_trap();
    }
    if (problem.empty()) {
        std::string error;
        const auto sound = engine::SoundDecoder::decode(bytes, error);
        if (sound && (sound->channels < 1 || sound->channels > 2 || sound->samples.size() % sound->channels != 0))
            __builtin_trap();
    }
    return 0;
}
