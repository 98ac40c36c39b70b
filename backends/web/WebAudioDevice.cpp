/*
 * Plays music and effects by handing sounds and commands to the page through the gravok_audio_*
 * functions, while this side keeps the numbers that name them. A path becomes a sound id once, on
 * preload or first play, and each play then starts a new voice of that sound on the music or the
 * effects bus. Music has a single voice at a time; effects are tracked in a map from voice to
 * sound, with the paused ones also in a set that stays a subset of that map. The constructor
 * configures the page's mix before any sound is loaded.
 */
#include "backends/web/WebAudioDevice.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/MixingAudioDevice.h"
#include "engine/audio/PeakInterpolator.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/base/Log.h"

#include <emscripten/emscripten.h>

extern "C" {
// taps is a table of factor rows with tapCount weights each, row after row. It points into a
// vector local to the constructor, so it is valid only during the call.
void gravok_audio_configure(float effectsDb, float musicDb, float rampSeconds, int maxCopies, float thresholdDb,
                            float lookAheadSeconds, float releaseSeconds, const float* taps, int factor, int tapCount,
                            int before);
int gravok_audio_load(unsigned sound, const char* path, const unsigned char* data, size_t length, int music);
int gravok_audio_start(unsigned voice, unsigned sound, int loop, int bus);
void gravok_audio_stop(unsigned voice);
void gravok_audio_pause(unsigned voice);
void gravok_audio_resume(unsigned voice);
int gravok_audio_active(unsigned voice);
void gravok_audio_volume(int bus, float volume);
void gravok_audio_unload(unsigned sound);
}

