// Music and effects through SDL_mixer on the dummy driver (ctest sets SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogLines.h"
#include "backends/sdl/MixerAudioDevice.h"

using engine::sdl::MixerAudioDevice;

namespace {

// A mono 16-bit PCM tone lasting `seconds`: long enough that it is still playing when checked.
void writeTone(const std::filesystem::path& path, float seconds) {
    // 20 seconds give 441000 samples and 882000 bytes, two bytes for each sample of the single
    // channel.
    const uint32_t rate = 22050, samples = static_cast<uint32_t>(rate * seconds), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers copy the integer's bytes in host order, so the file is a valid WAV only on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 882036 for the 20-second tone,
    // in a file of 882044 bytes.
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
    // The sample passes through int16_t because converting a negative floating-point value
    // straight to an unsigned type is undefined. The second cast keeps the bit pattern.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))));
}

// Each test gets a fresh fixture, and so its own device and its own copy of the tone.
class MixerAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run in parallel out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() / ("gravok-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_tone = (m_dir / "tone.wav").string();
        writeTone(m_tone, 20.f);
        std::string error;
        // A fatal failure here makes gtest skip the test body, while TearDown still removes the
        // folder.
        ASSERT_TRUE(m_audio.open(error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
    std::string m_tone;
    MixerAudioDevice m_audio;
};

TEST_F(MixerAudioDeviceTest, EffectsGetDistinctIdsAndStopOneByOne) {
    const unsigned a = m_audio.playEffect(m_tone, false);
    const unsigned b = m_audio.playEffect(m_tone, true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Channel -1 asks SDL_mixer about all channels at once, so the result is a count and not a
    // flag.
    EXPECT_EQ(Mix_Playing(-1), 2);
    m_audio.stopEffect(a);
    EXPECT_EQ(Mix_Playing(-1), 1);
    m_audio.stopEffect(a);  // an id already stopped is harmless
    // 0 is what playEffect returns on failure, so stopping it must leave the looping effect b
    // alone.
    m_audio.stopEffect(0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    m_audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudioDeviceTest, PauseAndResumeAllEffects) {
    m_audio.playEffect(m_tone, false);
    m_audio.playEffect(m_tone, false);
    m_audio.pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 2);
    m_audio.resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    // SDL_mixer counts a paused channel as playing too, so this shows that neither effect was
    // lost, while Mix_Paused shows the pause itself.
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(MixerAudioDeviceTest, MoreEffectsThanChannelsGrowTheMixer) {
    // The tones last 20 seconds, so the first ones are still sounding when the last is started and
    // no channel frees itself in the meantime.
    for (int i = 0; i < MixerAudioDevice::INITIAL_CHANNELS + 5; ++i) EXPECT_NE(m_audio.playEffect(m_tone, false), 0u);
    EXPECT_EQ(Mix_Playing(-1), MixerAudioDevice::INITIAL_CHANNELS + 5);
}

TEST_F(MixerAudioDeviceTest, UnloadingAPlayingEffectStopsItFirst) {
    // A looping effect never ends by itself, so a count of 0 can only come from the unload.
    m_audio.playEffect(m_tone, true);
    m_audio.unloadEffect(m_tone);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_NE(m_audio.playEffect(m_tone, false), 0u);  // loads again on demand
}

TEST_F(MixerAudioDeviceTest, VolumesAreClamped) {
    struct Case {
        float volume;
        int mixer;
    };
    // 0.5 of MIX_MAX_VOLUME (128) is 64. NaN compares false with everything, so a plain pair of
    // range checks could let it through.
    for (const Case c : {Case{0.5f, 64}, Case{2.f, MIX_MAX_VOLUME}, Case{-1.f, 0}, Case{std::nanf(""), 0}}) {
        m_audio.setEffectsVolume(c.volume);
        // A volume of -1 only queries the mixer, so the check does not disturb what it reads.
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer) << c.volume;
        m_audio.setMusicVolume(c.volume);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.volume;
    }
}

TEST_F(MixerAudioDeviceTest, MusicPlaysPausesAndStops) {
    EXPECT_FALSE(m_audio.isMusicPlaying());
    m_audio.playMusic(m_tone, true);
    EXPECT_TRUE(m_audio.isMusicPlaying());
    m_audio.pauseMusic();
    EXPECT_FALSE(m_audio.isMusicPlaying());
    m_audio.resumeMusic();
    EXPECT_TRUE(m_audio.isMusicPlaying());
    m_audio.stopMusic();
    EXPECT_FALSE(m_audio.isMusicPlaying());
}

TEST_F(MixerAudioDeviceTest, MissingFilesAreANoOpWithOneLogLine) {
    // Created after SetUp, so lines logged while the device opened are not counted.
    LogLines log;
    const std::string missing = (m_dir / "missing.ogg").string();
    EXPECT_EQ(m_audio.playEffect(missing, false), 0u);
    EXPECT_EQ(m_audio.playEffect(missing, false), 0u);
    m_audio.playMusic(missing, true);
    EXPECT_FALSE(m_audio.isMusicPlaying());
    EXPECT_EQ(log.count("missing.ogg"), 2u);  // once as an effect, once as music
}

TEST_F(MixerAudioDeviceTest, ADamagedFileIsNotPlayedAndSaysSoOnce) {
    // The mixer would open the cut file and play silence where its end should be.
    const std::string cut = (m_dir / "cut.wav").string();
    std::filesystem::copy_file(m_tone, cut);
    // The header is copied unchanged and still promises 882000 bytes of samples, but only 441022
    // bytes of file remain.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    LogLines log;
    EXPECT_EQ(m_audio.playEffect(cut, false), 0u);
    EXPECT_EQ(m_audio.playEffect(cut, false), 0u);
    m_audio.playMusic(cut, true);
    EXPECT_FALSE(m_audio.isMusicPlaying());
    // One line covers both uses here, unlike a missing file, which is reported once as an effect
    // and once as music.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cut.wav is damaged and is not played: it is shorter than its header says"),
              std::string::npos)
        << log.lines()[0];
    EXPECT_NE(m_audio.playEffect(m_tone, false), 0u) << "a whole file still plays";
}

// A plain TEST, because the fixture's SetUp insists on a device that opens.
TEST(MixerAudioDeviceOpen, NoSoundDeviceIsReported) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        MixerAudioDevice audio;
        std::string error;
        EXPECT_FALSE(audio.open(error));
        EXPECT_NE(error.find("no sound device"), std::string::npos) << error;
        EXPECT_EQ(audio.playEffect("x.ogg", false), 0u);  // closed device: every call is a no-op
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    // An unset variable is not the same as an empty one, so it is removed again; tests later in
    // this process see the driver they started with.
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
