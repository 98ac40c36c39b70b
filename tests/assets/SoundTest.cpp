// Sounds decode as Ogg Vorbis of the length and rate their manifests ask for.
#include "AssetTestSupport.h"
#include "SoundSynth.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>

namespace assetgen::test {
namespace {

// Builds sound manifests, decodes the Ogg files with vorbisfile and compares rate, channels,
// length and loudness with what was asked for. decodeOgg reads a whole stream into a Decoded, or
// gives nothing when the file does not open as Vorbis. Note names are tested directly on the
// synthesiser, and the last test compares the bytes of two separate builds.
struct Decoded {
    long rate = 0;
    int channels = 0;
    double seconds = 0;
    float peak = 0.f;
};

std::optional<Decoded> decodeOgg(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return std::nullopt;
    Decoded out;
    vorbis_info* info = ov_info(&file, -1);
    out.rate = info->rate;
    out.channels = info->channels;
    out.seconds = ov_time_total(&file, -1);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&file, &pcm, 4096, &section);
        // Zero marks the end of the stream and a negative value an error; both end the loop. The
        // sample buffers belong to the decoder, so they are not freed here.
        if (n <= 0) break;
        // The peak is taken from the first channel, which is all there is in a mono file.
        for (long i = 0; i < n; ++i) out.peak = std::max(out.peak, std::fabs(pcm[0][i]));
    }
    ov_clear(&file);
    return out;
}

TEST(Sounds, NoteNames) {
    struct Case { const char* note; float hz; };
    // Each semitone is a factor of 2^(1/12) from A4 at 440: C4 is nine below, giving 261.63. A#4
    // and Bb4 are the same pitch.
    const Case cases[] = {{"A4", 440.f}, {"C4", 261.63f}, {"A#4", 466.16f}, {"Bb4", 466.16f}, {"E2", 82.41f}, {"C8", 4186.01f}};
    for (const Case& c : cases) {
        auto hz = SoundSynth::noteFrequency(c.note);
        ASSERT_TRUE(hz) << c.note;
        EXPECT_NEAR(*hz, c.hz, 0.05f) << c.note;
    }
    for (const char* bad : {"H4", "A", "A9", "a4", "C#", "C44", ""}) {
        EXPECT_FALSE(SoundSynth::noteFrequency(bad)) << bad;
    }
}

TEST(Sounds, EffectAndLoopDecodeAtTheirLengths) {
    ScratchAssets assets;
    assets.write("sounds/s.json", R"({ "sounds": [
        { "path": "Audio/click.ogg", "length": 0.25, "voices": [ { "wave": "square", "freq": 880 } ] },
        { "path": "Audio/loop.ogg", "tempo": 120, "sampleRate": 16000,
          "tracks": [ { "wave": "sine", "beats": 1, "notes": "C4 E4 G4 -" },
                      { "wave": "noise", "beats": 0.5, "decay": 0.05, "sustain": 0, "notes": "x ." } ] } ] })");
    ASSERT_TRUE(assets.build()) << assets.errorText();
    auto click = decodeOgg(assets.packPath("Audio/click.ogg"));
    ASSERT_TRUE(click);
    // The click's manifest names no rate, so this is the default; the loop asks for its own.
    EXPECT_EQ(click->rate, 22050);
    EXPECT_EQ(click->channels, 1);
    EXPECT_NEAR(click->seconds, 0.25, 0.01);
    // Length alone would also pass for silence.
    EXPECT_GT(click->peak, 0.3f);
    auto loop = decodeOgg(assets.packPath("Audio/loop.ogg"));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->rate, 16000);
    // Four beats at 120 a minute; the two-token drum track repeats to fill them.
    EXPECT_NEAR(loop->seconds, 2.0, 0.01);
    // The peak must stay under the ceiling with both tracks sounding together.
    EXPECT_LE(loop->peak, 0.8f);
}

TEST(Sounds, SameManifestGivesTheSameBytes) {
    // Noise is the wave most likely to differ between runs, so it needs a repeatable source. The
    // stream's serial number has to repeat as well, since Ogg stores it in every page.
    const char* manifest = R"({ "sounds": [ { "path": "n.ogg", "length": 0.2, "voices": [ { "wave": "noise", "lowpass": 2000 } ] } ] })";
    ScratchAssets first;
    ScratchAssets second;
    first.write("sounds/s.json", manifest);
    second.write("sounds/s.json", manifest);
    ASSERT_TRUE(first.build());
    ASSERT_TRUE(second.build());
    EXPECT_EQ(first.packFile("n.ogg"), second.packFile("n.ogg"));
}

} // namespace
} // namespace assetgen::test
