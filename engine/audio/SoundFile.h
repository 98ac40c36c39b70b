// SoundFile: tells whether the bytes of a sound (Ogg Vorbis or WAV) are whole before they reach
// the device, which plays a damaged file as silence without a word.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class SoundFile {
public:
    // "" when the bytes are a whole Ogg Vorbis stream or WAV file, otherwise what is wrong with
    // them in a few words ("page 3 fails its checksum", "ends before its last page").
    // Thread-safe; reads nothing outside `bytes`.
    static std::string problem(std::span<const uint8_t> bytes);

    static std::string oggProblem(std::span<const uint8_t> bytes);
    static std::string wavProblem(std::span<const uint8_t> bytes);
};

} // namespace engine
