// loudness: measures a recording the way the audio test does (integrated loudness, true peak,
// clipped samples), so a capture of the real desktop's output can be set beside the test's render.
//   loudness FILE.wav
//   loudness --raw s16|f32 [--rate 44100] [--channels 2] [--skip SECONDS] [--seconds N] FILE
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/LoudnessMeter.h"
#include "engine/audio/SoundDecoder.h"

namespace {

// Returns the exit status for a bad command line, 2, so main can end with return usage(). A file
// that cannot be read or decoded ends with 1 instead.
int usage() {
    std::fprintf(stderr, "usage: loudness [--raw s16|f32 [--rate R] [--channels C]] [--skip S] [--seconds N] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string raw, path;
    int rate = 44100, channels = 2;
    double skip = 0.0, seconds = -1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on only when a value follows. For an option given last it returns null, so that
        // option's condition fails, the chain falls through to the final else, and the usage text
        // is printed.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--raw" && (value = next())) raw = value;
        else if (arg == "--rate" && (value = next())) rate = std::atoi(value);
        else if (arg == "--channels" && (value = next())) channels = std::atoi(value);
        else if (arg == "--skip" && (value = next())) skip = std::atof(value);
        else if (arg == "--seconds" && (value = next())) seconds = std::atof(value);
        else if (arg[0] != '-' && path.empty()) path = arg;
        else return usage();
    }
    // atoi gives 0 for text that is not a number, so a mistyped rate or channel count is refused
    // here too.
    if (path.empty() || (!raw.empty() && raw != "s16" && raw != "f32") || rate <= 0 || channels < 1 || channels > 2)
        return usage();
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators above read the stream's buffer directly and leave its state flags alone, so a
    // file that did not open still shows its failure here, with eof unset.
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "loudness: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<float> samples;
    if (raw.empty()) {
        std::string error;
        const auto sound = engine::SoundDecoder::decode(bytes, error);
        if (!sound) {
            std::fprintf(stderr, "loudness: %s %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // The decoded file's own format replaces --rate and --channels, and must do so before the
        // frame arithmetic below uses them.
        rate = sound->sampleRate;
        channels = sound->channels;
        samples = sound->samples;
    } else if (raw == "s16") {
        // Low byte first: the bytes 00 80 make 0x8000, which as int16_t is -32768 and becomes
        // -1.0. An odd byte at the end is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<float>(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8))) / 32768.f);
    } else {
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            float v;
            // Copying avoids reading a float through a byte pointer. The bytes are taken in the
            // machine's own order.
            std::memcpy(&v, &bytes[i], 4);
            samples.push_back(v);
        }
    }
    const size_t perFrame = static_cast<size_t>(channels);
    // Counted in frames, one sample per channel: skipping 1.5 s at 44100 Hz gives frame 66150,
    // which in stereo is sample 132300. A skip past the end is cut to the length, leaving a count
    // of zero.
    size_t first = std::min(samples.size() / perFrame, static_cast<size_t>(skip * rate));
    size_t count = samples.size() / perFrame - first;
    // The default of -1 measures everything up to the end.
    if (seconds >= 0.0) count = std::min(count, static_cast<size_t>(seconds * rate));
    engine::LoudnessMeter meter(rate, channels);
    meter.add(samples.data() + first * perFrame, count);
    std::printf("%.1f s, %.1f LUFS integrated, true peak %.1f dBTP (sample peak %.1f dBFS), %llu clipped samples\n",
                meter.seconds(), meter.integratedLufs(), meter.truePeakDb(), meter.samplePeakDb(),
                static_cast<unsigned long long>(meter.clippedSamples()));
    return 0;
}
