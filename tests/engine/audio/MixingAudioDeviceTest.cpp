// The device the desktop plays through: the pack's files decoded and mixed, every game call's
// effect on what sounds, and files that cannot be played.
#include "engine/audio/MixingAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AudioSignals.h"
#include "engine/audio/LoudnessMeter.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/backend/TaskRunner.h"
#include "engine/base/Log.h"
#include "engine/resource/Files.h"
#include "tests/engine/storage/ScratchDir.h"

namespace engine {
namespace {

using test::ScratchDir;

// A WAV file of the given sample format holding `values` (mono, 22050 Hz).
std::vector<uint8_t> wav(unsigned format, unsigned bits, const std::vector<double>& values) {
    // The size fields are worked out from the count of values before any sample is written, so the
    // header is right only if the loop below writes exactly that many bytes.
    std::vector<uint8_t> b;
    // Writes the low byte first, as WAV wants, whatever the host's own order: put(22050, 4), which
    // is 0x5622, gives 22 56 00 00.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Multiplied before it is divided, so formats under 8 bits still get a size: four values at 4
    // bits make 16 / 8 = 2 bytes, where bits / 8 alone would be 0.
    const uint32_t bytes = static_cast<uint32_t>(values.size() * bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // chunk's header make 36, then the samples.
    put(36 + bytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(format, 2);
    put(1, 2);
    put(22050, 4);
    put(22050 * bits / 8, 4);
    put(bits / 8, 2);
    put(bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(bytes, 4);
    if (format != 1 && format != 3) {
        b.resize(b.size() + bytes, 0);  // a compressed format's blocks; their content is never read
        return b;
    }
    for (double v : values) {
        if (format == 3) {
            const float f = static_cast<float>(v);
            uint32_t raw;
            // Copies the float's bit pattern so that put can write it; a cast would convert the
            // value and lose the fraction.
            std::memcpy(&raw, &f, 4);
            put(raw, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: -1.0 becomes 0 and 0.5 becomes 192.
            // Values must stay below 1.0, which would give 256 and be written as 0.
            put(static_cast<uint32_t>(std::lround(v * 128.0 + 128.0)), 1);
        } else {
            const double scale = std::pow(2.0, bits - 1);
            // Full scale has no positive counterpart: at 16 bits 1.0 would be 32768 and is held to
            // 32767, while -1.0 fits as -32768. Going through int64_t keeps the two's complement
            // bytes, so -0.5 is -16384 and is written as 00 C0.
            put(static_cast<uint32_t>(static_cast<int64_t>(std::lround(std::min(v * scale, scale - 1)))), static_cast<int>(bits / 8));
        }
    }
    return b;
}

TEST(SoundDecoder, ReadsEveryWavSampleFormatTheMixerTakes) {
    const std::vector<double> values = {0.0, 0.5, -0.5, -1.0, 0.25};
    struct Case {
        unsigned format, bits;
        double tolerance;
    };
    // The tolerance follows the sample's step: one whole step at 8 bits, and none for float, since
    // these values are exact in binary.
    for (const Case c : {Case{1, 8, 1.0 / 128}, Case{1, 16, 1e-4}, Case{1, 24, 1e-6}, Case{1, 32, 1e-6}, Case{3, 32, 0.0}}) {
        std::string error;
        const auto sound = SoundDecoder::decode(wav(c.format, c.bits, values), error);
        ASSERT_TRUE(sound) << c.bits << " bits: " << error;
        EXPECT_EQ(sound->sampleRate, 22050);
        EXPECT_EQ(sound->channels, 1);
        ASSERT_EQ(sound->samples.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(sound->samples[i], values[i], c.tolerance) << c.bits << " bits";
    }
    std::string error;
    EXPECT_FALSE(SoundDecoder::decode(wav(2, 4, values), error));  // ADPCM
    EXPECT_EQ(error, "uses a sample format the mixer cannot play");
    EXPECT_FALSE(SoundDecoder::decode(std::vector<uint8_t>{'x', 'y', 'z', 'w'}, error));
    EXPECT_EQ(error, "is neither Ogg nor WAV");
}

#ifdef GRAVOK_ASSET_DIR
// From here on the tests read the pack, so a build without GRAVOK_ASSET_DIR leaves them out.
const std::string PACK = GRAVOK_ASSET_DIR;

TEST(SoundDecoder, DecodesThePacksOggVorbis) {
    const auto bytes = Files::readFile(PACK + "/Audio/ui/button.ogg");
    ASSERT_TRUE(bytes);
    std::string error;
    const auto sound = SoundDecoder::decode(*bytes, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_NEAR(sound->seconds(), 0.12, 0.01);
    // The lower bound below shows that the decode is not silence, the upper one that it stays
    // within full scale.
    float peak = 0.f;
    for (float s : sound->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.f);
}

// Gives each test a started device and collects the log lines in m_log, so a test can check what
// was reported as well as what sounds. Nothing plays by itself: time passes for the device only as
// a test calls render.
class MixingAudioDeviceTest : public ::testing::Test {
protected:
    MixingAudioDeviceTest() {
        // The sink is replaced before the device starts, so lines logged while starting are kept
        // too. The line is copied into a string because the view need not outlive the call.
        m_previousSink = Log::setSink([this](LogLevel, std::string_view line) { m_log.emplace_back(line); });
        m_device.start(MixingAudioDevice::SAMPLE_RATE);
    }
    // The sink holds `this`, so the previous one must be back before the members, m_log among
    // them, are destroyed.
    ~MixingAudioDeviceTest() override { Log::setSink(m_previousSink); }

    std::vector<float> render(double seconds) {
        // Two floats a frame, left and right, which is why render is given half the vector's size.
        std::vector<float> out(static_cast<size_t>(seconds * MixingAudioDevice::SAMPLE_RATE) * 2);
        m_device.render(out.data(), out.size() / 2);
        return out;
    }
    static double lufs(const std::vector<float>& stereo) {
        // A fresh meter each time, so a result covers only the block passed in. The tests read an
        // infinite result as silence.
        LoudnessMeter meter(MixingAudioDevice::SAMPLE_RATE, 2);
        meter.add(stereo.data(), stereo.size() / 2);
        return meter.integratedLufs();
    }

    ScratchDir m_dir;
    MixingAudioDevice m_device;
    std::vector<std::string> m_log;
    Log::Sink m_previousSink;
};

TEST_F(MixingAudioDeviceTest, EffectsPlayStopPauseAndUnloadByTheirIds) {
    const std::string hit = PACK + "/Audio/battle/horn.ogg";
    const unsigned a = m_device.playEffect(hit, false);
    // This one loops, so it cannot run out by itself while the test goes on to pause, resume and
    // unload it.
    const unsigned b = m_device.playEffect(hit, true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_GT(lufs(render(0.5)), -40.0);
    m_device.stopEffect(a);
    m_device.stopEffect(a);  // stopped already: harmless
    // 0 is what playEffect returns when nothing started, so callers may hand it back here.
    m_device.stopEffect(0);
    EXPECT_FALSE(m_device.isEffectPlaying(a));
    EXPECT_TRUE(m_device.isEffectPlaying(b));
    m_device.pauseAllEffects();
    EXPECT_FALSE(m_device.isEffectPlaying(b));
    // Rendered and dropped, so that whatever still sounds just after the pause stays out of the
    // measured second.
    render(0.1);
    EXPECT_TRUE(std::isinf(lufs(render(1.0)))) << "paused: silence";
    m_device.resumeAllEffects();
    EXPECT_TRUE(m_device.isEffectPlaying(b));
    m_device.unloadEffect(hit);
    EXPECT_EQ(m_device.voiceCount(), 0u) << "unloading stops what still plays it";
    EXPECT_NE(m_device.playEffect(hit, false), 0u) << "and it loads again when asked";
}

TEST_F(MixingAudioDeviceTest, ABusyMixerStartsNoMoreThanItsVoices) {
    // Distinct sounds, since copies of one sound take each other's places.
    std::vector<std::string> tones;
    for (size_t i = 0; i < MixingAudioDevice::MAX_VOICES; ++i) {
        tones.push_back(m_dir / ("tone" + std::to_string(i) + ".wav"));
        m_dir.write("tone" + std::to_string(i) + ".wav", wav(1, 16, std::vector<double>(2000, i % 2 ? 0.9 : -0.9)));
    }
    // 2000 samples last only about 0.09 s; looping keeps every voice taken until the next call
    // asks for one more.
    for (const std::string& tone : tones) ASSERT_NE(m_device.playEffect(tone, true), 0u) << tone;
    EXPECT_EQ(m_device.playEffect(PACK + "/Audio/ui/button.ogg", false), 0u);
    const std::vector<float> out = render(0.5);
    EXPECT_LE(*std::max_element(out.begin(), out.end()), 1.f) << "128 loud loops at once still do not clip";
}

TEST_F(MixingAudioDeviceTest, MusicPlaysPausesStopsAndEveryTrackIsAsLoud) {
    EXPECT_FALSE(m_device.isMusicPlaying());
    // The tracks differ by a few LU as written; through the device they are all as loud.
    std::vector<double> levels;
    for (const char* track : {"title.ogg", "church.ogg", "dungeon.ogg"}) {
        m_device.playMusic(PACK + "/Audio/" + track, true);
        EXPECT_TRUE(m_device.isMusicPlaying());
        render(0.05);  // the previous track's fade
        // Measured only after the fade above; otherwise the end of one track would count towards
        // the level of the next.
        levels.push_back(lufs(render(8.0)));
    }
    // Both are held against the first track, so the second and third may still lie up to 1 LU
    // apart.
    EXPECT_NEAR(levels[1], levels[0], 0.5);
    EXPECT_NEAR(levels[2], levels[0], 0.5);
    m_device.pauseMusic();
    EXPECT_FALSE(m_device.isMusicPlaying());
    m_device.resumeMusic();
    EXPECT_TRUE(m_device.isMusicPlaying());
    m_device.setMusicVolume(0.f);
    // The new volume is given a moment to take effect before the silence is measured.
    render(0.05);
    EXPECT_TRUE(std::isinf(lufs(render(1.0)))) << "volume 0 is silence";
    m_device.stopMusic();
    EXPECT_FALSE(m_device.isMusicPlaying());
}

TEST_F(MixingAudioDeviceTest, FilesThatCannotBePlayedSaySoOnceAndAreSilent) {
    std::vector<uint8_t> cut = wav(1, 16, std::vector<double>(2000, 0.5));
    // The header still promises 4000 bytes of samples, but of the file's 4044 bytes 2022 remain,
    // 1978 of them samples.
    cut.resize(cut.size() / 2);
    m_dir.write("cut.wav", cut);
    m_dir.write("adpcm.wav", wav(2, 4, {0.0, 0.1, 0.2, 0.3}));
    struct Case {
        std::string file, says;
    };
    for (const Case& c : {Case{"missing.ogg", "missing.ogg is not played: it cannot be read"},
                          Case{"cut.wav", "cut.wav is not played: it is shorter than its header says"},
                          Case{"adpcm.wav", "adpcm.wav is not played: it uses a compression the mixer cannot play"}}) {
        // Emptied for each case, so the count of two below belongs to this file alone.
        m_log.clear();
        const std::string path = m_dir / c.file;
        EXPECT_EQ(m_device.playEffect(path, false), 0u) << c.file;
        EXPECT_EQ(m_device.playEffect(path, false), 0u) << c.file;
        m_device.playMusic(path, true);
        EXPECT_FALSE(m_device.isMusicPlaying()) << c.file;
        ASSERT_EQ(m_log.size(), 2u) << c.file << ": once as an effect, once as music";
        // Searched for rather than compared, so a directory in front of the file name does not
        // matter.
        EXPECT_NE(m_log[0].find(c.says), std::string::npos) << m_log[0];
    }
    EXPECT_NE(m_device.playEffect(PACK + "/Audio/ui/button.ogg", false), 0u) << "a whole file still plays";
}

TEST_F(MixingAudioDeviceTest, PreloadsDecodeInTheBackgroundAndAPlayThatComesFirstDoesNotWait) {
    StepTaskRunner tasks;  // the work and its arrival both at the next delivery
    m_device.setTaskRunner(&tasks);
    const std::string horn = PACK + "/Audio/battle/horn.ogg", bomb = PACK + "/Audio/battle/bomb.ogg",
                      title = PACK + "/Audio/title.ogg", gone = PACK + "/Audio/battle/ice.ogg";
    for (const std::string& path : {horn, bomb, gone}) m_device.preloadEffect(path);
    m_device.preloadMusic(title);
    EXPECT_FALSE(m_device.isLoaded(horn)) << "nothing decoded inside the call";
    // Its background decode is still queued here, so the delivery below also covers a result that
    // comes after the sound was loaded.
    EXPECT_NE(m_device.playEffect(bomb, false), 0u) << "played before its decode arrived: decoded now";
    EXPECT_TRUE(m_device.isLoaded(bomb));
    m_device.unloadEffect(gone);
    // The step runner does the work on this thread inside the call, so the checks below need no
    // waiting.
    tasks.deliver();
    EXPECT_TRUE(m_device.isLoaded(horn));
    EXPECT_TRUE(m_device.isLoaded(title));
    EXPECT_FALSE(m_device.isLoaded(gone)) << "unloaded while on its way";
    m_device.playMusic(title, true);
    EXPECT_TRUE(m_device.isMusicPlaying());
    EXPECT_GT(lufs(render(2.0)), -30.0);
    EXPECT_TRUE(m_log.empty());
}

TEST(MixingAudioDevice, BeforeItStartsEveryCallIsANoOp) {
    // Made here instead of taken from the fixture, whose constructor would have started it.
    MixingAudioDevice device;
    EXPECT_EQ(device.playEffect(PACK + "/Audio/ui/button.ogg", false), 0u);
    device.playMusic(PACK + "/Audio/title.ogg", true);
    EXPECT_FALSE(device.isMusicPlaying());
    // Filled with ones, so the zeros expected below show that render wrote silence and did not
    // just leave the buffer alone. 32 frames of two channels fill all 64 floats.
    std::vector<float> out(64, 1.f);
    device.render(out.data(), 32);
    EXPECT_EQ(out, std::vector<float>(64, 0.f));
}
#endif

} // namespace
} // namespace engine
