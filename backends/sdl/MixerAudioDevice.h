// MixerAudioDevice: the engine's mixer played through SDL's audio device.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/MixingAudioDevice.h"

namespace engine::sdl {

// The sound card asks for the mix on SDL's audio thread; everything else is the engine's
// MixingAudioDevice on the main thread. Until open() succeeds every call is a no-op.
class MixerAudioDevice final : public MixingAudioDevice {
public:
    MixerAudioDevice() = default;
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    // Opens the sound device; false with the reason in `error` when there is none.
    bool open(std::string& error);
    bool isOpen() const { return m_device != 0; }

    const char* name() const override { return "sdl_audio"; }

    // What is asked of the card: 44.1 kHz stereo float, in blocks of 1024 frames (23 ms);
    // SDL converts when the card wants another rate or format.
    static constexpr int BLOCK_FRAMES = 1024;

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    uint32_t m_device = 0;
};

} // namespace engine::sdl
