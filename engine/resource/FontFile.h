// FontFile: tells whether a TrueType/OpenType font or a font collection is whole before the
// rasteriser opens it; a damaged font otherwise opens and draws nothing, without a word.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class FontFile {
public:
    // "" when every face's table directory lies inside the file, the tables a face needs are
    // there and every table matches its checksum; otherwise what is wrong in a few words.
    // Thread-safe; reads nothing outside `bytes`.
    static std::string problem(std::span<const uint8_t> bytes);

    // Faces in a collection (".ttc"); 32 is more than any real collection holds.
    static constexpr uint32_t MAX_FACES = 32;
};

} // namespace engine
