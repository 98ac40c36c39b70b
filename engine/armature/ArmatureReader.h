// Turns the bytes of an armature file (JSON, see README.md) into ArmatureData.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/armature/ArmatureData.h"

namespace engine {

class ArmatureReader {
public:
    // Files nest about six levels deep; anything far deeper is refused before parsing.
    static constexpr int MAX_NESTING = 32;
    static constexpr int MAX_FRAME = 100000;  // highest frame number a movement may use
    static constexpr size_t MAX_BONES = 1024;
    static constexpr size_t MAX_DISPLAYS_PER_BONE = 256;

    // Null when the bytes are not an armature at all (not JSON, too deep, no object). Fields
    // with bad values are logged once each (naming `sourceName`) and fall back to defaults;
    // entries that cannot be used (a timeline of an unknown bone, a duplicate bone) are dropped.
    // `defaultName` names the armature when the file does not.
    static std::shared_ptr<ArmatureData> read(std::string_view bytes, const std::string& sourceName,
                                              const std::string& defaultName);
};

} // namespace engine
