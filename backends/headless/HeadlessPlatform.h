// HeadlessPlatform: an engine with headless backends that steps fixed frames and takes injected input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/NullBackends.h"
#include "engine/backend/RandomSource.h"
#include "engine/backend/TaskRunner.h"
#include "engine/event/Gamepad.h"
#include "engine/event/InputLog.h"
#include "engine/event/KeyListener.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PadControl.h"
#include "backends/headless/HeadlessImageDecoder.h"
#include "backends/headless/RecordingAudioDevice.h"

namespace engine {

class AppDelegate;
class Director;

struct HeadlessConfig {
    EngineConfig engine;
    // A phone-shaped screen by default; scenes set their own design resolution on it.
    Size frameSize{1136.f, 640.f};
    uint64_t seed = 1;
    // Off where nothing will look at the frames (a sweep's battles): each frame's scene is then
    // walked and left as a draw leaves it, but nothing is drawn and the renderer's figures stay
    // at zero. Drawing is more than half of a simulated battle's work.
    bool drawFrames = true;
    // The text sizes: null measures with the null rasteriser (0.6 em a character, no wrapping);
    // a layout check gives a real face's rasteriser (it must outlive the platform).
    FontRasterizer* fonts = nullptr;
};

// Owns the backends (recording audio, seeded random source, manual clock, null renderer, the
// headless image decoder, the step task runner) and the Engine over them, and creates the director
// at once so other threads may post to the main thread from the start. Input is in design
// coordinates and goes straight to the event dispatcher. While the app is in the background
// (or the director's animation is stopped) frames are skipped: nothing is stepped.
class HeadlessPlatform : public PadOutput {
public:
    explicit HeadlessPlatform(HeadlessConfig config);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Engine& engine() { return *m_engine; }
    Director& director() { return *m_director; }
    ManualClock& clock() { return m_clock; }
    SeededRandomSource& random() { return m_random; }
    RecordingAudioDevice& audio() { return m_audio; }
    // Background loads: done at a fixed point of the next step.
    StepTaskRunner& tasks() { return m_tasks; }
    Renderer& renderer() { return *m_renderer; }

    // A platform made ahead of its run, that has only loaded resources into the engine's caches
    // (a warmed process that forks a child per battle), taken over as if it were new: the
    // writable folder and the seed the run would have been made with. False, changing nothing,
    // once the platform has launched an app, stepped a frame or started its store.
    bool takeOver(const std::string& writableDir, uint64_t seed);

    // Calls the delegate's launch (the delegate must outlive the platform); its result.
    bool launch(AppDelegate& app);
    AppDelegate* app() const { return m_app; }

    // One frame: hand over the replayed input due before it, advance the clock by dt, step the
    // director, draw into the null device (or only walk the scene, without drawFrames). Returns false when the frame was skipped
    // (background, animation stopped, app ended).
    bool stepFrame(float dt);
    uint64_t framesStepped() const { return m_frames; }

    void touchDown(const Vec2& location, int id = 0);
    void touchMove(const Vec2& location, int id = 0);
    void touchUp(const Vec2& location, int id = 0);
    void touchCancel(int id = 0);
    void pressKey(KeyCode key);
    // A key held down and let go, for keys that are held (the desktop's steering and shooting).
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    // The game pad's state from the next frame on (held until changed), as a platform polls it.
    void setGamepad(const GamepadState& pad) { m_padState = pad; }
    PadControl& pad() { return *m_pad; }

    // Plays a recorded run again: the random source takes the log's seed and the director its
    // frame size at once (call it before launch, as the recording began before it), and each
    // event is handed over just before the step it came before on the desktop. Step 1/60 s
    // frames, as the desktop did.
    void replay(InputLog log);
    // Every replayed event has been handed over.
    bool isReplayDone() const { return m_replayNext >= m_replay.events.size(); }

    // Lifecycle as a phone reports it: the delegate hears background and foreground, the
    // event dispatcher hears all four.
    void enterBackground();
    void enterForeground();
    void setFocus(bool focused);
    bool isInBackground() const { return m_background; }
    // The screen changes shape (a window resized, a phone turned): the director takes the new
    // drawable size, and the running screen lays itself out again.
    void resize(const Size& pixels);

private:
    ManualClock m_clock;
    SeededRandomSource m_random;
    RecordingAudioDevice m_audio;
    NullRenderDevice m_renderDevice;
    HeadlessImageDecoder m_images;
    StepTaskRunner m_tasks;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Renderer> m_renderer;
    Director* m_director = nullptr;
    AppDelegate* m_app = nullptr;
    bool m_background = false;
    bool m_drawFrames = true;
    uint64_t m_frames = 0;
    InputLog m_replay;
    size_t m_replayNext = 0;
    GamepadState m_padState;
    std::unique_ptr<PadControl> m_pad;
    void deliverReplay();

public:
    // The pad's keys and touches, through the same calls as a test's.
    void padKey(KeyCode key, bool down) override;
    void padTouch(int id, Vec2 design, bool down) override;
};

} // namespace engine
