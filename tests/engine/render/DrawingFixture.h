// Test fixture for drawing and resources: a fresh engine over a temporary asset folder, the
// recording render device, the headless image decoder and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/HeadlessImageDecoder.h"
#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RecordingRenderDevice.h"

namespace engine::test {

// The 24 header bytes of a PNG of the given size: all the headless decoder reads.
inline std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    put32(13);
    bytes += "IHDR";
    put32(width);
    put32(height);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    put32(0);  // CRC, not checked
    return bytes;
}

// The headless decoder, counting its calls and able to hold the worker at a gate.
class GatedDecoder final : public ImageDecoder {
public:
    bool decode(std::span<const uint8_t> bytes, std::string_view name, Image& out) override {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_open; });
        }
        ++decodes;
        return m_headless.decode(bytes, name, out);
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    std::atomic<int> decodes{0};

private:
    HeadlessImageDecoder m_headless;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
};

class DrawingTest : public ::testing::Test {
protected:
    // `tasks` null: the engine's step runner, so background loads arrive on the next step.
    explicit DrawingTest(TaskRunner* tasks = nullptr) {
        std::random_device seed;
        m_root = std::filesystem::temp_directory_path() / ("gravok-drawing-" + std::to_string(seed()));
        std::filesystem::create_directories(m_root / "writable");
        m_previousSink = Log::setSink([this](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) warnings.emplace_back(line);
        });
        m_engine = std::make_unique<Engine>(EngineConfig{{m_root.string()}, (m_root / "writable").string()},
                                            Backends{&device, &decoder, nullptr, nullptr, &clock, &random, tasks});
        Director::getInstance();  // on the main thread, before any worker needs it
    }

    ~DrawingTest() override {
        AutoreleasePool::current().clear();
        m_engine.reset();
        Log::setSink(m_previousSink);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        const auto path = m_root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void writePng(const std::string& name, uint32_t width, uint32_t height) { writeFile(name, pngHeader(width, height)); }

    // Ends the engine before the test does (the fixture's own teardown copes).
    void shutDownEngine() {
        AutoreleasePool::current().clear();
        m_engine.reset();
    }

    // Draws one frame of `node` as the root and returns what reached the device.
    const std::vector<RecordingRenderDevice::Event>& drawFrame(Node* node) {
        Renderer renderer(device);
        renderer.beginFrame(FrameInfo{});
        node->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
        lastStats = renderer.stats();
        return device.events;
    }

    RecordingRenderDevice device;
    GatedDecoder decoder;
    ManualClock clock;
    SeededRandomSource random{1};
    std::vector<std::string> warnings;
    RenderStats lastStats;

private:
    std::filesystem::path m_root;
    Log::Sink m_previousSink;
    std::unique_ptr<Engine> m_engine;
};

} // namespace engine::test
