/*
 * Runs the game on SDL: opens the devices, builds the engine over them, then loops over input,
 * fixed steps, drawing and the swap. run() calls frame() until it returns false; frame() drains
 * SDL's queue through handleEvent, which turns events into touches, keys and lifecycle calls.
 * Input is recorded with the director's frame count before it is dispatched, so a log can be
 * replayed step for step. Real time decides how many steps are due, while the engine sees only the
 * step clock. open() must succeed before launch() or run(), since the engine, director and pad
 * exist only from then on.
 */
#include "backends/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "backends/sdl/FramePacer.h"
#include "engine/app/AppDelegate.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"

namespace engine::sdl {

namespace {

// The keyboard keys the game plays with on the desktop.
bool gameKey(SDL_Keycode sym, KeyCode& key) {
    // Keypad digits share the codes of the top row. On false, key is left unset and the caller
    // must not read it.
    switch (sym) {
    case SDLK_LEFT: key = KeyCode::Left; return true;
    case SDLK_RIGHT: key = KeyCode::Right; return true;
    case SDLK_UP: key = KeyCode::Up; return true;
    case SDLK_DOWN: key = KeyCode::Down; return true;
    case SDLK_w: key = KeyCode::W; return true;
    case SDLK_a: key = KeyCode::A; return true;
    case SDLK_s: key = KeyCode::S; return true;
    case SDLK_d: key = KeyCode::D; return true;
    case SDLK_SPACE: key = KeyCode::Space; return true;
    case SDLK_j: key = KeyCode::J; return true;
    case SDLK_k: key = KeyCode::K; return true;
    case SDLK_g: key = KeyCode::G; return true;
    case SDLK_1: case SDLK_KP_1: key = KeyCode::Num1; return true;
    case SDLK_2: case SDLK_KP_2: key = KeyCode::Num2; return true;
    case SDLK_3: case SDLK_KP_3: key = KeyCode::Num3; return true;
    default: return false;
    }
}

} // namespace

// The options read m_config, not the parameter, which has been moved from by then. This relies on
// declaration order: m_config and m_realClock stand before m_tasks in the class, so both are
// constructed when the task runner takes their values and the clock's address.
SdlPlatform::SdlPlatform(SdlConfig config)
    : m_config(std::move(config)),
      // Arriving loads may take a quarter of a 60 Hz frame a step; the rest arrive on the next.
      m_tasks(ThreadTaskRunner::Options{m_config.workerThreads, false, m_config.onWorkerThreadStart, &m_realClock,
                                        LOAD_DELIVERY_BUDGET}) {}

SdlPlatform::~SdlPlatform() {
    // Still open when launch() was called without run(), or when the app's launch returned false;
    // run() closes it itself at its normal end.
    if (m_recordFile) std::fclose(m_recordFile);
    // The engine's textures and caches go while the GL context and the mixer still exist.
    m_pad.reset();
    // The director comes from the engine, so this pointer is dropped before the engine goes. The
    // pad, which holds a reference to the director, went first.
    m_director = nullptr;
    m_renderer.reset();
    m_engine.reset();
    m_fonts.reset();
    m_imageDecoder.reset();
    m_window.close();
}

// Builds everything in dependency order. A false return comes before the engine is made, so
// m_engine stays null, and that is what launch() and frame() test.
bool SdlPlatform::open(std::string& error) {
    // Mouse and fingers are both read here; SDL must not make one out of the other, or a tap
    // would arrive twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (!m_window.open(m_config.window, error)) return false;

    // A missing sound device is fatal only when the configuration asks for sound; then the window
    // opened above is closed again. Otherwise the engine gets a null audio device further down.
    std::string audioError;
    if (!m_audio.open(audioError)) {
        if (m_config.requireAudio) {
            error = audioError;
            m_window.close();
            return false;
        }
        logWarning(audioError + ": playing without sound");
    }
    m_imageDecoder = std::make_unique<SdlImageDecoder>();
    m_fonts = std::make_unique<TtfFontRasterizer>(m_config.defaultFont);
    if (!m_fonts->ready()) logWarning("text cannot be drawn: SDL_ttf did not start");

    // These are plain pointers to members of this object, so the members must outlive the engine;
    // the destructor resets the engine before the fonts and the decoder. The clock handed over is
    // the step clock, not the real one, which keeps game time tied to steps.
    Backends backends;
    backends.render = &m_window.device();
    backends.images = m_imageDecoder.get();
    backends.fonts = m_fonts.get();
    backends.audio = m_audio.isOpen() ? static_cast<AudioDevice*>(&m_audio) : nullptr;  // null device: silent
    backends.clock = &m_stepClock;
    backends.random = &m_random;
    backends.tasks = &m_tasks;
    m_engine = std::make_unique<Engine>(m_config.engine, backends);
    // Sounds preloaded while a loading screen shows decode beside its textures.
    m_audio.setTaskRunner(&m_tasks);
    m_renderer = std::make_unique<Renderer>(m_window.device());
    // Created here, on the main thread, so that other threads may post to it from the start.
    m_director = &m_engine->service<Director>();
    m_director->setFrameSize(m_window.drawablePixels());
    // The pad control gets this object as its output, so the keys and touches it makes come back
    // through padKey and padTouch.
    m_pad = std::make_unique<PadControl>(*m_director, *this);
    m_gamepad.open();
    // A path alone turns recording on, so later code can test recordInput by itself. This has to
    // come before the check below.
    if (!m_config.recordInputPath.empty()) m_config.recordInput = true;
    if (m_config.lockstepLoads) m_tasks.setLockstep(true);
    if (m_config.recordInput) {
        // Loads must arrive on the steps a headless replay gives them.
        m_tasks.setLockstep(true);
        // The log starts with the size at opening; later changes follow as FrameSize events.
        const Size pixels = m_window.drawablePixels();
        m_recording.frameSize = {pixels.width, pixels.height};
    }
    return true;
}

// Events made before launch() only collect in m_recording, because no file is open yet; launch()
// writes them out after the header. From then on each line is flushed at once, so a crash in the
// handler that receives the event still leaves that event in the file.
void SdlPlatform::record(InputEvent::Kind kind, int id, Vec2 point) {
    if (!m_config.recordInput) return;
    m_recording.events.push_back({m_director->getFrameCount(), kind, id, point});
    if (m_recordFile) {
        const std::string line = InputLog::eventLine(m_recording.events.back());
        std::fwrite(line.data(), 1, line.size(), m_recordFile);
        std::fflush(m_recordFile);
    }
}

// The seed is read at the time of the call, not kept with the events, so a seed set after open()
// still ends up in the log.
InputLog SdlPlatform::recording() const {
    InputLog log = m_recording;
    if (m_engine) log.seed = m_engine->random().seed();
    return log;
}

// Rewrites the file whole from memory. The result of fclose counts too, because buffered bytes may
// fail to reach the disk only then. run() closes the running log before calling this, as both use
// the same path.
bool SdlPlatform::writeRecording() const {
    if (m_config.recordInputPath.empty()) return false;
    std::FILE* file = std::fopen(m_config.recordInputPath.c_str(), "wb");
    const std::string text = recording().toText();
    const bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file && std::fclose(file) != 0) return false;
    if (!ok) logWarning("could not write the input recording to " + m_config.recordInputPath);
    return ok;
}

