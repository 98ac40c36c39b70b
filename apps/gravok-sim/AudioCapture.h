// AudioCapture: the sound of a headless run written as a WAV file and measured screen by screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "engine/audio/LoudnessMeter.h"

namespace gravok::sim {

class AudioCapture {
public:
    // Opens `path` for 32-bit float stereo at `sampleRate`; ok() says whether it could.
    AudioCapture(const std::string& path, int sampleRate);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;
    bool ok() const { return m_file != nullptr; }

    // Interleaved stereo frames heard while `screen` ran ("title", "main menu", "battle").
    void add(const float* stereo, size_t frames, const std::string& screen);
    // Completes the file's header; false when a write failed.
    bool finish();
    // One line per screen and one for the whole run: seconds, integrated loudness, true peak,
    // clipped samples.
    std::string report() const;

private:
    std::FILE* m_file = nullptr;
    int m_rate;
    uint64_t m_frames = 0;
    bool m_failed = false;
    engine::LoudnessMeter m_whole;
    std::map<std::string, engine::LoudnessMeter> m_screens;
};

} // namespace gravok::sim
