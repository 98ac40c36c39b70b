/*
 * Keeps a log of calls, a model of what should be sounding and, once startRendering() has run, a
 * mixer that follows the same calls. Each device call is logged, passed to m_mix if there is one,
 * and applied to the model. The model is kept without a mixer too, so rendering can begin midway
 * from the current volumes, preloads and music. Callers see the recorder's own effect ids, which
 * m_mixIds translates for the mixer.
 */
#include "backends/headless/RecordingAudioDevice.h"

#include <algorithm>

namespace engine {
namespace {

// "fire.ogg" names "/pack/sound/fire.ogg" but not "/pack/sound/campfire.ogg".
bool namesPath(const std::string& full, const std::string& name) {
    if (full == name) return true;
    // The length check comes first: it keeps the start position and the index before it inside the
    // string. For "fire.ogg" in "/pack/sound/campfire.ogg" the tail matches from position 16, but
    // position 15 holds 'p', so it is refused.
    return full.size() > name.size() && full.compare(full.size() - name.size(), name.size(), name) == 0 &&
           full[full.size() - name.size() - 1] == '/';
}

} // namespace

void RecordingAudioDevice::record(Op op, const std::string& path, bool loop, unsigned id, float volume) {
    m_calls.push_back({op, path, loop, id, volume});
}

void RecordingAudioDevice::preloadMusic(const std::string& path) {
    record(Op::PreloadMusic, path);
    if (m_mix) m_mix->preloadMusic(path);
}

void RecordingAudioDevice::playMusic(const std::string& path, bool loop) {
    record(Op::PlayMusic, path, loop);
    if (m_mix) m_mix->playMusic(path, loop);
    m_music = path;
    m_bMusicLoop = loop;
    m_bMusicPaused = false;
}

void RecordingAudioDevice::stopMusic() {
    record(Op::StopMusic);
    if (m_mix) m_mix->stopMusic();
    m_music.clear();
    m_bMusicLoop = false;
    m_bMusicPaused = false;
}

void RecordingAudioDevice::pauseMusic() {
    record(Op::PauseMusic);
    if (m_mix) m_mix->pauseMusic();
    // With no music the flag stays clear; the call is still logged and forwarded.
    if (!m_music.empty()) m_bMusicPaused = true;
}

void RecordingAudioDevice::resumeMusic() {
    record(Op::ResumeMusic);
    if (m_mix) m_mix->resumeMusic();
    m_bMusicPaused = false;
}

void RecordingAudioDevice::setMusicVolume(float volume) {
    record(Op::SetMusicVolume, {}, false, 0, volume);
    if (m_mix) m_mix->setMusicVolume(volume);
    m_musicVolume = volume;
}

void RecordingAudioDevice::preloadEffect(const std::string& path) {
    record(Op::PreloadEffect, path);
    // Each path is kept once, in the order first preloaded, which is the order startRendering()
    // loads them in.
    if (std::find(m_preloaded.begin(), m_preloaded.end(), path) == m_preloaded.end()) m_preloaded.push_back(path);
    if (m_mix) m_mix->preloadEffect(path);
}

unsigned RecordingAudioDevice::playEffect(const std::string& path, bool loop) {
    const unsigned id = m_nextId++;
    record(Op::PlayEffect, path, loop, id);
    // A zero from the mixer is taken as nothing started, and no translation is stored. The caller
    // still gets a fresh id and the effect counts as active, so recorded results do not depend on
    // whether the mixer could play the file.
    if (m_mix)
        if (const unsigned mixed = m_mix->playEffect(path, loop)) m_mixIds[id] = mixed;
    m_effects[id] = Effect{path, loop, false};
    return id;
}

void RecordingAudioDevice::stopEffect(unsigned id) {
    record(Op::StopEffect, {}, false, id);
    // Entries are made only through a mixer, so m_mix needs no check here. An effect started
    // before rendering has none, and only its recorded state is removed.
    if (auto it = m_mixIds.find(id); it != m_mixIds.end()) {
        m_mix->stopEffect(it->second);
        m_mixIds.erase(it);
    }
    m_effects.erase(id);
}

void RecordingAudioDevice::pauseAllEffects() {
    record(Op::PauseAllEffects);
    if (m_mix) m_mix->pauseAllEffects();
    // Marks just the effects active now; one started later begins unpaused.
    for (auto& [id, effect] : m_effects) effect.paused = true;
}

void RecordingAudioDevice::resumeAllEffects() {
    record(Op::ResumeAllEffects);
    if (m_mix) m_mix->resumeAllEffects();
    for (auto& [id, effect] : m_effects) effect.paused = false;
}

void RecordingAudioDevice::stopAllEffects() {
    record(Op::StopAllEffects);
    if (m_mix) m_mix->stopAllEffects();
    m_mixIds.clear();
    m_effects.clear();
}

// Unloading a sound stops whatever still plays it, as a mixer that frees the sample must.
void RecordingAudioDevice::unloadEffect(const std::string& path) {
    record(Op::UnloadEffect, path);
    std::erase(m_preloaded, path);
    if (m_mix) m_mix->unloadEffect(path);
    // Compares the whole path, unlike playCount(), which also accepts a tail.
    std::erase_if(m_effects, [&path](const auto& entry) { return entry.second.path == path; });
}

void RecordingAudioDevice::setEffectsVolume(float volume) {
    record(Op::SetEffectsVolume, {}, false, 0, volume);
    if (m_mix) m_mix->setEffectsVolume(volume);
    m_effectsVolume = volume;
}

size_t RecordingAudioDevice::count(Op op) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [op](const Call& c) { return c.op == op; }));
}

