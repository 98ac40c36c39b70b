/*
 * Turns the bytes of an Ogg Vorbis or WAV file into interleaved float samples, working from memory
 * alone. The entry point at the end picks a path by the first four bytes: Vorbis goes through
 * vorbisfile, fed by three callbacks over a read position, while WAV is parsed chunk by chunk and
 * converted by hand. Both paths refuse more than two channels and cap the length by the same frame
 * limit. A refusal returns null with a phrase in `error`. No state outlives a call.
 */
#include "engine/audio/SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if GRAVOK_WITH_VORBIS
#include <vorbis/vorbisfile.h>
#endif

namespace engine {
namespace {

// Builds the value byte by byte, so neither the machine's byte order nor the pointer's alignment
// matters. Each byte is widened to unsigned first: shifted as an int, a top byte of 0x80 or more
// would reach the sign bit.
uint32_t little32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// At 44100 Hz this is 600 * 44100 = 26,460,000 frames; a frame holds one sample per channel.
size_t maxFrames(long rate) { return static_cast<size_t>(SoundDecoder::MAX_SECONDS * static_cast<double>(rate)); }

#if GRAVOK_WITH_VORBIS
// vorbisfile reads through these from the bytes in memory.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Follows fread: copies whole items only and returns their number, with 0 at the end. The
// subtraction cannot wrap, because reads and seeks keep `at` within the size.
size_t readMemory(void* into, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (reader->bytes.size() - reader->at) / size);
    std::memcpy(into, reader->bytes.data() + reader->at, items * size);
    reader->at += items * size;
    return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(reader->bytes.size());
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(reader->at);
    if (whence == SEEK_END) to += size;
    // The end itself is a valid position, since vorbisfile seeks there to learn the length; a
    // refused seek leaves `at` unmoved.
    if (to < 0 || to > size) return -1;
    reader->at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

std::shared_ptr<const SoundBuffer> decodeVorbis(std::span<const uint8_t> bytes, std::string& error) {
    MemoryReader reader{bytes};
    OggVorbis_File file;
    // There is no close callback because the bytes belong to the caller. `reader` must outlive
    // `file`, which holds a pointer to it until ov_clear.
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        error = "is not Ogg Vorbis";
        return nullptr;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > SoundDecoder::MAX_CHANNELS || info->rate <= 0) {
        error = info && info->channels > SoundDecoder::MAX_CHANNELS ? "has more than two channels" : "names no channels";
        ov_clear(&file);
        return nullptr;
    }
    auto sound = std::make_shared<SoundBuffer>();
    sound->sampleRate = static_cast<int>(info->rate);
    sound->channels = info->channels;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    const size_t limit = maxFrames(info->rate);
    // The total comes from the stream, so the reservation is capped by the limit too. A negative
    // total is an error code and reserves nothing.
    if (total > 0) sound->samples.reserve(std::min(static_cast<size_t>(total), limit) * static_cast<size_t>(info->channels));
    int section = 0;
    for (size_t frames = 0; frames < limit;) {
        float** pcm = nullptr;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got == OV_HOLE) continue;  // a gap in the stream: the samples after it still play
        if (got <= 0) break;           // the end, or damage past what SoundFile can see
        // A chained file may change its layout between links; only the first link's is kept.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != sound->channels) break;
        const size_t take = std::min(static_cast<size_t>(got), limit - frames);
        // vorbisfile hands out one array per channel, valid only until its next call, so the
        // samples are copied here and interleaved: left 0, right 0, left 1, right 1.
        for (size_t i = 0; i < take; ++i)
            for (int c = 0; c < sound->channels; ++c) sound->samples.push_back(pcm[c][i]);
        frames += take;
    }
    ov_clear(&file);
    return sound;
}
#else
// Same signature as the real decoder, so decode() needs no conditional of its own.
std::shared_ptr<const SoundBuffer> decodeVorbis(std::span<const uint8_t>, std::string& error) {
    error = "is Ogg Vorbis, which this build does not decode";
    return nullptr;
}
#endif

std::shared_ptr<const SoundBuffer> decodeWav(std::span<const uint8_t> bytes, std::string& error) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "is not a WAV file";
        return nullptr;
    }
    unsigned format = 0, channels = 0, bits = 0, align = 0;
    uint32_t rate = 0;
    std::span<const uint8_t> samples;
    for (size_t pos = 12; pos + 8 <= size;) {
        const uint8_t* chunk = data + pos;
        // A chunk claiming more bytes than remain is cut to what is there; the loop condition
        // keeps the subtraction from wrapping.
        const size_t length = std::min<size_t>(little32(chunk + 4), size - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            format = little16(chunk + 8);
            channels = little16(chunk + 10);
            rate = little32(chunk + 12);
            align = little16(chunk + 20);
            bits = little16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its GUID.
            if (format == 0xFFFE && length >= 26) format = little16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only noted here and converted after the loop, when the format is known whichever
            // chunk came first.
            samples = bytes.subspan(pos + 8, length);
        }
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 +
        // 1 = 26.
        pos += 8 + length + (length & 1);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = format == 3 && bits == 32;
    if (!pcm && !floats) {
        error = "uses a sample format the mixer cannot play";
        return nullptr;
    }
    // 16-bit stereo must give an align of 2 * 16 / 8 = 4. Passing this check also means align is
    // not zero, which the division below relies on.
    if (channels < 1 || channels > SoundDecoder::MAX_CHANNELS || rate == 0 || align != channels * bits / 8) {
        error = channels > SoundDecoder::MAX_CHANNELS ? "has more than two channels" : "has a damaged format chunk";
        return nullptr;
    }
    auto sound = std::make_shared<SoundBuffer>();
    sound->sampleRate = static_cast<int>(std::min<uint32_t>(rate, std::numeric_limits<int>::max()));
    sound->channels = static_cast<int>(channels);
    const size_t bytesPerSample = bits / 8;
    // Drops a partial last frame: 10 bytes at an align of 4 make 2 frames, so 4 samples in stereo.
    const size_t count = std::min(samples.size() / align, maxFrames(sound->sampleRate)) * channels;
    sound->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = samples.data() + i * bytesPerSample;
        float value = 0.f;
        if (floats) {
            uint32_t raw = little32(p);
            std::memcpy(&value, &raw, sizeof value);
            // Must come before the clamp, which lets NaN through; infinities become -1 or 1 there.
            if (std::isnan(value)) value = 0.f;  // one NaN would silence the whole mix
            value = std::clamp(value, -1.f, 1.f);
        } else if (bits == 8) {
            value = (static_cast<float>(p[0]) - 128.f) / 128.f;  // 8-bit WAV is unsigned
        } else if (bits == 16) {
            value = static_cast<float>(static_cast<int16_t>(little16(p))) / 32768.f;
        } else if (bits == 24) {
            // The three bytes fill the top of the word so that the shift back down carries the
            // sign: FF FF FF becomes -256, then -1.
            const int32_t raw = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24));
            value = static_cast<float>(raw >> 8) / 8388608.f;
        } else {
            value = static_cast<float>(static_cast<double>(static_cast<int32_t>(little32(p))) / 2147483648.0);
        }
        sound->samples[i] = value;
    }
    return sound;
}

} // namespace

std::shared_ptr<const SoundBuffer> SoundDecoder::decode(std::span<const uint8_t> bytes, std::string& error) {
    // A caller may reuse one string for several files, so an earlier message must not survive a
    // success.
    error.clear();
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeVorbis(bytes, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes, error);
    error = bytes.empty() ? "is empty" : "is neither Ogg nor WAV";
    return nullptr;
}

} // namespace engine
