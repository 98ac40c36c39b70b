// WebPlatform: the browser's frame loop. Owns the WebGL context, the web devices and the Engine
// over them, and turns the page's mouse, touch, key, focus and visibility events into the
// engine's touches, keys and lifecycle events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/gl/GlRenderDevice.h"
#include "backends/web/StbFontRasterizer.h"
#include "backends/web/StbImageDecoder.h"
#include "backends/web/WebAudioDevice.h"
#include "backends/web/WebStoreFiles.h"
#include "backends/web/WebTaskRunner.h"
#include "engine/app/Engine.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/backend/TaskRunner.h"
#include "engine/director/FixedStep.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PadControl.h"

namespace engine {
class AppDelegate;
class Director;
}

namespace engine::web {

struct WebConfig {
    EngineConfig engine;
    // The page's canvas, as a CSS selector; it covers the page from its top-left corner.
    std::string canvas = "#canvas";
    // The face for labels without a font of their own and for texts a font cannot draw.
    std::string defaultFont;
    Color4F clearColor{0.f, 0.f, 0.f, 1.f};
};

class WebPlatform : public PadOutput {
public:
    explicit WebPlatform(WebConfig config);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Sends the engine's log to the page's console (errors as console errors, warnings as
    // warnings). open() does it too; the app calls it first to have the start-up's lines there.
    static void logToConsole();

    // Creates the WebGL 1 context, the devices and the engine. On failure `error` holds one
    // line for the player (no WebGL) and nothing is left open.
    bool open(std::string& error);

    Engine& engine() { return *m_engine; }
    Director& director() { return *m_director; }

    // Hands the lifecycle to `app`, calls its launch and runs a frame at every animation frame
    // of the page from then on; returns at once (the page keeps the loop). False when the launch
    // failed.
    bool run(AppDelegate& app);
    uint64_t framesDrawn() const { return m_framesDrawn; }
    // Engine steps run so far (they go on while the context is lost), and the contexts restored.
    uint64_t framesStepped() const;
    bool isContextLost() const { return m_device.isContextLost(); }
    int contextRestores() const { return m_contextRestores; }
    // Animation frames that ran no engine step (the picture of the last one again).
    uint64_t framesWithoutStep() const { return m_framesWithoutStep; }

    // Design units (y up) to CSS pixels of the page (y down): where a test taps.
    Vec2 designToPage(Vec2 design) const;
    // The engine's ids of the touches down now (the mouse first, then the fingers in the order
    // they came down): what a test checks the page's fingers against.
    std::vector<int> touchIds() const;

    // Event handlers, public for the page's C callbacks only.
    bool frame(double timeMs);
    bool onMouse(int type, int button, Vec2 page);
    bool onTouch(int type, const std::vector<std::pair<long, Vec2>>& changed);
    bool onKey(bool down, bool repeat, const char* code);
    void onFocus(bool gained);
    void onVisibility(bool hidden);
    void onContextLost();
    void onContextRestored();
    PadControl& pad() { return *m_pad; }
    // The pad's keys and touches (PadControl), dispatched as the keyboard's and the fingers'.
    void padKey(KeyCode key, bool down) override;
    void padTouch(int id, Vec2 design, bool down) override;

private:
    // Keeps the canvas's pixels at its CSS size times the device pixel ratio.
    void fitCanvas();
    Vec2 pageToFrame(Vec2 page) const;
    int fingerTouchId(long identifier) const;
    void touchDown(int id, Vec2 page);
    void touchMove(int id, Vec2 page);
    void touchUp(int id, Vec2 page);
    void cancelTouches();
    void enterBackground();
    void enterForeground();
    void draw();
    // Opens the task runner once the page says every pack is in; shows the wait meanwhile.
    void watchPack();

    WebConfig m_config;
    int m_context = 0;
    gl::GlRenderDevice m_device;
    StbImageDecoder m_imageDecoder;
    std::unique_ptr<StbFontRasterizer> m_fonts;
    WebAudioDevice m_audio;
    WebStoreFiles m_storeFiles;
    // As on the desktop: real time paces the frames, the engine's clock is the simulation's,
    // 1/60 s a step. Background loads are done at a step, as headless (the page has one
    // thread), once the pack's files are all in.
    ManualClock m_stepClock;
    DeviceRandomSource m_random;
    WebTaskRunner m_tasks;
    bool m_shownWaiting = false;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Renderer> m_renderer;
    Director* m_director = nullptr;
    AppDelegate* m_app = nullptr;
    FixedStep m_stepper;

    double m_lastFrameMs = -1.0;
    Size m_canvasPixels;
    Size m_canvasCss;
    bool m_background = false;
    bool m_focused = true;
    // Past twice the CSS size a phone's screen shows no more detail, and a 3x canvas is more
    // than twice the pixels of a 2x one to fill in every frame.
    static constexpr double MAX_PIXEL_RATIO = 2.0;
    uint64_t m_framesDrawn = 0;
    uint64_t m_framesWithoutStep = 0;
    int m_contextRestores = 0;
    // The mouse's left button is one finger, touch id MOUSE_TOUCH_ID; each finger on a touch
    // screen is its own touch, with the lowest free id from 1 while it is down.
    static constexpr int MOUSE_TOUCH_ID = 0;
    bool m_mouseDown = false;
    struct Finger {
        long identifier;
        int touchId;
    };
    std::vector<Finger> m_fingers;
    std::unique_ptr<PadControl> m_pad;
    void pollPad();
};

} // namespace engine::web
