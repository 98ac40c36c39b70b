/*
 * Turns sound descriptions read through Fields into buffers of float samples. For each voice or
 * track, readVoice fills and checks a Voice, and addVoice then sums its samples into one shared
 * mix. finishMix has to run last, because it scales by the loudest sample of the complete sum. The
 * noise state starts from the caller's seed and is handed from voice to voice, so reordering noise
 * voices changes the result. Bad input is reported through Fields and ends the render with an
 * empty optional.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

constexpr float TWO_PI = 6.2831853f;
// The error text in renderEffect spells this limit out as a number, so change both together.
constexpr float MAX_EFFECT_SECONDS = 10.f;
constexpr float MAX_MUSIC_SECONDS = 30.f;

// A linear congruential step that relies on unsigned wrap-around. The upper 24 bits, which a float
// holds exactly, are scaled to -1 up to just below 1: a state of 0x80000000 gives 2^23 / 2^23 - 1
// = 0.
float nextNoise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.f;
}

} // namespace

// Accepts a capital letter, at most one accidental and a single octave digit. "Bb2" gives step 11
// - 1 = 10, then (2 + 1) * 12 + 10 = 46, which is 23 semitones below A4 (69), about 116.5 Hz.
std::optional<float> SoundSynth::noteFrequency(const std::string& note) {
    static const int semitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') {
        return std::nullopt;
    }
    int step = semitone[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#') { ++step; ++i; }
    else if (note[i] == 'b') { --step; ++i; }
    // Exactly one character must remain. The length is tested first, so "A#" is rejected before
    // its absent octave digit is looked at.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') {
        return std::nullopt;
    }
    int midi = (note[i] - '0' + 1) * 12 + step;
    return 440.f * std::pow(2.f, static_cast<float>(midi - 69) / 12.f);
}

// An unknown wave or a frequency out of range is an error; envelope times, gain and duty are
// quietly clamped instead. The values already in `voice` serve as fallbacks for most keys.
bool SoundSynth::readVoice(const Fields& fields, Voice& voice, float defaultLength) {
    static const std::set<std::string> waves = {"sine", "square", "saw", "triangle", "noise"};
    voice.wave = fields.string("wave", voice.wave);
    // Checked here because addVoice treats a name it does not recognise as noise.
    if (!waves.count(voice.wave)) {
        fields.error("\"wave\" must be sine, square, saw, triangle or noise");
        return false;
    }
    voice.freq = fields.number("freq", voice.freq);
    voice.freqTo = fields.number("to", 0.f);
    voice.start = std::max(0.f, fields.number("start", 0.f));
    // Needs `start` to be read already: in a 2 s effect a voice starting at 0.5 s lasts 1.5 s by
    // default. renderMusic passes 0 and sets the length of each note itself.
    voice.length = fields.number("length", defaultLength - voice.start);
    voice.attack = std::max(0.f, fields.number("attack", voice.attack));
    voice.decay = std::max(0.f, fields.number("decay", voice.decay));
    voice.sustain = std::clamp(fields.number("sustain", voice.sustain), 0.f, 1.f);
    voice.release = std::max(0.f, fields.number("release", voice.release));
    voice.gain = std::clamp(fields.number("gain", voice.gain), 0.f, 4.f);
    voice.duty = std::clamp(fields.number("duty", voice.duty), 0.05f, 0.95f);
    voice.lowpass = std::max(0.f, fields.number("lowpass", 0.f));
    // `freq` must be above zero because the glide in addVoice divides by it, while a `to` of 0
    // means no glide.
    if (voice.freq <= 0.f || voice.freq > 20000.f || voice.freqTo < 0.f || voice.freqTo > 20000.f) {
        fields.error("\"freq\" and \"to\" must lie between 0 and 20000 Hz");
        return false;
    }
    return true;
}

// Adds to what the mix already holds, and cuts off whatever would run past its end.
void SoundSynth::addVoice(std::vector<float>& mix, const Voice& voice, uint32_t& noiseState) const {
    auto rate = static_cast<float>(m_sampleRate);
    auto first = static_cast<std::size_t>(voice.start * rate);
    auto count = static_cast<std::size_t>(std::max(voice.length, 0.f) * rate);
    float phase = 0.f;
    float filtered = 0.f;
    // Coefficient of a one-pole low-pass filter: 1000 Hz at a rate of 44100 gives about 0.133, so
    // each sample moves 13% of the way to the input. With 1 the input passes unchanged.
    float alpha = voice.lowpass > 0.f ? 1.f - std::exp(-TWO_PI * voice.lowpass / rate) : 1.f;
    // Negative when the release is longer than the voice. Then the fade is already under way at
    // the first sample: length 0.1 and release 0.2 start at half level and still reach zero at the
    // end.
    float held = voice.length - voice.release; // the release starts here
    for (std::size_t n = 0; n < count && first + n < mix.size(); ++n) {
        float t = static_cast<float>(n) / rate;
        float env;
        // Rises to 1, falls to the sustain level, then stays there. With attack 0.01, decay 0.1
        // and sustain 0.6, the level at 0.06 s is 1 - 0.4 * 0.05 / 0.1 = 0.8.
        if (t < voice.attack) env = t / std::max(voice.attack, 1e-4f);
        else if (t < voice.attack + voice.decay) env = 1.f - (1.f - voice.sustain) * (t - voice.attack) / std::max(voice.decay, 1e-4f);
        else env = voice.sustain;
        // Multiplies whichever stage is running, so a short voice can be released in the middle of
        // its attack or decay.
        if (t > held) env *= std::max(0.f, 1.f - (t - held) / std::max(voice.release, 1e-4f));
        float freq = voice.freq;
        if (voice.freqTo > 0.f && voice.length > 0.f) {
            // Glides by equal ratios, as pitch is heard: from 400 to 100 Hz the halfway point is
            // 200 Hz.
            freq = voice.freq * std::pow(voice.freqTo / voice.freq, t / voice.length);
        }
        // The phase is accumulated instead of computed from `t`, so a gliding frequency causes no
        // jumps. Wrapping it to 0..1 keeps float precision in long voices.
        phase += freq / rate;
        phase -= std::floor(phase);
        float s = 0.f;
        // Square and saw swing to 0.7, the other waves to 1. Triangle runs from -1 at phase 0 to 1
        // at phase 0.5 and back. Only the noise branch advances the shared state.
        if (voice.wave == "sine") s = std::sin(TWO_PI * phase);
        else if (voice.wave == "square") s = phase < voice.duty ? 0.7f : -0.7f;
        else if (voice.wave == "saw") s = (2.f * phase - 1.f) * 0.7f;
        else if (voice.wave == "triangle") s = 1.f - 4.f * std::fabs(phase - 0.5f);
        else s = nextNoise(noiseState);
        filtered += alpha * (s - filtered);
        mix[first + n] += filtered * env * voice.gain;
    }
}

std::optional<std::vector<float>> SoundSynth::renderEffect(const Fields& sound, uint32_t seed) {
    float length = sound.number("length", 0.f);
    // Also bounds the size of the buffer allocated below.
    if (length <= 0.f || length > MAX_EFFECT_SECONDS) {
        sound.error("\"length\" must be between 0 and 10 seconds");
        return std::nullopt;
    }
    std::vector<float> mix(static_cast<std::size_t>(length * static_cast<float>(m_sampleRate)), 0.f);
    std::vector<Fields> voices = sound.objects("voices");
    if (voices.empty()) {
        sound.error("an effect needs \"voices\"");
        return std::nullopt;
    }
    // One state for the whole effect, so a second noise voice continues the sequence instead of
    // repeating the first.
    uint32_t noise = seed;
    for (const Fields& fields : voices) {
        Voice voice;
        if (!readVoice(fields, voice, length)) return std::nullopt;
        addVoice(mix, voice, noise);
    }
    finishMix(mix, std::clamp(sound.number("peak", 0.8f), 0.05f, 1.f));
    return mix;
}

// Works in two passes: all tracks are parsed and checked first, since the longest one sets the
// loop length, and only then are notes placed in the mix.
std::optional<std::vector<float>> SoundSynth::renderMusic(const Fields& sound, uint32_t seed) {
    float tempo = sound.number("tempo", 120.f);
    if (tempo < 30.f || tempo > 300.f) {
        sound.error("\"tempo\" must be between 30 and 300 beats a minute");
        return std::nullopt;
    }
    float beatSeconds = 60.f / tempo;
    // One token lasts `beats` beats; `base` holds the sound shared by the track's notes.
    struct Track {
        Voice base;
        float beats = 0.5f;
        std::vector<std::string> tokens;
    };
    std::vector<Track> tracks;
    float totalBeats = 0.f;
    for (const Fields& fields : sound.objects("tracks")) {
        Track track;
        if (!readVoice(fields, track.base, 0.f)) return std::nullopt;
        track.beats = fields.number("beats", 0.5f);
        // A note shorter than a sixteenth of a beat would only be a typo, and would repeat a
        // short track millions of times to fill a long one.
        if (track.beats < 1.f / 16.f || track.beats > 64.f) {
            fields.error("\"beats\" must be between 1/16 and 64");
            return std::nullopt;
        }
        std::istringstream words(fields.requiredString("notes"));
        for (std::string token; words >> token;) {
            // This check is what allows the second pass to dereference noteFrequency without
            // testing it.
            if (token != "." && token != "-" && token != "x" && !noteFrequency(token)) {
                fields.error("\"" + token + "\" is not a note (C4, F#3, Bb2), \".\" (rest), \"-\" (hold) or \"x\" (hit)");
                return std::nullopt;
            }
            track.tokens.push_back(token);
        }
        if (track.tokens.empty()) {
            fields.error("\"notes\" is empty");
            return std::nullopt;
        }
        totalBeats = std::max(totalBeats, track.beats * static_cast<float>(track.tokens.size()));
        tracks.push_back(std::move(track));
    }
    if (tracks.empty()) {
        sound.error("a music loop needs \"tracks\"");
        return std::nullopt;
    }
    float seconds = totalBeats * beatSeconds;
    if (seconds > MAX_MUSIC_SECONDS) {
        sound.error("the loop lasts " + std::to_string(seconds) + " s; keep it under 30 s");
        return std::nullopt;
    }
    std::vector<float> mix(static_cast<std::size_t>(seconds * static_cast<float>(m_sampleRate)), 0.f);
    uint32_t noise = seed;
    for (const Track& track : tracks) {
        float patternBeats = track.beats * static_cast<float>(track.tokens.size());
        // `offset` is a running float sum, so the small margin stops a rounding error from
        // starting one more repeat at the very end. A 3-beat pattern in a 4-beat loop starts at 0
        // and 3, and its second pass is cut by the mix length.
        for (float offset = 0.f; offset + 1e-4f < totalBeats; offset += patternBeats) {
            for (std::size_t i = 0; i < track.tokens.size(); ++i) {
                const std::string& token = track.tokens[i];
                // Holds were already counted into the note before them; one with no note before it
                // is silent.
                if (token == "." || token == "-") continue;
                // At 120 beats a minute and 0.5 beats a token, "C4 - -" counts 3 tokens and lasts
                // 0.75 s. A hold never reaches over the pattern's end into its repeat.
                std::size_t held = 1;
                while (i + held < track.tokens.size() && track.tokens[i + held] == "-") ++held;
                Voice voice = track.base;
                // A hit keeps the track's own frequency.
                if (token != "x") voice.freq = *noteFrequency(token);
                voice.start = (offset + track.beats * static_cast<float>(i)) * beatSeconds;
                voice.length = track.beats * static_cast<float>(held) * beatSeconds;
                addVoice(mix, voice, noise);
            }
        }
    }
    finishMix(mix, std::clamp(sound.number("peak", 0.7f), 0.05f, 1.f));
    return mix;
}

void finishMix(std::vector<float>& samples, float peak) {
    float loudest = 0.f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    // Quiet mixes are not raised, and a silent one never gets to the division. With a loudest
    // sample of 2 and a peak of 0.8, a sample of 1 becomes 0.4.
    if (loudest > peak) {
        for (float& s : samples) s = s * peak / loudest;
    }
    // A few milliseconds of fade at both ends keep effects from clicking.
    std::size_t fade = std::min<std::size_t>(samples.size() / 2, 64);
    // The ramp starts at 0, so the outermost samples become silent. `fade` is at most half the
    // buffer, so the two ramps never overlap, and an empty buffer skips the loop.
    for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        samples[i] *= k;
        samples[samples.size() - 1 - i] *= k;
    }
}

} // namespace assetgen
