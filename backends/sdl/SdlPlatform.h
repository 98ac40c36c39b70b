// SdlPlatform: the desktop frame loop. Owns the window, the SDL devices and the Engine over them,
// turns SDL's input and window events into the engine's touches, keys and lifecycle events.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/MixerAudioDevice.h"
#include "backends/sdl/SdlGamepad.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "backends/sdl/SdlWindow.h"
#include "backends/sdl/TtfFontRasterizer.h"
#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/backend/TaskRunner.h"
#include "engine/director/FixedStep.h"
#include "engine/director/FrameReport.h"
#include "engine/event/InputLog.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PadControl.h"

union SDL_Event;

namespace engine {
class AppDelegate;
class Director;
}

namespace engine::sdl {

struct SdlConfig {
    EngineConfig engine;
    WindowOptions window;
    // The face for labels without a font of their own; empty picks a system CJK font.
    std::string defaultFont;
    // Without a sound device the game plays silently (one log line) unless this is set.
    bool requireAudio = false;
    // After this many drawn frames: write `screenshotPath` (when set) and end. 0 runs until quit.
    uint64_t maxFrames = 0;
    std::string screenshotPath;
    // One 1/60 s step for every drawn frame, however long the frame took (a screenshot run: frame
    // N is then the same step N every time), and background loads in lockstep.
    bool stepPerFrame = false;
    bool lockstepLoads = false;
    // Records the run's input (with the random seed and the frame size) so that a headless
    // engine can play it again frame for frame; background loads then run in lockstep. With a
    // path, the log is written there as the run goes (from launch on, each event as it comes,
    // so a crash leaves the input up to it) and once more, whole, when run() ends.
    bool recordInput = false;
    std::string recordInputPath;
    // When set, every drawn frame is timed and what the main thread did in it traced, and at the
    // end of run() the report (engine/director/FrameReport) is written here.
    std::string frameReportPath;
    // Background loads: how many worker threads, and what each runs first (crash capture's
    // per-thread setup).
    unsigned workerThreads = 2;
    std::function<void()> onWorkerThreadStart;
    Color4F clearColor{0.f, 0.f, 0.f, 1.f};
};

class SdlPlatform : public PadOutput {
public:
    explicit SdlPlatform(SdlConfig config);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window, the sound device and the engine. On failure `error` holds one line
    // for the user (no display, no OpenGL, no sound device when it is required).
    bool open(std::string& error);
    bool hasAudio() const { return m_audio.isOpen(); }
    const MixerAudioDevice& audio() const { return m_audio; }

    Engine& engine() { return *m_engine; }
    Director& director() { return *m_director; }
    Renderer& renderer() { return *m_renderer; }
    SdlWindow& window() { return m_window; }

    // Hands the lifecycle to `app` and calls its launch; its result.
    bool launch(AppDelegate& app);
    // Launches `app` and runs frames until the window closes, the director ends or maxFrames
    // is reached. Returns the process exit code (non-zero when the launch or a screenshot failed).
    int run(AppDelegate& app);
    // Handles pending SDL events, adds dt (real seconds since the last frame) to the fixed step,
    // steps the director by the whole 1/60 s steps that are due (a long frame is several steps)
    // and draws one frame. False once the loop should end. Benchmarks and tests drive the loop
    // with it directly.
    bool frame(float dt);
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // The input recorded so far (empty unless recording), with the engine's current seed.
    InputLog recording() const;
    // Writes the recording to recordInputPath; false (logged) when it cannot.
    bool writeRecording() const;
    // Called after each frame is drawn, before the swap (measurements, captures).
    void setAfterDraw(std::function<void()> callback) { m_afterDraw = std::move(callback); }
    // Called after each director step (a driver that plays the game, as a person would).
    void setAfterStep(std::function<void()> callback) { m_afterStep = std::move(callback); }
    // What runs, for the frame report's slow frames ("main menu + loading").
    void setFrameLabel(std::function<std::string()> label) { m_frameLabel = std::move(label); }
    // The frame report of the run so far (empty unless frameReportPath is set).
    const FrameReport& frameReport() const { return m_frameReport; }

    // The pad's keys and touches go the keyboard's and fingers' way: recorded, then dispatched.
    void padKey(KeyCode key, bool down) override;
    void padTouch(int id, Vec2 design, bool down) override;
    PadControl& pad() { return *m_pad; }

private:
    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    // Window coordinates (points, y down) to the director's frame pixels.
    Vec2 toFramePixels(float x, float y) const;
    Vec2 fingerPixels(float x, float y) const;
    // The engine's touch id of a finger held down, or -1.
    int fingerTouchId(int64_t finger) const;
    void touchDown(int id, Vec2 framePixels);
    void touchMove(int id, Vec2 framePixels);
    void touchUp(int id, Vec2 framePixels);
    // Every touch held (focus lost, background).
    void cancelTouches();
    void enterBackground();
    void enterForeground();
    void focus(bool gained);
    void draw();
    void record(InputEvent::Kind kind, int id = 0, Vec2 point = {});

    SdlConfig m_config;
    SdlWindow m_window;
    std::unique_ptr<SdlImageDecoder> m_imageDecoder;
    std::unique_ptr<TtfFontRasterizer> m_fonts;
    MixerAudioDevice m_audio;
    // Real time paces the frames; the engine's clock is the simulation's, 1/60 s a step, so that
    // what the game measures (press lengths) is the same when the run is replayed headless.
    SystemClock m_realClock;
    ManualClock m_stepClock;
    DeviceRandomSource m_random;
    ThreadTaskRunner m_tasks;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Renderer> m_renderer;
    Director* m_director = nullptr;
    AppDelegate* m_app = nullptr;
    std::function<void()> m_afterDraw;
    std::function<void()> m_afterStep;
    std::function<std::string()> m_frameLabel;
    FrameReport m_frameReport;
    int m_lastSteps = 0;
    FixedStep m_stepper;
    InputLog m_recording;
    std::FILE* m_recordFile = nullptr;  // the recording as it goes, from launch on

    bool m_quit = false;
    bool m_background = false;
    bool m_screenshotFailed = false;
    uint64_t m_framesDrawn = 0;
    // The mouse's left button is one finger, touch id MOUSE_TOUCH_ID; each finger on a touch
    // screen is its own touch, with the lowest free id from 1 while it is down.
    static constexpr int MOUSE_TOUCH_ID = 0;
    // Seconds a step may spend on background loads arriving (their uploads), free running.
    static constexpr double LOAD_DELIVERY_BUDGET = 0.004;
    bool m_mouseDown = false;
    struct Finger {
        int64_t sdlId;
        int touchId;
    };
    std::vector<Finger> m_fingers;
    SdlGamepad m_gamepad;
    std::unique_ptr<PadControl> m_pad;
};

} // namespace engine::sdl