// The page's decoded music track (interleaved float samples), measured with the engine's own
// loudness meter: the gain that brings it to the loudness the desktop plays every track at.
extern "C" EMSCRIPTEN_KEEPALIVE float gravok_audio_music_gain(const float* samples, int frames, int channels, int rate) {
    // Input that cannot be measured gets a gain of 1, which leaves the track's level as it is.
    if (!samples || frames <= 0 || channels < 1 || channels > 2 || rate <= 0) return 1.f;
    engine::SoundBuffer sound;
    sound.sampleRate = rate;
    sound.channels = channels;
    // frames counts samples per channel, so 48000 stereo frames are 96000 floats. They are copied,
    // and the caller's buffer is not needed after the return.
    sound.samples.assign(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    return engine::MixingAudioDevice::musicGain(sound);
}

namespace engine::web {

namespace {
// Passed to the page as plain ints, so its side has to use the same two numbers.
constexpr int EFFECTS_BUS = 0;
constexpr int MUSIC_BUS = 1;
}

WebAudioDevice::WebAudioDevice() {
    // The mix's numbers are the engine mixer's own; the page's graph only carries them out.
    const Mixer::Settings mix;
    // The interpolator's taps, read off the engine's filter one unit impulse at a time.
    std::vector<float> taps(static_cast<size_t>(PeakInterpolator::FACTOR * PeakInterpolator::TAPS), 0.f);
    // Feeding the filter a 1 at position j and zeros elsewhere gives back the weight of tap j for
    // that phase. Phase 0 is skipped and its row stays all zero.
    for (int phase = 1; phase < PeakInterpolator::FACTOR; ++phase)
        for (int j = 0; j < PeakInterpolator::TAPS; ++j) {
            std::array<float, PeakInterpolator::TAPS> impulse{};
            impulse[static_cast<size_t>(j)] = 1.f;
            taps[static_cast<size_t>(phase * PeakInterpolator::TAPS + j)] = PeakInterpolator::at(impulse, phase);
        }
    gravok_audio_configure(mix.effectsBusDb, mix.musicBusDb, Mixer::RAMP_SECONDS, mix.maxCopiesOfASound,
                           mix.limiter.thresholdDb, mix.limiter.lookAheadSeconds, mix.limiter.releaseSeconds, taps.data(),
                           PeakInterpolator::FACTOR, PeakInterpolator::TAPS, PeakInterpolator::BEFORE);
}

WebAudioDevice::~WebAudioDevice() {
    // The voices play on the page, not in this object, so they are stopped explicitly.
    stopMusic();
    stopAllEffects();
}

// Music and effects share this cache, so the music flag counts only on the call that first loads a
// path; later calls return the stored id whatever they pass.
unsigned WebAudioDevice::sound(const std::string& path, bool music) {
    if (auto it = m_sounds.find(path); it != m_sounds.end()) return it->second;
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    unsigned id = 0;
    if (bytes.empty()) {
        logWarning("sound " + path + " could not be read; it stays silent");
    } else if (gravok_audio_load(m_nextSound, path.c_str(), bytes.data(), bytes.size(), music ? 1 : 0)) {
        // The number is used up only when the page accepted the sound. The bytes are freed when
        // this function returns, so the page cannot keep the pointer.
        id = m_nextSound++;
    } else {
        logWarning("this browser has no Web Audio: the game plays silently");
    }
    // Failures are stored as 0 too, so a bad file is not read or logged again on each play;
    // unloadEffect() clears the entry.
    m_sounds[path] = id;
    return id;
}

void WebAudioDevice::preloadMusic(const std::string& path) { sound(path, true); }

void WebAudioDevice::playMusic(const std::string& path, bool loop) {
    // The old track stops first, so when the new one cannot be loaded or started there is silence
    // and m_musicVoice stays 0.
    stopMusic();
    const unsigned id = sound(path, true);
    if (!id) return;
    const unsigned voice = m_nextVoice++;
    if (gravok_audio_start(voice, id, loop ? 1 : 0, MUSIC_BUS)) m_musicVoice = voice;
}

void WebAudioDevice::stopMusic() {
    if (m_musicVoice) gravok_audio_stop(m_musicVoice);
    m_musicVoice = 0;
    // Cleared with the voice, or the next track would count as paused and isMusicPlaying() would
    // deny it.
    m_musicPaused = false;
}

void WebAudioDevice::pauseMusic() {
    if (!m_musicVoice || m_musicPaused) return;
    gravok_audio_pause(m_musicVoice);
    m_musicPaused = true;
}

void WebAudioDevice::resumeMusic() {
    if (!m_musicVoice || !m_musicPaused) return;
    gravok_audio_resume(m_musicVoice);
    m_musicPaused = false;
}

bool WebAudioDevice::isMusicPlaying() const {
    // A track that runs out leaves m_musicVoice set, so the page is asked whether the voice is
    // still going.
    return m_musicVoice && !m_musicPaused && gravok_audio_active(m_musicVoice);
}

void WebAudioDevice::setMusicVolume(float volume) { gravok_audio_volume(MUSIC_BUS, std::clamp(volume, 0.f, 1.f)); }

void WebAudioDevice::preloadEffect(const std::string& path) { sound(path, false); }

void WebAudioDevice::forgetEndedEffects() {
    std::erase_if(m_effects, [this](const auto& entry) {
        // Paused voices are kept whatever the page reports, so that resumeAllEffects() can still
        // find them.
        const bool ended = !m_pausedEffects.count(entry.first) && !gravok_audio_active(entry.first);
        return ended;
    });
}

unsigned WebAudioDevice::playEffect(const std::string& path, bool loop) {
    const unsigned id = sound(path, false);
    if (!id) return 0;
    // Pruning on each play keeps the map from growing with every short effect that has finished.
    forgetEndedEffects();
    const unsigned voice = m_nextVoice++;
    // Voices are counted from 1, which leaves 0 free to mean that nothing was started.
    if (!gravok_audio_start(voice, id, loop ? 1 : 0, EFFECTS_BUS)) return 0;
    m_effects[voice] = id;
    return voice;
}

void WebAudioDevice::stopEffect(unsigned id) {
    // Ids not in the map, such as 0, an ended effect already forgotten or the music's voice, are
    // ignored.
    if (!m_effects.erase(id)) return;
    m_pausedEffects.erase(id);
    gravok_audio_stop(id);
}

void WebAudioDevice::pauseAllEffects() {
    forgetEndedEffects();
    // The insert succeeds only for voices not yet paused, so pausing twice sends the page one
    // pause per voice. Effects started afterwards play on, as they are not in the set.
    for (const auto& [voice, soundId] : m_effects)
        if (m_pausedEffects.insert(voice).second) gravok_audio_pause(voice);
}

void WebAudioDevice::resumeAllEffects() {
    for (unsigned voice : m_pausedEffects) gravok_audio_resume(voice);
    m_pausedEffects.clear();
}

void WebAudioDevice::stopAllEffects() {
    for (const auto& [voice, soundId] : m_effects) gravok_audio_stop(voice);
    m_effects.clear();
    m_pausedEffects.clear();
}

void WebAudioDevice::unloadEffect(const std::string& path) {
    const auto it = m_sounds.find(path);
    if (it == m_sounds.end()) return;
    if (it->second) {
        // The page stops what still plays it; the ids here go with it.
        std::erase_if(m_effects, [&](const auto& entry) {
            // Voices of other sounds stay; a matching one leaves the paused set as well, or a
            // later resume would name a voice that is gone.
            if (entry.second != it->second) return false;
            m_pausedEffects.erase(entry.first);
            return true;
        });
        gravok_audio_unload(it->second);
    }
    // Erased even when the id is 0, so the next use of the path reads the file again.
    m_sounds.erase(it);
}

void WebAudioDevice::setEffectsVolume(float volume) {
    // Held to 0..1, so 1.5 plays at 1 and a negative volume is silence.
    gravok_audio_volume(EFFECTS_BUS, std::clamp(volume, 0.f, 1.f));
}

} // namespace engine::web
