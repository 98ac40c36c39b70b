// Harness: boots a headless engine for a test and drives it like a player would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/KeyListener.h"
#include "engine/math/Vec2.h"

namespace engine {
class AppDelegate;
class Node;
class StoreFiles;
}

namespace gravok::test {

struct HarnessOptions {
    // Asset folder; empty takes GRAVOK_ASSET_DIR when the build defines it, else no asset root.
    std::string assetDir;
    // Extra asset roots searched after assetDir (fixtures of a test).
    std::vector<std::string> extraAssetRoots;
    // Launched at construction when set; must outlive the harness.
    engine::AppDelegate* app = nullptr;
    uint64_t seed = 1;
    engine::Size frameSize{1136.f, 640.f};
    // An existing writable folder (ending with '/') to use and leave in place; empty makes a
    // fresh temporary one that the harness removes.
    std::string writableDir;
    // The key-value store's file calls (a test's failing disk); null: the real ones.
    engine::StoreFiles* storeFiles = nullptr;
    // Off: frames are walked, not drawn, as in a sweep's battles (HeadlessConfig::drawFrames).
    bool drawFrames = true;
    // Text sizes from a real face (a layout check), else the null rasteriser's; must outlive
    // the harness.
    engine::FontRasterizer* fonts = nullptr;
};

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

// One per test: a fresh temporary writable folder (removed by the destructor), a seeded random
// source, a manual clock and every log line captured (and still readable after the engine has
// gone). Frames are 1/60 s unless a step says otherwise.
class Harness {
public:
    static constexpr float FRAME = 1.f / 60.f;

    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    engine::HeadlessPlatform& platform() { return *m_platform; }
    engine::Engine& engine() { return m_platform->engine(); }
    engine::Director& director() { return m_platform->director(); }
    engine::ManualClock& clock() { return m_platform->clock(); }
    engine::SeededRandomSource& random() { return m_platform->random(); }
    engine::RecordingAudioDevice& audio() { return m_platform->audio(); }
    const std::string& writableDir() const { return m_writableDir; }
    const std::string& assetDir() const { return m_assetDir; }

    bool launch(engine::AppDelegate& app) { return m_platform->launch(app); }
    // A new, empty folder under the system's temporary directory, ending with '/'.
    static std::string makeTemporaryFolder();

    // --- time -----------------------------------------------------------------------------
    void stepFrames(int frames, float dt = FRAME);
    // As many frames of dt as it takes to cover `seconds` (rounded up).
    void stepSeconds(float seconds, float dt = FRAME);

    // --- input (design coordinates) -------------------------------------------------------
    // Down and up at the same point, without a frame between them.
    void tap(const engine::Vec2& location);
    // Taps the world centre of the first node named `name` in the running scene (depth first);
    // false when there is none.
    bool tapNode(std::string_view name);
    // One finger at a time or several at once: each finger (0 unless given) is its own touch.
    void touchDown(const engine::Vec2& location, int finger = 0) { m_platform->touchDown(location, finger); }
    void touchMove(const engine::Vec2& location, int finger = 0) { m_platform->touchMove(location, finger); }
    void touchUp(const engine::Vec2& location, int finger = 0) { m_platform->touchUp(location, finger); }
    void touchCancel(int finger = 0) { m_platform->touchCancel(finger); }
    // A timed press: down, frames of dt covering `seconds`, up where it went down.
    void press(const engine::Vec2& location, float seconds, int finger = 0, float dt = FRAME);
    void pressBack() { m_platform->pressKey(engine::KeyCode::Back); }
    void loseFocus() { m_platform->setFocus(false); }
    void gainFocus() { m_platform->setFocus(true); }
    void enterBackground() { m_platform->enterBackground(); }
    void enterForeground() { m_platform->enterForeground(); }
    // The window resized or the phone turned: the running screen lays itself out again.
    void resize(const engine::Size& pixels) { m_platform->resize(pixels); }

    // The first node named `name` in the running scene, depth first in child order; null if none.
    engine::Node* findNode(std::string_view name) const;
    static engine::Node* findNode(engine::Node* root, std::string_view name);
    static engine::Vec2 worldCentre(const engine::Node& node);

    // --- logs -----------------------------------------------------------------------------
    std::vector<LogLine> logLines() const;
    // Lines containing `text` (at `level` or above).
    size_t countLog(std::string_view text, engine::LogLevel level = engine::LogLevel::Debug) const;
    void clearLog();

private:
    std::string m_assetDir;
    std::string m_writableDir;
    bool m_ownsWritableDir = true;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    engine::Log::Sink m_previousSink;
    struct LogStore;
    std::shared_ptr<LogStore> m_log;
};

} // namespace gravok::test
