#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

float fromDb(float db) { return std::pow(10.f, db / 20.f); }

float clampVolume(float volume) { return std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

} // namespace

Mixer::Mixer(int sampleRate, Settings settings)
    : m_rate(std::max(1, sampleRate)),
      m_settings(settings),
      m_busGain{fromDb(m_settings.musicBusDb), fromDb(m_settings.effectsBusDb)},
      m_rampStep(1.f / std::max(1.f, RAMP_SECONDS * static_cast<float>(m_rate))),
      m_limiter(m_rate, m_settings.limiter) {}

float Mixer::levelFor(const Voice& voice) const {
    if (voice.paused || voice.stopping) return 0.f;
    return std::min(voice.volume, m_busVolume[index(voice.bus)]);
}

void Mixer::retarget(Voice& voice) const { voice.target = levelFor(voice); }

unsigned Mixer::play(std::shared_ptr<const SoundBuffer> sound, Bus bus, bool loop, float volume, float pan, float gain) {
    if (!sound || sound->frames() == 0 || sound->sampleRate <= 0) return 0;
    Voice voice;
    voice.id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    voice.bus = bus;
    voice.loop = loop;
    voice.volume = clampVolume(volume);
    // Constant power: a centred mono sound is -3 dB in each side, so its loudness is the
    // file's own, not 3 dB more as a copy into both sides would make it.
    const float angle = (std::clamp(std::isnan(pan) ? 0.f : pan, -1.f, 1.f) + 1.f) * std::numbers::pi_v<float> / 4.f;
    const float safeGain = std::isfinite(gain) ? std::max(gain, 0.f) : 1.f;
    if (sound->channels == 1) {
        voice.left = std::cos(angle) * safeGain;
        voice.right = std::sin(angle) * safeGain;
    } else {
        // Stereo keeps its sides at unity when centred; panning turns the far side down.
        voice.left = std::min(1.f, std::numbers::sqrt2_v<float> * std::cos(angle)) * safeGain;
        voice.right = std::min(1.f, std::numbers::sqrt2_v<float> * std::sin(angle)) * safeGain;
    }
    voice.step = static_cast<double>(sound->sampleRate) / m_rate;
    voice.kernel = voice.step == 1.0 ? nullptr : kernelFor(voice.step);
    if (m_settings.maxCopiesOfASound > 0) {
        // Voices are kept in the order they started, so the first copies found are the oldest.
        std::vector<Voice*> copies;
        for (Voice& other : m_voices)
            if (other.sound == sound && !other.stopping) copies.push_back(&other);
        for (size_t i = 0; i + static_cast<size_t>(m_settings.maxCopiesOfASound) <= copies.size(); ++i) {
            copies[i]->stopping = true;
            retarget(*copies[i]);
        }
    }
    voice.sound = std::move(sound);
    retarget(voice);
    // A sound starts at its own first sample: a ramp in would blunt every attack.
    voice.level = voice.target;
    m_voices.push_back(std::move(voice));
    return m_voices.back().id;
}

const ResamplingKernel* Mixer::kernelFor(double step) {
    for (const auto& [ratio, kernel] : m_kernels)
        if (ratio == step) return kernel.get();
    m_kernels.emplace_back(step, std::make_unique<ResamplingKernel>(step));
    return m_kernels.back().second.get();
}

Mixer::Voice* Mixer::find(unsigned id) {
    for (Voice& voice : m_voices)
        if (voice.id == id && !voice.stopping) return &voice;
    return nullptr;
}

const Mixer::Voice* Mixer::find(unsigned id) const { return const_cast<Mixer*>(this)->find(id); }

void Mixer::stop(unsigned id) {
    if (Voice* voice = find(id)) {
        voice->stopping = true;
        retarget(*voice);
    }
}

void Mixer::stopBus(Bus bus) {
    for (Voice& voice : m_voices)
        if (voice.bus == bus) {
            voice.stopping = true;
            retarget(voice);
        }
}

void Mixer::stopSound(const SoundBuffer* sound) {
    for (Voice& voice : m_voices)
        if (voice.sound.get() == sound) {
            voice.stopping = true;
            retarget(voice);
        }
}

void Mixer::setPaused(unsigned id, bool paused) {
    if (Voice* voice = find(id)) {
        voice->paused = paused;
        retarget(*voice);
    }
}