// Keeps a pointer to the app for the background and foreground callbacks, so the app must outlive
// the event handling. The log is opened before the app starts, so input recorded during its launch
// already goes to the file.
bool SdlPlatform::launch(AppDelegate& app) {
    if (!m_engine) return false;
    m_app = &app;
    if (m_config.recordInput && !m_config.recordInputPath.empty() && !m_recordFile) {
        // The seed is final now (a program may set its own after opening the window).
        m_recordFile = std::fopen(m_config.recordInputPath.c_str(), "wb");
        if (!m_recordFile) logWarning("could not write the input recording to " + m_config.recordInputPath);
        else {
            const std::string header = recording().headerText();
            std::fwrite(header.data(), 1, header.size(), m_recordFile);
            // Events since open() go in first, so the file holds the same sequence as m_recording
            // before record() starts to append.
            for (const InputEvent& event : m_recording.events) {
                const std::string line = InputLog::eventLine(event);
                std::fwrite(line.data(), 1, line.size(), m_recordFile);
            }
            std::fflush(m_recordFile);
        }
    }
    return app.applicationDidFinishLaunching();
}

int SdlPlatform::run(AppDelegate& app) {
    if (!launch(app)) return 1;
    // The pacer is told whether the swap already waits for the display and how long a refresh
    // lasts; it sleeps on the monotonic clock.
    FramePacer pacer(m_window.vsync(), m_window.refreshPeriod(), &FramePacer::sleepUntilMonotonic);
    const bool reporting = !m_config.frameReportPath.empty();
    if (reporting) FrameTrace::start(&m_realClock);
    double last = m_realClock.now();
    while (true) {
        const double interval = std::max(0.0, m_director->getAnimationInterval());
        const double frameStart = m_realClock.now();
        // Measured from start to start, so it includes the previous frame's work, swap and sleep:
        // starts at 10.000 and 10.020 give 0.020.
        const double dt = frameStart - last;  // the fixed step rounds and carries it
        last = frameStart;
        const uint64_t drawnBefore = m_framesDrawn;
        const bool goOn = frame(static_cast<float>(dt));
        // A paused pass draws nothing and gets no entry. The test stands before the break, so a
        // last frame that was drawn is still reported.
        if (reporting && m_framesDrawn != drawnBefore)
            m_frameReport.add({frameStart, m_realClock.now() - frameStart, m_lastSteps,
                               m_frameLabel ? m_frameLabel() : std::string(), FrameTrace::take()});
        if (!goOn) break;
        if (m_background || !m_director->isAnimating()) {
            // With a null event SDL leaves what woke it in the queue, and the next frame() handles
            // it. The 100 ms limit lets the loop look again even without events.
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw: sleep until something happens
            // The time slept is dropped here: 100 ms would otherwise count as six steps' worth in
            // the next dt. The pacer restarts for the same reason, and the trace is emptied so
            // that idle work is not charged to the next drawn frame.
            last = m_realClock.now();
            pacer.restart();
            FrameTrace::take();
            continue;
        }
        pacer.endFrame(m_realClock.now(), interval);
        // A driver that takes the swap interval and does not wait would beat against the sleep.
        if (pacer.sleeps() && m_window.vsync()) m_window.dropVsync();
    }
    // Closed before writeRecording() opens the same path again and replaces its content with the
    // full log.
    if (m_recordFile) {
        std::fclose(m_recordFile);
        m_recordFile = nullptr;
    }
    if (m_config.recordInput && !m_config.recordInputPath.empty()) writeRecording();
    bool reportFailed = false;
    if (reporting) {
        FrameTrace::stop();
        m_frameReport.finish();
        reportFailed = !m_frameReport.write(m_config.frameReportPath);
        if (reportFailed)
            logError("could not write the frame report to " + m_config.frameReportPath);
        else
            logInfo("frame report written to " + m_config.frameReportPath + ": " + std::to_string(m_frameReport.frames()) +
                    " frames, " + std::to_string(m_frameReport.slowFrames()) + " over 33 ms after the first");
    }
    // The exit code reflects a failed screenshot or frame report; a failed recording does not
    // change it.
    return m_screenshotFailed || reportFailed ? 1 : 0;
}

