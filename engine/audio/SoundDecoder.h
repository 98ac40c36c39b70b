// SoundDecoder: the bytes of an Ogg Vorbis or WAV file to the samples the mixer plays.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/SoundBuffer.h"

namespace engine {

class SoundDecoder {
public:
    // The whole sound, or null with what went wrong in `error` ("is not Ogg Vorbis", "has more
    // than two channels"). Expects bytes that SoundFile::problem found whole; a stream that
    // still fails midway keeps what was decoded before the fault. Thread-safe.
    static std::shared_ptr<const SoundBuffer> decode(std::span<const uint8_t> bytes, std::string& error);

    static constexpr int MAX_CHANNELS = 2;
    // A sound longer than this is cut there: the pack's longest loop is 30 s, and a file claiming
    // hours must not take the memory with it.
    static constexpr double MAX_SECONDS = 600.0;
};

} // namespace engine
