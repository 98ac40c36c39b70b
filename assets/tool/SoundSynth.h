// Synthesises the pack's sound effects and music loops from oscillators, noise and envelopes.
#pragma once

#include "Fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

class SoundSynth {
public:
    explicit SoundSynth(int sampleRate) : m_sampleRate(sampleRate) {}

    // An effect: "length" seconds of "voices" mixed together. Empty (and reported) when bad.
    std::optional<std::vector<float>> renderEffect(const Fields& sound, uint32_t seed);
    // A loop: "tempo" and "tracks" of note strings; shorter tracks repeat to the longest.
    std::optional<std::vector<float>> renderMusic(const Fields& sound, uint32_t seed);

    // "A4" -> 440; sharps with '#', flats with 'b'; empty when the text is not a note.
    static std::optional<float> noteFrequency(const std::string& note);

    int sampleRate() const { return m_sampleRate; }

private:
    struct Voice {
        std::string wave = "sine";
        float freq = 440.f;
        float freqTo = 0.f; // 0: no glide
        float start = 0.f;
        float length = 0.f;
        float attack = 0.005f;
        float decay = 0.1f;
        float sustain = 0.6f;
        float release = 0.05f;
        float gain = 0.5f;
        float duty = 0.5f;
        float lowpass = 0.f; // Hz, 0: off
    };
    bool readVoice(const Fields& fields, Voice& voice, float defaultLength);
    void addVoice(std::vector<float>& mix, const Voice& voice, uint32_t& noiseState) const;

    int m_sampleRate;
};

// Scales the mix down to `peak` when it is louder, and fades its first and last samples in and out.
void finishMix(std::vector<float>& samples, float peak);

} // namespace assetgen
