/*
 * Each entry is synthesised to samples, encoded as Ogg Vorbis and written to the pack; an entry
 * that fails is skipped and the rest go on.
 */
#include "SoundBuilder.h"

#include "Fields.h"
#include "OggEncoder.h"
#include "SoundSynth.h"

#include <algorithm>

namespace assetgen {

void SoundBuilder::build(const nlohmann::json& manifest, const std::string& where) {
    Fields root(manifest, where, "", m_report);
    for (const auto& [key, value] : root.json().items()) {
        if (key != "sounds" && key != "comment") {
            root.error("unknown section \"" + key + "\" (sounds)");
        }
    }
    for (const Fields& sound : root.objects("sounds")) {
        std::string path = sound.requiredString("path");
        if (path.empty()) continue;
        // The length test comes first because size() - 4 would wrap around for a shorter path.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".ogg") != 0) {
            sound.error("\"path\" must end in .ogg");
            continue;
        }
        // Mono at 22 kHz is plenty for placeholders and keeps the pack small.
        int sampleRate = std::clamp(sound.integer("sampleRate", 22050), 8000, 48000);
        SoundSynth synth(sampleRate);
        // The seed is a hash of the path's bytes with unsigned wrap-around, so a sound keeps its
        // seed between builds and renaming the file changes it.
        uint32_t seed = 2166136261u;
        for (unsigned char c : path) seed = (seed ^ c) * 16777619u;
        // Having "tracks" is what makes an entry music; anything else is rendered as an effect.
        bool bMusic = sound.has("tracks");
        auto samples = bMusic ? synth.renderMusic(sound, seed) : synth.renderEffect(sound, seed);
        if (!samples) continue;
        // Masking off the top bit keeps the int passed to the encoder from being negative.
        auto bytes = OggEncoder::encode(*samples, sampleRate, sound.number("quality", 0.2f), static_cast<int>(seed & 0x7fffffff));
        if (!bytes) {
            sound.error("the Vorbis encoder refused the sound");
            continue;
        }
        m_out.write(path, *bytes, where);
    }
}

} // namespace assetgen