void Mixer::setBusPaused(Bus bus, bool paused) {
    for (Voice& voice : m_voices)
        if (voice.bus == bus && !voice.stopping) {
            voice.paused = paused;
            retarget(voice);
        }
}

void Mixer::setBusVolume(Bus bus, float volume) {
    m_busVolume[index(bus)] = clampVolume(volume);
    for (Voice& voice : m_voices)
        if (voice.bus == bus) retarget(voice);
}

bool Mixer::isPlaying(unsigned id) const {
    const Voice* voice = find(id);
    return voice && !voice->paused;
}

bool Mixer::isBusPlaying(Bus bus) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [bus](const Voice& v) { return v.bus == bus && !v.stopping && !v.paused; });
}

size_t Mixer::voiceCount() const {
    return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.stopping; }));
}

void Mixer::mixVoice(Voice& voice, float* into, size_t frames) {
    const SoundBuffer& sound = *voice.sound;
    const float* data = sound.samples.data();
    const auto length = static_cast<int64_t>(sound.frames());
    const int channels = sound.channels;
    // A sample of one channel, wrapping round a loop and silent outside a one-shot.
    auto sample = [&](int64_t frame, int channel) -> float {
        if (frame < 0 || frame >= length) {
            if (!voice.loop) return 0.f;
            frame %= length;
            if (frame < 0) frame += length;
        }
        return data[frame * channels + channel];
    };
    const ResamplingKernel* kernel = voice.kernel;
    const int taps = kernel ? kernel->taps() : 0;
    if (kernel) m_weights.resize(static_cast<size_t>(taps));
    float* w = m_weights.data();
    // The sound at a position between its frames: the kernel's taps round it.
    auto resampled = [&](int64_t whole, int channel) -> float {
        const int64_t first = whole - kernel->before() + 1;
        float sum = 0.f;
        if (first >= 0 && first + taps <= length) {
            const float* at = data + first * channels + channel;
            for (int j = 0; j < taps; ++j) sum += at[j * channels] * w[j];
        } else {
            for (int j = 0; j < taps; ++j) sum += sample(first + j, channel) * w[j];
        }
        return sum;
    };
    for (size_t i = 0; i < frames; ++i) {
        if (voice.level != voice.target) {
            voice.level = voice.level < voice.target ? std::min(voice.target, voice.level + m_rampStep)
                                                     : std::max(voice.target, voice.level - m_rampStep);
        }
        if (voice.level == 0.f && voice.target == 0.f) {
            if (voice.stopping) voice.finished = true;
            if (voice.stopping || voice.paused) return;  // a paused voice waits where it stands
            // Muted: time goes on unheard, so a muted one-shot still ends.
            voice.position += voice.step * static_cast<double>(frames - i);
            if (voice.position >= static_cast<double>(length)) {
                if (!voice.loop) voice.finished = true;
                else voice.position = std::fmod(voice.position, static_cast<double>(length));
            }
            return;
        }
        const auto whole = static_cast<int64_t>(voice.position);
        if (kernel) kernel->weights(voice.position - static_cast<double>(whole), w);
        const float first = kernel ? resampled(whole, 0) : sample(whole, 0);
        const float second = channels == 1 ? first : (kernel ? resampled(whole, 1) : sample(whole, 1));
        const float left = first * voice.left;
        const float right = second * voice.right;
        into[2 * i] += left * voice.level;
        into[2 * i + 1] += right * voice.level;
        voice.position += voice.step;
        if (voice.position >= static_cast<double>(length)) {
            if (!voice.loop) {
                voice.finished = true;
                return;
            }
            voice.position -= static_cast<double>(length);
        }
    }
}

void Mixer::render(float* out, size_t frames) {
    for (auto& bus : m_bus) bus.assign(frames * 2, 0.f);
    for (Voice& voice : m_voices) mixVoice(voice, m_bus[index(voice.bus)].data(), frames);
    std::erase_if(m_voices, [](const Voice& voice) { return voice.finished; });
    const float music = m_busGain[0], effects = m_busGain[1];
    for (size_t i = 0; i < frames * 2; ++i) {
        const float sum = m_bus[0][i] * music + m_bus[1][i] * effects;
        out[i] = std::isfinite(sum) ? sum : 0.f;  // one NaN inside the limiter would mute it for good
    }
    m_limiter.process(out, frames);
    // The limiter holds the true peak under its ceiling; this is for a converter that would
    // wrap rather than clip, should anything still pass it.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

} // namespace engine
