/*
 * Writes a run's sound to a 32-bit float stereo WAV file while metering its loudness, once for the
 * whole run and once per screen. The constructor writes a header whose sizes are still zero, add()
 * appends samples and counts frames, and finish() goes back to fill in the sizes. A write error is
 * remembered and stops further writing, but the metering goes on, so report() works even when the
 * file could not be opened.
 */
#include "AudioCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gravok::sim {
namespace {

// RIFF, a float format chunk with its (empty) extension, the fact chunk float files carry, and
// the data chunk's header.
constexpr uint32_t HEADER_BYTES = 12 + 26 + 12 + 8;
// Offset 46: past the RIFF header, the 26-byte format chunk and the fact chunk's own 8-byte
// header. The data size sits at 54, the last four of the 58 header bytes.
constexpr long FACT_FRAMES_AT = 12 + 26 + 8;
constexpr long DATA_SIZE_AT = HEADER_BYTES - 4;

// Shifting rather than copying fixes the byte order: 0x01020304 is stored as 04 03 02 01 on every
// machine.
void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// A meter with nothing loud enough to measure can give a non-finite value; it is printed as -inf
// whatever its sign.
std::string figure(double value, const char* unit) {
    if (!std::isfinite(value)) return std::string("-inf ") + unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}

std::string line(const std::string& name, const engine::LoudnessMeter& meter) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", meter.seconds());
    return "  " + name + ": " + seconds + ", " + figure(meter.integratedLufs(), "LUFS") + " integrated, true peak " +
           figure(meter.truePeakDb(), "dBTP") + ", " + std::to_string(meter.clippedSamples()) + " clipped samples\n";
}

} // namespace

AudioCapture::AudioCapture(const std::string& path, int sampleRate) : m_rate(sampleRate), m_whole(sampleRate, 2) {
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return;
    // The header's sizes are filled in by finish(); until then it says "no samples".
    uint8_t header[HEADER_BYTES] = {};
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, HEADER_BYTES - 8);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 18);
    put16(header + 20, 3);  // IEEE float
    put16(header + 22, 2);
    put32(header + 24, static_cast<uint32_t>(sampleRate));
    // Bytes per second: a frame is two channels of four bytes, hence the 8 here and in the block
    // size after it.
    put32(header + 28, static_cast<uint32_t>(sampleRate) * 8);
    put16(header + 32, 8);
    put16(header + 34, 32);
    put16(header + 36, 0);  // no extension
    std::memcpy(header + 38, "fact", 4);
    put32(header + 42, 4);
    std::memcpy(header + 50, "data", 4);
    m_failed = std::fwrite(header, 1, sizeof header, m_file) != sizeof header;
}

AudioCapture::~AudioCapture() {
    if (m_file) std::fclose(m_file);
}

void AudioCapture::add(const float* stereo, size_t frames, const std::string& screen) {
    m_whole.add(stereo, frames);
    // The first sound of a screen makes its meter; a later visit to the same screen goes on with
    // that meter, so its line covers all visits together.
    m_screens.try_emplace(screen, m_rate, 2).first->second.add(stereo, frames);
    if (!m_file || m_failed) return;
    // Samples go out little-endian, as the format wants, whatever the machine.
    std::vector<uint8_t> bytes(frames * 8);
    for (size_t i = 0; i < frames * 2; ++i) {
        uint32_t raw = 0;
        std::memcpy(&raw, &stereo[i], 4);
        put32(bytes.data() + 4 * i, raw);
    }
    m_failed = std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size();
    m_frames += frames;
}

bool AudioCapture::finish() {
    if (!m_file) return false;
    // A WAV file holds at most 4 GiB; a run that long keeps what fits.
    const uint64_t data = std::min<uint64_t>(m_frames * 8, (UINT32_MAX - HEADER_BYTES) & ~uint64_t{7});
    // Overwrites four bytes in place; the seek must come first because the stream stands at the
    // end of the samples.
    auto patch = [this](long at, uint64_t value) {
        uint8_t bytes[4];
        put32(bytes, static_cast<uint32_t>(value));
        return std::fseek(m_file, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, m_file) == 4;
    };
    // For two frames the data size is 16, the RIFF size 66 (everything after its first 8 bytes)
    // and the fact count 2.
    bool ok = !m_failed && patch(4, data + HEADER_BYTES - 8) && patch(FACT_FRAMES_AT, data / 8) && patch(DATA_SIZE_AT, data);
    // fclose stands first so that the file is closed even after a failed patch; it also reports
    // buffered writes that fail late. Clearing the pointer keeps the destructor from closing it
    // again.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

std::string AudioCapture::report() const {
    std::string text;
    for (const auto& [name, meter] : m_screens) text += line(name, meter);
    return text + line("the whole run", m_whole);
}

} // namespace gravok::sim