// The order matters: events come first, so that a quit, a pause or a key takes effect in this
// frame, then the pad, the steps and the drawing. A paused frame returns true without drawing,
// which keeps the loop alive; false ends it.
bool SdlPlatform::frame(float dt) {
    if (!m_engine) return false;
    {
        FrameTrace::Scope scope("input");
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
    }
    m_lastSteps = 0;
    if (m_quit || m_director->hasEnded()) return false;
    if (m_background || !m_director->isAnimating()) {
        m_stepper.reset();  // time away is not made up when the app comes back
        return true;
    }
    // Polled once per frame, after the events and before the steps, so a button pressed now
    // reaches the steps of this frame.
    m_pad->update(m_gamepad.state());
    // 50 ms hold three steps of 1/60 s. A display faster than 60 Hz can leave none due, and the
    // scene is then drawn again unchanged. With stepPerFrame dt is ignored.
    const int due = m_config.stepPerFrame ? 1 : m_stepper.advance(dt);
    for (int steps = due; steps > 0 && !m_director->hasEnded(); --steps) {
        FrameTrace::Scope scope("step");
        // The clock moves before the step, so code running inside the step reads the time at its
        // end.
        m_stepClock.advance(static_cast<float>(FixedStep::STEP));  // as headless frames advance it
        m_director->step(static_cast<float>(FixedStep::STEP));
        ++m_lastSteps;
        if (m_afterStep) m_afterStep();
    }
    draw();
    // draw() has already counted this frame, so a limit of 1 ends the loop after the first one.
    if (m_config.maxFrames > 0 && m_framesDrawn >= m_config.maxFrames) return false;
    return !m_director->hasEnded();
}

