/*
 * Plays music and effects by file name. Names are turned into full paths by resolve, which
 * remembers the ones it finds, and the device is then called with the path. A name that cannot be
 * found makes the call do nothing, so whatever is already playing carries on. Volumes are clamped
 * before they are stored and passed on.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/backend/AudioDevice.h"
#include "engine/resource/Files.h"

namespace engine {
namespace {

float clampVolume(float volume) {
    // NaN would pass through std::clamp unchanged, because its comparisons are all false; it
    // becomes silence here.
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

Audio::Audio(Engine& engine) : m_device(engine.audioDevice()) {}

Audio& Audio::getInstance() { return Engine::get().service<Audio>(); }

// Returns a reference to the cached path, or to one shared empty string for a miss, so callers
// must test for empty before using the device. A found path is reused for later calls without
// another search.
const std::string& Audio::resolve(const std::string& file) {
    static const std::string missing;
    auto it = m_resolved.find(file);
    if (it != m_resolved.end()) return it->second;
    std::string path = Files::getInstance().fullPathForFilename(file);
    // Missing names are looked up again next time: the pack does not change while running,
    // but a cached miss would outlive a search path added later.
    if (path.empty()) return missing;
    return m_resolved.emplace(file, std::move(path)).first->second;
}

void Audio::preloadBackgroundMusic(const std::string& file) {
    const std::string& path = resolve(file);
    if (!path.empty()) m_device.preloadMusic(path);
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string& path = resolve(file);
    if (!path.empty()) m_device.playMusic(path, loop);
}

void Audio::stopBackgroundMusic() { m_device.stopMusic(); }
void Audio::pauseBackgroundMusic() { m_device.pauseMusic(); }
void Audio::resumeBackgroundMusic() { m_device.resumeMusic(); }
bool Audio::isBackgroundMusicPlaying() const { return m_device.isMusicPlaying(); }

void Audio::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    m_device.setMusicVolume(m_musicVolume);
}

void Audio::preloadEffect(const std::string& file) {
    const std::string& path = resolve(file);
    if (!path.empty()) m_device.preloadEffect(path);
}

unsigned Audio::playEffect(const std::string& file, bool loop) {
    const std::string& path = resolve(file);
    // An unresolved name yields 0, the id that stopEffect ignores, so callers can hand the result
    // back without checking it.
    return path.empty() ? 0u : m_device.playEffect(path, loop);
}

void Audio::stopEffect(unsigned id) {
    if (id != 0) m_device.stopEffect(id);
}

void Audio::pauseAllEffects() { m_device.pauseAllEffects(); }
void Audio::resumeAllEffects() { m_device.resumeAllEffects(); }
void Audio::stopAllEffects() { m_device.stopAllEffects(); }

void Audio::unloadEffect(const std::string& file) {
    const std::string& path = resolve(file);
    // Goes through the same cache as preloadEffect and playEffect, so the device is given the same
    // path it was loaded with. The cached path itself stays.
    if (!path.empty()) m_device.unloadEffect(path);
}

void Audio::setEffectsVolume(float volume) {
    // The stored value is the clamped one: 1.5 is kept and sent as 1.
    m_effectsVolume = clampVolume(volume);
    m_device.setEffectsVolume(m_effectsVolume);
}

} // namespace engine
