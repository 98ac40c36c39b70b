// The engine's mixer on SDL's audio device, opened on the dummy driver (ctest sets SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/sdl/MixerAudioDevice.h"

using engine::sdl::MixerAudioDevice;

namespace {

// A mono 16-bit PCM tone lasting `seconds`: long enough that it is still playing when checked.
void writeTone(const std::filesystem::path& path, float seconds) {
    // Mono 16-bit samples take two bytes each, so 20 seconds give 441000 samples and 882000 data
    // bytes.
    const uint32_t rate = 22050, samples = static_cast<uint32_t>(rate * seconds), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers copy the integer's bytes as they lie in memory; RIFF fields are little-endian,
    // so the host has to be as well.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The step through int16_t keeps the two's complement bits of negative samples; a negative
    // double converted straight to an unsigned type is undefined.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
}

TEST(MixerAudioDevice, OpensTheCardAtTheMixersRateAndPlaysWhileTheCallbackRuns) {
    // The process id keeps test processes that run side by side out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gravok-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tone = (dir / "tone.wav").string();
    writeTone(tone, 20.f);
    {
        MixerAudioDevice audio;
        std::string error;
        ASSERT_TRUE(audio.open(error)) << error;
        EXPECT_TRUE(audio.isOpen());
        EXPECT_EQ(audio.sampleRate(), engine::MixingAudioDevice::SAMPLE_RATE);
        const unsigned id = audio.playEffect(tone, true);
        EXPECT_NE(id, 0u);
        audio.playMusic(tone, true);
        EXPECT_TRUE(audio.isEffectPlaying(id));
        EXPECT_TRUE(audio.isMusicPlaying());
        // Closed with both still sounding: the card's thread stops before the mixer goes.
    }
    std::filesystem::remove_all(dir);
}

TEST(MixerAudioDevice, NoSoundDeviceIsReportedAndEveryCallIsANoOp) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards the
    // pointer serves only as a null test.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        MixerAudioDevice audio;
        std::string error;
        EXPECT_FALSE(audio.open(error));
        EXPECT_NE(error.find("no sound device"), std::string::npos) << error;
        EXPECT_EQ(audio.playEffect("x.ogg", false), 0u);
        audio.playMusic("x.ogg", true);
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    // A variable that was unset is removed again rather than left as an empty string, so later
    // tests in this process find the environment as it was.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
