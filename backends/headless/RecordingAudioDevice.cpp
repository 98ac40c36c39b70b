/*
 * Stands in for a sound mixer by logging calls and tracking what would be playing. Each playback,
 * volume or loading method first appends a Call to m_calls, even when the request changes nothing,
 * and then updates the music fields or the m_effects map if it affects them. The counting queries
 * read the log, so they include sounds stopped since, while isEffectPlaying reads the current
 * state.
 */
#include "backends/headless/RecordingAudioDevice.h"

#include <algorithm>

namespace engine {
namespace {

// "fire.ogg" names "/pack/sound/fire.ogg" but not "/pack/sound/campfire.ogg".
bool namesPath(const std::string& full, const std::string& name) {
    if (full == name) return true;
    // The size test comes first because it keeps both subtractions from wrapping. In the example
    // above, 20 - 8 - 1 gives index 11, the slash before the name.
    return full.size() > name.size() && full.compare(full.size() - name.size(), name.size(), name) == 0 &&
           full[full.size() - name.size() - 1] == '/';
}

} // namespace

void RecordingAudioDevice::record(Op op, const std::string& path, bool loop, unsigned id, float volume) {
    m_calls.push_back({op, path, loop, id, volume});
}

void RecordingAudioDevice::preloadMusic(const std::string& path) { record(Op::PreloadMusic, path); }

void RecordingAudioDevice::playMusic(const std::string& path, bool loop) {
    record(Op::PlayMusic, path, loop);
    m_music = path;
    m_bMusicLoop = loop;
    m_bMusicPaused = false;
}

void RecordingAudioDevice::stopMusic() {
    record(Op::StopMusic);
    m_music.clear();
    m_bMusicLoop = false;
    m_bMusicPaused = false;
}

void RecordingAudioDevice::pauseMusic() {
    record(Op::PauseMusic);
    // Without music the call is logged but sets no flag, so the paused state always belongs to a
    // current track.
    if (!m_music.empty()) m_bMusicPaused = true;
}

void RecordingAudioDevice::resumeMusic() {
    record(Op::ResumeMusic);
    m_bMusicPaused = false;
}

void RecordingAudioDevice::setMusicVolume(float volume) {
    record(Op::SetMusicVolume, {}, false, 0, volume);
    m_musicVolume = volume;
}

void RecordingAudioDevice::preloadEffect(const std::string& path) { record(Op::PreloadEffect, path); }

unsigned RecordingAudioDevice::playEffect(const std::string& path, bool loop) {
    // Every start takes a new id, so the same path can play several times and each instance can be
    // stopped separately.
    const unsigned id = m_nextId++;
    record(Op::PlayEffect, path, loop, id);
    m_effects[id] = Effect{path, loop, false};
    return id;
}

void RecordingAudioDevice::stopEffect(unsigned id) {
    record(Op::StopEffect, {}, false, id);
    // An unknown or already stopped id is logged and erases nothing.
    m_effects.erase(id);
}

void RecordingAudioDevice::pauseAllEffects() {
    record(Op::PauseAllEffects);
    // Touches only effects present now; one started afterwards begins unpaused.
    for (auto& [id, effect] : m_effects) effect.paused = true;
}

void RecordingAudioDevice::resumeAllEffects() {
    record(Op::ResumeAllEffects);
    for (auto& [id, effect] : m_effects) effect.paused = false;
}

void RecordingAudioDevice::stopAllEffects() {
    record(Op::StopAllEffects);
    m_effects.clear();
}

// Unloading a sound stops whatever still plays it, as a mixer that frees the sample must.
void RecordingAudioDevice::unloadEffect(const std::string& path) {
    record(Op::UnloadEffect, path);
    // Needs the exact path given to playEffect, unlike playCount, which also accepts a trailing
    // part that begins after a slash.
    std::erase_if(m_effects, [&path](const auto& entry) { return entry.second.path == path; });
}

void RecordingAudioDevice::setEffectsVolume(float volume) {
    record(Op::SetEffectsVolume, {}, false, 0, volume);
    m_effectsVolume = volume;
}

size_t RecordingAudioDevice::count(Op op) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [op](const Call& c) { return c.op == op; }));
}

// Counts starts of both music and effects, including repeated ones.
size_t RecordingAudioDevice::playCount(const std::string& path) const {
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&path](const Call& c) {
        return (c.op == Op::PlayEffect || c.op == Op::PlayMusic) && namesPath(c.path, path);
    }));
}

// A paused effect counts as not playing. No playing time is tracked here, so even an unlooped
// effect remains until it is stopped or unloaded.
bool RecordingAudioDevice::isEffectPlaying(unsigned id) const {
    auto it = m_effects.find(id);
    return it != m_effects.end() && !it->second.paused;
}

} // namespace engine