void SdlPlatform::draw() {
    FrameInfo frame;
    // Asked for on each frame, so a resized drawable applies at once.
    frame.framebufferPixels = m_window.drawablePixels();
    frame.designVisibleSize = m_director->getVisibleSize();
    frame.clearColor = m_config.clearColor;
    {
        FrameTrace::Scope scope("draw");
        m_renderer->beginFrame(frame);
        m_director->drawScene(*m_renderer);
        m_renderer->endFrame();
    }
    ++m_framesDrawn;
    if (m_afterDraw) m_afterDraw();
    // The counter was raised above, so this holds for exactly one frame, the last. The capture
    // must come before the swap, after which the back buffer's content is undefined.
    if (m_config.maxFrames > 0 && m_framesDrawn == m_config.maxFrames && !m_config.screenshotPath.empty()) {
        if (m_window.screenshot(m_config.screenshotPath))
            logInfo("screenshot written to " + m_config.screenshotPath);
        else
            m_screenshotFailed = true;
    }
    FrameTrace::Scope scope("swap");
    m_window.swap();
}

// On a high-density display the drawable has more pixels than the window has points: with 800
// points across 1600 pixels, x = 100 becomes 200. An empty window size falls back to a scale of 1
// and avoids a division by zero.
Vec2 SdlPlatform::toFramePixels(float x, float y) const {
    const Size points = m_window.windowPoints();
    const Size pixels = m_window.drawablePixels();
    const float sx = points.width > 0.f ? pixels.width / points.width : 1.f;
    const float sy = points.height > 0.f ? pixels.height / points.height : 1.f;
    return {x * sx, y * sy};
}

Vec2 SdlPlatform::fingerPixels(float x, float y) const {
    // Fingers come in 0..1 of the window; the drawable is what the director maps from.
    const Size pixels = m_window.drawablePixels();
    // Half way across a drawable 1600 pixels wide, 0.5 becomes 800.
    return {x * pixels.width, y * pixels.height};
}

int SdlPlatform::fingerTouchId(int64_t finger) const {
    for (const Finger& f : m_fingers)
        if (f.sdlId == finger) return f.touchId;
    return -1;
}

// The log stores design coordinates, the same ones the dispatcher gets, so a replay needs no
// window scale. touchMove and touchUp work the same way.
void SdlPlatform::touchDown(int id, Vec2 framePixels) {
    const Vec2 design = m_director->convertFrameToDesign(framePixels);
    record(InputEvent::Kind::TouchDown, id, design);
    EventDispatcher::getInstance().dispatchTouchDown(id, design);
}

void SdlPlatform::touchMove(int id, Vec2 framePixels) {
    const Vec2 design = m_director->convertFrameToDesign(framePixels);
    record(InputEvent::Kind::TouchMove, id, design);
    EventDispatcher::getInstance().dispatchTouchMove(id, design);
}

void SdlPlatform::touchUp(int id, Vec2 framePixels) {
    const Vec2 design = m_director->convertFrameToDesign(framePixels);
    record(InputEvent::Kind::TouchUp, id, design);
    EventDispatcher::getInstance().dispatchTouchUp(id, design);
}

// Used by both the keyboard branch of handleEvent and the pad control. The key code travels in the
// event's id field, and the point stays at its default.
void SdlPlatform::padKey(KeyCode key, bool down) {
    record(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, static_cast<int>(key));
    if (down)
        EventDispatcher::getInstance().dispatchKeyDown(key);
    else
        EventDispatcher::getInstance().dispatchKeyUp(key);
}

// The point is already in design coordinates, so unlike touchDown nothing is converted.
void SdlPlatform::padTouch(int id, Vec2 design, bool down) {
    record(down ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchUp, id, design);
    if (down)
        EventDispatcher::getInstance().dispatchTouchDown(id, design);
    else
        EventDispatcher::getInstance().dispatchTouchUp(id, design);
}

// The ids are copied and the held state cleared before the first dispatch, so handlers run with no
// finger or mouse button held. A release that SDL reports later finds no matching touch and is
// dropped, so a cancelled touch does not also get an up.
void SdlPlatform::cancelTouches() {
    // What the pad holds goes with the fingers; a pad still held presses again next frame.
    if (m_pad) m_pad->releaseAll();
    std::vector<int> ids;
    if (m_mouseDown) ids.push_back(MOUSE_TOUCH_ID);
    m_mouseDown = false;
    for (const Finger& f : m_fingers) ids.push_back(f.touchId);
    m_fingers.clear();
    for (int id : ids) {
        record(InputEvent::Kind::TouchCancel, id);
        EventDispatcher::getInstance().dispatchTouchCancel(id);
    }
}

