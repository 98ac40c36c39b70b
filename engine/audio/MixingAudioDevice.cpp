/*
 * Plays music and effects by file path through one Mixer, decoding each file once and keeping the
 * result. A play or preload goes through load() or a background decode, both ending in keep(),
 * which files the sound in a cache or the path among the failures. m_lock guards the mixer against
 * render(); the caches, m_failed and m_decoding are used without it, so the calls that touch them
 * have to come from one thread. Until start() has made a mixer, loads and plays do nothing and
 * render() gives silence.
 */
#include "engine/audio/MixingAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/LoudnessMeter.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundFile.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"

namespace engine {

// Measures the whole track and returns a linear factor that moves it towards MUSIC_LUFS. A track 3
// LU too quiet gets 10^(3/20), about 1.41, if the correction limit allows that much.
float MixingAudioDevice::musicGain(const SoundBuffer& sound) {
    LoudnessMeter meter(sound.sampleRate, sound.channels);
    meter.add(sound.samples.data(), sound.frames());
    const double lufs = meter.integratedLufs();
    // Silence, or a track shorter than one 400 ms block, measures -inf; without this test the
    // clamp would turn that into the largest boost.
    if (!std::isfinite(lufs)) return 1.f;
    const double correction = std::clamp(MixingAudioDevice::MUSIC_LUFS - lufs, -MixingAudioDevice::MUSIC_MAX_CORRECTION_DB,
                                         MixingAudioDevice::MUSIC_MAX_CORRECTION_DB);
    return static_cast<float>(std::pow(10.0, correction / 20.0));
}

void MixingAudioDevice::start(int sampleRate, Mixer::Settings settings) {
    // Built before the lock is taken, so render() waits only for the swap. A second start() drops
    // all voices and begins ids at 1 again, while the decoded sounds stay.
    auto mixer = std::make_unique<Mixer>(sampleRate, settings);
    std::lock_guard lock(m_lock);
    m_mixer = std::move(mixer);
}

// Runs on the background task as well, so it must touch no member. A null sound in the result
// means failure, with the reason in `problem`, worded to follow "it" in the warning of keep().
MixingAudioDevice::Loaded MixingAudioDevice::decodeFile(const std::string& path, bool music, std::string& problem) {
    const std::optional<std::vector<uint8_t>> bytes = Files::readFile(path);
    problem = bytes ? SoundFile::problem(*bytes) : "cannot be read";
    std::shared_ptr<const SoundBuffer> sound;
    if (problem.empty()) sound = SoundDecoder::decode(*bytes, problem);
    if (!sound || sound->frames() == 0) {
        if (problem.empty()) problem = "holds no samples";
        return {};
    }
    return {sound, music ? musicGain(*sound) : 1.f};
}

void MixingAudioDevice::keep(const std::string& path, bool music, Loaded loaded, const std::string& problem) {
    if (!loaded.sound) {
        // Damaged files would otherwise play as silence, or as noise, without a word.
        logWarning(std::string(music ? "music " : "sound effect ") + path + " is not played: it " + problem);
        // Remembered so that load() and preload() neither decode nor warn again. The prefix keeps
        // music and effects apart in a set they share.
        m_failed.insert((music ? "m:" : "e:") + path);
        return;
    }
    (music ? m_music : m_effects).emplace(path, std::move(loaded));
}

// Returns a pointer into the cache, which unloadEffect() on the same path makes invalid, or null
// if there is nothing to play.
const MixingAudioDevice::Loaded* MixingAudioDevice::load(const std::string& path, bool music) {
    if (!m_mixer || path.empty()) return nullptr;
    auto& cache = music ? m_music : m_effects;
    if (auto it = cache.find(path); it != cache.end()) return &it->second;
    const std::string key = (music ? "m:" : "e:") + path;
    if (m_failed.count(key)) return nullptr;
    // A play before its background decode has arrived: decoded here, and the late one dropped.
    m_decoding.erase(key);
    FrameTrace::Scope scope(music ? "decode music" : "decode sound", path);
    std::string problem;
    // keep() takes `problem` by reference, so it sees the text decodeFile() writes, whatever order
    // the arguments are evaluated in.
    keep(path, music, decodeFile(path, music, problem), problem);
    const auto it = cache.find(path);
    return it == cache.end() ? nullptr : &it->second;
}

void MixingAudioDevice::preload(const std::string& path, bool music) {
    // With no task runner the file is decoded here and now; with no mixer or no path, load()
    // returns at once.
    if (!m_tasks || !m_mixer || path.empty()) {
        load(path, music);
        return;
    }
    const std::string key = (music ? "m:" : "e:") + path;
    // The insert comes last, so a key is marked only when a decode is really posted; it fails when
    // one is already on its way.
    if ((music ? m_music : m_effects).count(path) || m_failed.count(key) || !m_decoding.insert(key).second) return;
    // Shared by both callbacks: the first fills it, the second moves the sound out.
    auto decoded = std::make_shared<std::pair<Loaded, std::string>>();
    m_tasks->post([path, music, decoded] { decoded->first = decodeFile(path, music, decoded->second); },
                  [this, path, music, key, decoded] {
                      // Unloaded, or played (and so decoded) since: nothing to keep.
                      if (m_decoding.erase(key) == 0) return;
                      keep(path, music, std::move(decoded->first), decoded->second);
                  });
}

void MixingAudioDevice::preloadMusic(const std::string& path) { preload(path, true); }

void MixingAudioDevice::playMusic(const std::string& path, bool loop) {
    // Decoding happens before the lock, or render() would have to wait for it. If it fails, the
    // music already playing goes on.
    const Loaded* music = load(path, true);
    if (!music) return;
    std::lock_guard lock(m_lock);
    // Stop and start share one lock, so no block is rendered between them: the old track fades out
    // as the new one begins.
    m_mixer->stopBus(Mixer::Bus::Music);
    // Music follows the bus volume whenever it changes, so it starts at full volume.
    m_mixer->play(music->sound, Mixer::Bus::Music, loop, 1.f, 0.f, music->gain);
}

void MixingAudioDevice::stopMusic() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->stopBus(Mixer::Bus::Music);
}

