#include "backends/sdl/MixerAudioDevice.h"

#include <SDL.h>

#include "backends/sdl/QuietStderr.h"

namespace engine::sdl {

MixerAudioDevice::~MixerAudioDevice() {
    if (!m_device) return;
    // Closing waits for a callback in progress, so nothing renders after this.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(float));
    static_cast<MixerAudioDevice*>(self)->render(reinterpret_cast<float*>(stream), frames);
}

bool MixerAudioDevice::open(std::string& error) {
    if (m_device) return true;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = BLOCK_FRAMES;
    wanted.callback = &MixerAudioDevice::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the card takes, so the mixer always sees the
    // format and rate it was made for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    start(obtained.freq);
    m_device = device;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

} // namespace engine::sdl
