// Encodes mono float samples as an Ogg Vorbis file in memory (libvorbisenc).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace assetgen {

class OggEncoder {
public:
    // `quality` is Vorbis VBR quality, -0.1 .. 1. `serial` fixes the stream's serial number so
    // that a rebuild gives the same bytes.
    static std::optional<std::vector<uint8_t>> encode(const std::vector<float>& samples, int sampleRate, float quality, int serial);
};

} // namespace assetgen