void MixingAudioDevice::pauseMusic() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusPaused(Mixer::Bus::Music, true);
}

void MixingAudioDevice::resumeMusic() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusPaused(Mixer::Bus::Music, false);
}

bool MixingAudioDevice::isMusicPlaying() const {
    std::lock_guard lock(m_lock);
    return m_mixer && m_mixer->isBusPlaying(Mixer::Bus::Music);
}

void MixingAudioDevice::setMusicVolume(float volume) {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusVolume(Mixer::Bus::Music, volume);
}

void MixingAudioDevice::preloadEffect(const std::string& path) { preload(path, false); }

unsigned MixingAudioDevice::playEffect(const std::string& path, bool loop) {
    const Loaded* effect = load(path, false);
    if (!effect) return 0;
    std::lock_guard lock(m_lock);
    // Music and paused voices count towards the limit, voices fading out do not.
    if (m_mixer->voiceCount() >= MAX_VOICES) return 0;
    // The voice keeps today's bus volume as its ceiling: started at 0.4, it stays at 0.4 when the
    // bus goes up to 1 and follows it down to 0.2.
    return m_mixer->play(effect->sound, Mixer::Bus::Effects, loop, m_mixer->busVolume(Mixer::Bus::Effects));
}

void MixingAudioDevice::stopEffect(unsigned id) {
    std::lock_guard lock(m_lock);
    if (m_mixer && id != 0) m_mixer->stop(id);
}

// Reaches only the voices present now; an effect started afterwards plays.
void MixingAudioDevice::pauseAllEffects() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusPaused(Mixer::Bus::Effects, true);
}

void MixingAudioDevice::resumeAllEffects() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusPaused(Mixer::Bus::Effects, false);
}

void MixingAudioDevice::stopAllEffects() {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->stopBus(Mixer::Bus::Effects);
}

void MixingAudioDevice::unloadEffect(const std::string& path) {
    m_decoding.erase("e:" + path);  // a background decode still on its way is not kept
    auto it = m_effects.find(path);
    if (it == m_effects.end()) return;
    {
        std::lock_guard lock(m_lock);
        // Must come before the erase, which destroys the entry this pointer is read from. Fading
        // voices hold their own reference to the samples.
        m_mixer->stopSound(it->second.sound.get());
    }
    m_effects.erase(it);
}

void MixingAudioDevice::setEffectsVolume(float volume) {
    std::lock_guard lock(m_lock);
    if (m_mixer) m_mixer->setBusVolume(Mixer::Bus::Effects, volume);
}

// Holds the lock for the whole block, so a control call made meanwhile waits and takes effect from
// the next block.
void MixingAudioDevice::render(float* out, size_t frames) {
    std::lock_guard lock(m_lock);
    if (m_mixer)
        m_mixer->render(out, frames);
    else
        std::fill(out, out + frames * 2, 0.f);
}

int MixingAudioDevice::sampleRate() const {
    std::lock_guard lock(m_lock);
    return m_mixer ? m_mixer->sampleRate() : 0;
}

bool MixingAudioDevice::isEffectPlaying(unsigned id) const {
    std::lock_guard lock(m_lock);
    return m_mixer && m_mixer->isPlaying(id);
}

size_t MixingAudioDevice::voiceCount() const {
    std::lock_guard lock(m_lock);
    return m_mixer ? m_mixer->voiceCount() : 0;
}

float MixingAudioDevice::deepestLimitingDb() const {
    std::lock_guard lock(m_lock);
    return m_mixer ? m_mixer->limiter().deepestReductionDb() : 0.f;
}

} // namespace engine