// Counts from the log, so stopped sounds still count and clearCalls() starts again from zero.
size_t RecordingAudioDevice::playCount(const std::string& path) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&path](const Call& c) {
        return (c.op == Op::PlayEffect || c.op == Op::PlayMusic) && namesPath(c.path, path);
    }));
}

void RecordingAudioDevice::startRendering(int sampleRate, Sink sink) {
    m_mix = std::make_unique<MixingAudioDevice>();
    m_mix->start(sampleRate);
    // Must come before the preloads below. The runner is read only here, so a later
    // setTaskRunner() does not reach a mixer already made.
    m_mix->setTaskRunner(m_tasks);
    m_sink = std::move(sink);
    // Ids from an earlier mixer mean nothing to the new one. Effects already active are not
    // restarted in it.
    m_mixIds.clear();
    m_owedFrames = 0.0;
    // The device starts where the game's calls have left it: the volumes, the preloaded
    // effects and the music.
    m_mix->setMusicVolume(m_musicVolume);
    m_mix->setEffectsVolume(m_effectsVolume);
    for (const std::string& path : m_preloaded) m_mix->preloadEffect(path);
    if (!m_music.empty()) {
        // Paused music is started and then paused, so that a later resumeMusic() has a track to go
        // on with.
        m_mix->playMusic(m_music, m_bMusicLoop);
        if (m_bMusicPaused) m_mix->pauseMusic();
    }
}

void RecordingAudioDevice::advance(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!m_mix || !(seconds > 0.0)) return;
    m_owedFrames += seconds * m_mix->sampleRate();
    // The fraction stays owed, so rounding does not build up. At 22050 Hz a step of 1/60 s is
    // 367.5 frames: the first call mixes 367, the next 368.
    const auto frames = static_cast<size_t>(m_owedFrames);
    if (frames == 0) return;
    m_owedFrames -= static_cast<double>(frames);
    m_block.resize(frames * 2);
    // Mixed even without a sink, so the mixer's time still moves on. The block is reused, so a
    // sink must copy what it wants to keep.
    m_mix->render(m_block.data(), frames);
    if (m_sink) m_sink(m_block.data(), frames);
}

bool RecordingAudioDevice::isEffectPlaying(unsigned id) const {
    auto it = m_effects.find(id);
    return it != m_effects.end() && !it->second.paused;
}

} // namespace engine
