// GameHarness: the one fixture of every game test: a headless engine booted through the game's own start-up.
#pragma once

#include "tests/support/Harness.h"
#include "tests/support/ScriptedRandomSource.h"
#include "tests/support/game/FakeHost.h"

#include <memory>
#include <string>

class AppDelegate;
class Player;

namespace gravok::test {

struct GameHarnessOptions {
    // Asset folder, extra roots, seed and screen of the engine (see Harness). The writable
    // folder is the game harness's own and outlives restarts.
    HarnessOptions engine;
    // Boot the game at construction: native initialisation, then launch (the profile loaded,
    // the first scene running). Off, the test calls boot() after it has planted files or
    // values; nativeInit() alone is the state before the engine runs.
    bool boot = true;
    // Draw from scripted() instead of the seeded source from the start.
    bool scriptedRandom = false;
    // Let the tutorial run over the first battle and the first menus. Off, the game starts no
    // tutorial (its step is left alone), so a test of a stage-1 menu or battle sees only them.
    bool tutorial = false;
};

// What a test gets:
//  - the game's statics reset before it starts and after it ends (GameStatics);
//  - one fake host recording every call (host()) and a recording crash capture layer;
//  - a seeded random source, or the scripted one (useScriptedRandom, scripted());
//  - frames of 1/60 s, fingers by id, timed presses (press: down, time passing, up);
//  - restart(): a second life of the process over the same writable folder, which reads only
//    what the first life committed to disk.
class GameHarness {
public:
    explicit GameHarness(GameHarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // --- start-up -------------------------------------------------------------------------
    // Native initialisation (once per process life); no engine is needed for it.
    void nativeInit();
    // nativeInit, then the application's launch; false when it refused.
    bool boot();
    bool isBooted() const { return m_bBooted; }
    // The process dies after its last frame and starts again over the same writable folder:
    // the engine and every game static go, only what is on disk is kept, and the game boots
    // again (unless `boot` is false).
    void restart(bool boot = true);
    AppDelegate* appDelegate() const;
    Player& player();

    // --- parts ----------------------------------------------------------------------------
    Harness& harness() { return *m_harness; }
    engine::HeadlessPlatform& platform() { return m_harness->platform(); }
    engine::Director& director() { return m_harness->director(); }
    FakeHost& host() { return m_host; }
    RecordingCaptureLayer& captureLayer() { return m_capture; }
    ScriptedRandomSource& scripted() { return m_scripted; }
    void useScriptedRandom();
    const std::string& writableDir() const { return m_writableDir; }

    // --- time and input (see Harness) -----------------------------------------------------
    void stepFrames(int frames, float dt = Harness::FRAME) { m_harness->stepFrames(frames, dt); }
    void stepSeconds(float seconds, float dt = Harness::FRAME) { m_harness->stepSeconds(seconds, dt); }
    void touchDown(const engine::Vec2& location, int finger = 0) { m_harness->touchDown(location, finger); }
    void touchMove(const engine::Vec2& location, int finger = 0) { m_harness->touchMove(location, finger); }
    void touchUp(const engine::Vec2& location, int finger = 0) { m_harness->touchUp(location, finger); }
    void press(const engine::Vec2& location, float seconds, int finger = 0) {
        m_harness->press(location, seconds, finger);
    }
    void tap(const engine::Vec2& location) { m_harness->tap(location); }
    bool tapNode(std::string_view name) { return m_harness->tapNode(name); }
    void resize(const engine::Size& pixels) { m_harness->resize(pixels); }
    engine::Node* findNode(std::string_view name) const { return m_harness->findNode(name); }

    // --- logs -----------------------------------------------------------------------------
    size_t countLog(std::string_view text, engine::LogLevel level = engine::LogLevel::Debug) const {
        return m_harness->countLog(text, level);
    }
    size_t warningsWith(std::string_view text) const { return countLog(text, engine::LogLevel::Warning); }
    void clearLog() { m_harness->clearLog(); }

private:
    void startEngine();
    void stopEngine();

    GameHarnessOptions m_options;
    std::string m_writableDir;
    FakeHost m_host;
    RecordingCaptureLayer m_capture;
    ScriptedRandomSource m_scripted;
    std::unique_ptr<Harness> m_harness;
    bool m_bNativeInitDone = false;
    bool m_bBooted = false;
};

} // namespace gravok::test