// Minimising can bring several events, and the guard lets only the first through. Touches are
// cancelled before the app hears of the change, then the app's callback runs ahead of the
// dispatcher's event. While the flag is set, frame() neither steps nor draws.
void SdlPlatform::enterBackground() {
    if (m_background) return;
    m_background = true;
    cancelTouches();
    record(InputEvent::Kind::Background);
    if (m_app) m_app->applicationDidEnterBackground();
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Background);
}

// Does nothing unless the background was entered before, so the shown event of a newly opened
// window does not reach the app as a return.
void SdlPlatform::enterForeground() {
    if (!m_background) return;
    m_background = false;
    record(InputEvent::Kind::Foreground);
    if (m_app) m_app->applicationWillEnterForeground();
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Foreground);
}

// Losing focus does not pause anything here: m_background stays as it is and frames go on.
void SdlPlatform::focus(bool gained) {
    // A focus loss lets go of the touches first, as a phone does.
    if (!gained) cancelTouches();
    record(gained ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost);
    EventDispatcher::getInstance().dispatchAppEvent(gained ? AppEvent::FocusGained : AppEvent::FocusLost);
}

void SdlPlatform::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    // SDL can send both events for one resize. The comparison with the director's current size
    // makes the second a no-op and keeps it out of the log.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
        // Some window managers report an empty size while minimised; the last real one stays.
        const Size pixels = m_window.drawablePixels();
        if (pixels.width >= 1.f && pixels.height >= 1.f && pixels != m_director->getFrameSize()) {
            record(InputEvent::Kind::FrameSize, 0, {pixels.width, pixels.height});
            m_director->setFrameSize(pixels);
        }
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focus(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        enterForeground();
        break;
    default:
        break;
    }
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Only sets the flag: the events still queued are handled first, then frame() returns
        // false before any step or drawing.
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A second press without a release in between is ignored, so touch 0 never begins twice.
        if (event.button.button == SDL_BUTTON_LEFT && !m_mouseDown) {
            m_mouseDown = true;
            touchDown(MOUSE_TOUCH_ID,
                      toFramePixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        // Movement without the button held is hovering, for which a touch has no counterpart.
        if (m_mouseDown)
            touchMove(MOUSE_TOUCH_ID,
                      toFramePixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
            m_mouseDown = false;
            touchUp(MOUSE_TOUCH_ID, toFramePixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_FINGERDOWN: {
        if (fingerTouchId(event.tfinger.fingerId) >= 0) break;  // a down we already have
        // Counts up from 1 past the ids in use. With fingers 1, 2 and 3 down and 2 lifted, the
        // next finger gets 2.
        int id = MOUSE_TOUCH_ID + 1;
        while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.touchId == id; })) ++id;
        m_fingers.push_back({event.tfinger.fingerId, id});
        touchDown(id, fingerPixels(event.tfinger.x, event.tfinger.y));
        break;
    }
    case SDL_FINGERMOTION:
        if (const int id = fingerTouchId(event.tfinger.fingerId); id >= 0)
            touchMove(id, fingerPixels(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (const int id = fingerTouchId(event.tfinger.fingerId); id >= 0) {
            // Removed before the dispatch, so the id is already free when handlers run; the
            // position comes from the event, not from the list.
            std::erase_if(m_fingers, [id](const Finger& f) { return f.touchId == id; });
            touchUp(id, fingerPixels(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The system's auto-repeat is dropped, so a held key is one down and one up.
        if (event.key.repeat) break;
        const SDL_Keycode sym = event.key.keysym.sym;
        KeyCode key;
        // Escape and Backspace stand in for the back button that SDL reports as SDLK_AC_BACK.
        // These tests come before gameKey, and a key neither knows leaves the switch before key is
        // read.
        if (sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_AC_BACK)
            key = KeyCode::Back;
        else if (sym == SDLK_MENU || sym == SDLK_APPLICATION)
            key = KeyCode::Menu;
        else if (!gameKey(sym, key))
            break;
        padKey(key, event.type == SDL_KEYDOWN);  // the keyboard's way and the pad's are one
        break;
    }
    // Only plugging and unplugging arrive as events; buttons and sticks are read through state()
    // once per frame.
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        m_gamepad.onDeviceEvent(event);
        break;
    default:
        break;
    }
}

} // namespace engine::sdl
