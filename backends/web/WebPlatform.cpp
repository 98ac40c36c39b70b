/*
 * Connects one WebPlatform to the browser: page callbacks arrive as free functions, find the
 * platform through their user pointer and call its handlers. open() builds the context, devices,
 * engine and pad in that order, and run() then starts the animation-frame loop. A frame resizes
 * the canvas, checks the pack, reads the pad, runs the fixed steps that are due, draws, and starts
 * a storage write-back if something was committed. Input events go straight to the EventDispatcher
 * between frames, with page positions first converted to canvas pixels and then to design units.
 * Hiding the page stops the steps and flushes the store, so the hide path must also finish the
 * work a frame would have done.
 */
#include "backends/web/WebPlatform.h"

#include "backends/web/FrameTiming.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/AppDelegate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"

extern "C" {
void gravok_console(int level, const char* line);
void gravok_storage_sync();
void gravok_storage_keep_now();
void gravok_page_ready();
void gravok_audio_hide(int hidden);
int gravok_pack_complete();
// The caller supplies room for PadButton::Count buttons and two axes; a result other than zero
// means a pad is connected.
int gravok_pad_state(uint8_t* buttons, float* axes);
void gravok_pack_waiting(int waiting);
}

namespace engine::web {

namespace {

// The page's physical key names (KeyboardEvent.code), so the keys sit where they do on any layout.
bool mapKey(const char* code, KeyCode& key) {
    // Several codes may share one key, as Escape and Backspace both give Back. A code missing from
    // this table stays with the page.
    static const struct {
        const char* code;
        KeyCode key;
    } KEYS[] = {
        {"Escape", KeyCode::Back},     {"Backspace", KeyCode::Back},  {"BrowserBack", KeyCode::Back},
        {"ContextMenu", KeyCode::Menu}, {"ArrowLeft", KeyCode::Left},  {"ArrowRight", KeyCode::Right},
        {"ArrowUp", KeyCode::Up},      {"ArrowDown", KeyCode::Down},  {"KeyW", KeyCode::W},
        {"KeyA", KeyCode::A},          {"KeyS", KeyCode::S},          {"KeyD", KeyCode::D},
        {"Space", KeyCode::Space},     {"KeyJ", KeyCode::J},          {"KeyK", KeyCode::K},
        {"KeyG", KeyCode::G},          {"Digit1", KeyCode::Num1},     {"Numpad1", KeyCode::Num1},
        {"Digit2", KeyCode::Num2},     {"Numpad2", KeyCode::Num2},    {"Digit3", KeyCode::Num3},
        {"Numpad3", KeyCode::Num3},
    };
    for (const auto& entry : KEYS)
        if (std::strcmp(code, entry.code) == 0) {
            key = entry.key;
            return true;
        }
    return false;
}

// The callbacks are registered with a plain WebPlatform pointer, so the cast back must name this
// same type and not the PadOutput base.
WebPlatform& self(void* user) { return *static_cast<WebPlatform*>(user); }

// EM_FALSE ends the browser's animation loop for good; nothing here requests another frame
// afterwards.
EM_BOOL onAnimationFrame(double timeMs, void* user) { return self(user).frame(timeMs) ? EM_TRUE : EM_FALSE; }

// The result tells emscripten whether to suppress the browser's default action. Client coordinates
// serve as canvas coordinates because the canvas starts at the page's top-left corner.
EM_BOOL onMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    return self(user).onMouse(type, e->button, {static_cast<float>(e->clientX), static_cast<float>(e->clientY)});
}

EM_BOOL onTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
    std::vector<std::pair<long, Vec2>> changed;
    // The list also holds fingers that are down but did nothing in this event; passing those on
    // would repeat their moves, or end them when another finger lifts.
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].isChanged)
            changed.push_back({e->touches[i].identifier,
                               {static_cast<float>(e->touches[i].clientX), static_cast<float>(e->touches[i].clientY)}});
    return self(user).onTouch(type, changed);
}

EM_BOOL onKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
    return self(user).onKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat, e->code);
}

EM_BOOL onFocusEvent(int type, const EmscriptenFocusEvent*, void* user) {
    self(user).onFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

EM_BOOL onVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user).onVisibility(e->hidden);
    return EM_FALSE;
}

EM_BOOL onContextLostEvent(int, const void*, void* user) {
    self(user).onContextLost();
    return EM_TRUE;  // the page's default would give the context up for good
}

EM_BOOL onContextRestoredEvent(int, const void*, void* user) {
    self(user).onContextRestored();
    return EM_TRUE;
}

const char* onBeforeUnload(int, const void*, void* user) {
    // A reload or a closed tab: what the store holds is committed now, and kept where the next
    // start finds it even if the write-back is cut off.
    self(user).onVisibility(true);
    // Comes after the background step above, so that what the store has just committed is part of
    // what is kept.
    gravok_storage_keep_now();
    // Null lets the page close without a confirmation prompt.
    return nullptr;
}

void consoleSink(LogLevel level, std::string_view line) {
    // A string_view need not end in a zero byte, so the line is copied; the copy lives until the
    // call returns.
    gravok_console(static_cast<int>(level), std::string(line).c_str());
}

} // namespace

WebPlatform::WebPlatform(WebConfig config) : m_config(std::move(config)) {}

// Tears down users before what they use: the pad refers to the director, the engine holds pointers
// to the devices, and the device needs its GL context until shutdown is done.
WebPlatform::~WebPlatform() {
    m_pad.reset();
    m_director = nullptr;
    m_renderer.reset();
    m_engine.reset();
    m_device.shutdown();
    if (m_context > 0) emscripten_webgl_destroy_context(m_context);
}

void WebPlatform::logToConsole() { Log::setSink(consoleSink); }

bool WebPlatform::open(std::string& error) {
    logToConsole();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // An opaque canvas keeps the page behind it from showing through, whatever alpha a frame
    // leaves in its pixels.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_TRUE;  // one plane per mask level
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const char* canvas = m_config.canvas.c_str();
    m_context = emscripten_webgl_create_context(canvas, &attributes);
    if (m_context <= 0) {
        // Zero stands for no context, and failures arrive as zero or a negative code; the
        // destructor destroys positive handles.
        m_context = 0;
        error = "WebGL is not available in this browser";
        return false;
    }
    emscripten_webgl_make_context_current(m_context);
    // The director does not exist yet, so this call just records the sizes; they are handed to the
    // director once the engine is built.
    fitCanvas();
    // A lost context takes every texture with it; the kept copies bring them back.
    m_device.setKeepImagesForRestore(true);
    if (!m_device.init(&emscripten_webgl1_get_proc_address, error)) {
        emscripten_webgl_destroy_context(m_context);
        // Cleared so that the destructor does not destroy the same context a second time.
        m_context = 0;
        return false;
    }
    m_fonts = std::make_unique<StbFontRasterizer>(m_config.defaultFont);

    // Store files set by the caller are kept. Renames then bypass m_storeFiles, takeCommitted()
    // stays false and the platform starts no write-back for them.
    if (!m_config.engine.storeFiles) m_config.engine.storeFiles = &m_storeFiles;
    // The engine receives bare pointers to members of this object, which therefore have to outlive
    // it.
    Backends backends;
    backends.render = &m_device;
    backends.images = &m_imageDecoder;
    backends.fonts = m_fonts.get();
    backends.audio = &m_audio;
    backends.clock = &m_stepClock;
    backends.random = &m_random;
    backends.tasks = &m_tasks;
    m_engine = std::make_unique<Engine>(m_config.engine, backends);
    m_renderer = std::make_unique<Renderer>(m_device);
    // Borrowed from the engine, never owned; the destructor clears it before the engine goes.
    m_director = &m_engine->service<Director>();
    m_director->setFrameSize(m_canvasPixels);
    m_pad = std::make_unique<PadControl>(*m_director, *this);

    // Presses start on the canvas; moves and releases are followed over the whole page, so a
    // finger of the mouse that leaves the canvas still lets go.
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouseEvent);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    // The canvas is enough for the whole life of a touch: the browser keeps sending its moves and
    // its end to the element where it began.
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocusEvent);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onFocusEvent);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibilityEvent);
    emscripten_set_beforeunload_callback(this, onBeforeUnload);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, onContextLostEvent);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_TRUE, onContextRestoredEvent);
    return true;
}

uint64_t WebPlatform::framesStepped() const { return m_director ? m_director->getFrameCount() : 0; }

void WebPlatform::onContextLost() {
    // The game goes on; only the drawing waits for the context to come back.
    logWarning("the page lost its WebGL context; the picture comes back when the browser restores it");
    // From here until a successful restore, frame() skips draw() while the steps keep running.
    m_device.contextLost();
}

void WebPlatform::onContextRestored() {
    // The handle survives the loss, but it must be current again before the device makes its GL
    // calls.
    emscripten_webgl_make_context_current(m_context);
    std::string error;
    if (!m_device.restore(&emscripten_webgl1_get_proc_address, error)) {
        logError("the restored WebGL context cannot be used: " + error);
        return;
    }
    logInfo("WebGL context restored: " + std::to_string(m_device.keptImageBytes() / 1024) + " KiB of textures uploaded again");
    ++m_contextRestores;
}

// Needs a successful open(). The app is kept by pointer for the later background and foreground
// calls, so it must live as long as the platform delivers events.
bool WebPlatform::run(AppDelegate& app) {
    if (!m_engine) return false;
    m_app = &app;
    if (!app.applicationDidFinishLaunching()) return false;
    emscripten_request_animation_frame_loop(onAnimationFrame, this);
    return true;
}

void WebPlatform::fitCanvas() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(m_config.canvas.c_str(), &cssWidth, &cssHeight);
    // A collapsed page (a hidden frame) keeps the last real size.
    if (cssWidth < 1.0 || cssHeight < 1.0) return;
    // A 390 by 844 page at ratio 3 is held to 2 and gets 780 by 1688 pixels; a ratio of 0.5 on a
    // zoomed-out page is raised to 1.
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, MAX_PIXEL_RATIO);
    const Size css{static_cast<float>(cssWidth), static_cast<float>(cssHeight)};
    const Size pixels{static_cast<float>(std::lround(cssWidth * ratio)), static_cast<float>(std::lround(cssHeight * ratio))};
    // This runs every frame, and setting a canvas's size clears its picture even when the size is
    // the same, so unchanged sizes stop here.
    if (pixels == m_canvasPixels && css == m_canvasCss) return;
    m_canvasCss = css;
    m_canvasPixels = pixels;
    emscripten_set_canvas_element_size(m_config.canvas.c_str(), static_cast<int>(pixels.width),
                                       static_cast<int>(pixels.height));
    if (m_director) m_director->setFrameSize(pixels);
}

bool WebPlatform::frame(double timeMs) {
    if (!m_engine || m_director->hasEnded()) return false;
    // The negative start value marks the first frame, which has no earlier time to measure from
    // and counts as zero. Afterwards 1000 ms followed by 1020 ms gives 0.02 s.
    const double dt = m_lastFrameMs < 0.0 ? 0.0 : (timeMs - m_lastFrameMs) / 1000.0;
    // Stored before the early return below, so a run of skipped frames does not add up in the next
    // interval.
    m_lastFrameMs = timeMs;
    fitCanvas();
    if (m_background || !m_director->isAnimating()) {
        m_stepper.reset();  // time away is not made up when the page comes back
        return true;
    }
    watchPack();
    // The pad is read before the steps, so they already see its new keys and touches.
    pollPad();
    const int due = m_stepper.advance(FrameTiming::snap(dt));
    // On a screen faster than 60 Hz some frames have no step due; they still draw.
    if (due == 0) ++m_framesWithoutStep;
    // A step may end the director, and the steps still due are then dropped.
    for (int steps = due; steps > 0 && !m_director->hasEnded(); --steps) {
        // The clock moves first, so code running inside the step reads the time that step reaches.
        m_stepClock.advance(static_cast<float>(FixedStep::STEP));
        m_director->step(static_cast<float>(FixedStep::STEP));
    }
    if (!m_device.isContextLost()) draw();
    // Taking the mark clears it, so several commits within one frame lead to a single write-back.
    if (m_storeFiles.takeCommitted()) gravok_storage_sync();
    // The frame in which the director ends still draws and syncs before the loop stops.
    return !m_director->hasEnded();
}

void WebPlatform::watchPack() {
    // Opening is one-way, so after it the page is no longer asked about the pack.
    if (m_tasks.isOpen()) return;
    if (gravok_pack_complete()) {
        m_tasks.open();
        if (m_shownWaiting) gravok_pack_waiting(0);
        m_shownWaiting = false;
        return;
    }
    // The page is told of changes alone: the first held task sends 1, later frames send nothing,
    // and clearing the tasks before the pack is in sends 0.
    if (m_tasks.isHolding() != m_shownWaiting) {
        m_shownWaiting = !m_shownWaiting;
        gravok_pack_waiting(m_shownWaiting ? 1 : 0);
    }
}

void WebPlatform::draw() {
    FrameInfo frame;
    frame.framebufferPixels = m_canvasPixels;
    frame.designVisibleSize = m_director->getVisibleSize();
    frame.clearColor = m_config.clearColor;
    m_renderer->beginFrame(frame);
    m_director->drawScene(*m_renderer);
    m_renderer->endFrame();
    // Counted after endFrame(), so the page hears that it is ready once, with the first picture
    // already drawn.
    if (++m_framesDrawn == 1) gravok_page_ready();
}

Vec2 WebPlatform::pageToFrame(Vec2 page) const {
    // With 780 pixels over 390 CSS units the factor is 2, and a page x of 100 becomes 200. A width
    // not yet known gives 1 instead of a division by zero.
    const float sx = m_canvasCss.width > 0.f ? m_canvasPixels.width / m_canvasCss.width : 1.f;
    const float sy = m_canvasCss.height > 0.f ? m_canvasPixels.height / m_canvasCss.height : 1.f;
    return {page.x * sx, page.y * sy};
}

Vec2 WebPlatform::designToPage(Vec2 design) const {
    if (!m_director) return design;
    const float scale = m_director->getContentScale();
    // Flips y from up to down. At content scale 2 and a frame height of 1688, design (100, 44)
    // becomes frame (200, 1600), which is page (100, 800) at two pixels per CSS unit.
    const Vec2 frame{design.x * scale, m_director->getFrameSize().height - design.y * scale};
    const float sx = m_canvasPixels.width > 0.f ? m_canvasCss.width / m_canvasPixels.width : 1.f;
    const float sy = m_canvasPixels.height > 0.f ? m_canvasCss.height / m_canvasPixels.height : 1.f;
    return {frame.x * sx, frame.y * sy};
}

std::vector<int> WebPlatform::touchIds() const {
    std::vector<int> ids;
    if (m_mouseDown) ids.push_back(MOUSE_TOUCH_ID);
    for (const Finger& f : m_fingers) ids.push_back(f.touchId);
    return ids;
}

void WebPlatform::touchDown(int id, Vec2 page) {
    EventDispatcher::getInstance().dispatchTouchDown(id, m_director->convertFrameToDesign(pageToFrame(page)));
}

void WebPlatform::touchMove(int id, Vec2 page) {
    EventDispatcher::getInstance().dispatchTouchMove(id, m_director->convertFrameToDesign(pageToFrame(page)));
}

void WebPlatform::touchUp(int id, Vec2 page) {
    EventDispatcher::getInstance().dispatchTouchUp(id, m_director->convertFrameToDesign(pageToFrame(page)));
}

bool WebPlatform::onMouse(int type, int button, Vec2 page) {
    // Other buttons are left to the page. Moves pass this test because the browser reports button
    // 0 for them.
    if (!m_director || button != 0) return false;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        // A second press without a release between keeps the running touch, so listeners never get
        // two downs for the mouse in a row.
        if (m_mouseDown) return true;
        m_mouseDown = true;
        touchDown(MOUSE_TOUCH_ID, page);
        return true;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!m_mouseDown) return false;
        touchMove(MOUSE_TOUCH_ID, page);
        return true;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (!m_mouseDown) return false;
        // Cleared before the dispatch, so a listener asking touchIds() no longer finds the mouse
        // there.
        m_mouseDown = false;
        touchUp(MOUSE_TOUCH_ID, page);
        return true;
    default:
        return false;
    }
}

int WebPlatform::fingerTouchId(long identifier) const {
    for (const Finger& f : m_fingers)
        if (f.identifier == identifier) return f.touchId;
    // Free to mean unknown, since finger ids start at 1.
    return -1;
}

bool WebPlatform::onTouch(int type, const std::vector<std::pair<long, Vec2>>& changed) {
    if (!m_director) return false;
    for (const auto& [identifier, page] : changed) {
        const int known = fingerTouchId(identifier);
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: {
            if (known >= 0) break;  // a start we already have
            int id = MOUSE_TOUCH_ID + 1;
            // Finds the lowest free id: with 1, 2 and 3 down, lifting 2 lets the next finger take
            // 2, though it goes to the end of the list.
            while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const Finger& f) { return f.touchId == id; }))
                ++id;
            m_fingers.push_back({identifier, id});
            touchDown(id, page);
            break;
        }
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            if (known >= 0) touchMove(known, page);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            // A finger already dropped by cancelTouches() still sends its end from the browser;
            // ignoring it keeps listeners from getting an up after their cancel.
            if (known < 0) break;
            std::erase_if(m_fingers, [known](const Finger& f) { return f.touchId == known; });
            if (type == EMSCRIPTEN_EVENT_TOUCHEND)
                touchUp(known, page);
            else
                EventDispatcher::getInstance().dispatchTouchCancel(known);
            break;
        default:
            break;
        }
    }
    // Handled here, so the browser neither scrolls nor makes mouse events out of the fingers.
    return true;
}

bool WebPlatform::onKey(bool down, bool repeat, const char* code) {
    KeyCode key;
    if (!m_director || !code || !mapKey(code, key)) return false;
    // Auto-repeat is swallowed: the engine sees one down per press, while the page still learns
    // that the key was handled.
    if (!repeat) padKey(key, down);
    return true;  // the page must not scroll on the arrows or go back on Backspace
}

void WebPlatform::pollPad() {
    GamepadState pad;
    // Starts at zero, so anything the page does not fill in reads as released.
    uint8_t buttons[static_cast<size_t>(PadButton::Count)] = {};
    float axes[2] = {};
    pad.connected = gravok_pad_state(buttons, axes) != 0;
    for (size_t b = 0; b < pad.buttons.size(); ++b) pad.buttons[b] = buttons[b] != 0;
    pad.leftX = axes[0];
    pad.leftY = axes[1];
    // Runs without a pad too, so that PadControl learns of a disconnection; its output comes back
    // through padKey() and padTouch().
    m_pad->update(pad);
}

void WebPlatform::padKey(KeyCode key, bool down) {
    if (down)
        EventDispatcher::getInstance().dispatchKeyDown(key);
    else
        EventDispatcher::getInstance().dispatchKeyUp(key);
}

// The position is already in design units, so it skips the page conversion that touchDown() and
// touchUp() make.
void WebPlatform::padTouch(int id, Vec2 design, bool down) {
    if (down)
        EventDispatcher::getInstance().dispatchTouchDown(id, design);
    else
        EventDispatcher::getInstance().dispatchTouchUp(id, design);
}

void WebPlatform::cancelTouches() {
    if (m_pad) m_pad->releaseAll();
    // The ids are copied and the state emptied before any listener runs. With the mouse and finger
    // 1 down, 0 and 1 are cancelled, and their later releases find nothing to end.
    const std::vector<int> ids = touchIds();
    m_mouseDown = false;
    m_fingers.clear();
    for (int id : ids) EventDispatcher::getInstance().dispatchTouchCancel(id);
}

void WebPlatform::onFocus(bool gained) {
    // The page can report the same state twice, for example a blur after hiding has already taken
    // the focus; the repeat sends no second event.
    if (!m_director || gained == m_focused) return;
    m_focused = gained;
    // A focus loss lets go of the touches first, as a phone does.
    if (!gained) cancelTouches();
    EventDispatcher::getInstance().dispatchAppEvent(gained ? AppEvent::FocusGained : AppEvent::FocusLost);
}

void WebPlatform::onVisibility(bool hidden) {
    if (!m_director) return;
    if (hidden)
        enterBackground();
    else
        enterForeground();
}

void WebPlatform::enterBackground() {
    // Unloading a page that is already hidden comes here again and must not repeat the step or the
    // events.
    if (m_background) return;
    m_background = true;
    gravok_audio_hide(1);
    // A hidden page runs no step until it shows again, so what the focus loss asks for (the
    // battle's pause dialog, the menu's music stopping) is done now, in one step of no time,
    // rather than after the return, where it would undo what the return brings back.
    onFocus(false);
    // onFocus() returns early when the focus was already gone, so touches begun since then are
    // cancelled here.
    cancelTouches();
    // The step clock is not advanced, so simulation time stands still across this step.
    if (!m_director->hasEnded()) m_director->step(0.f);
    if (m_app) m_app->applicationDidEnterBackground();
    // The store commits on this event; the page may be going away, so it is written back now.
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Background);
    // frame() returns before its own write-back while in the background, so this commit cannot be
    // left to it.
    if (m_storeFiles.takeCommitted()) gravok_storage_sync();
}

// Does not give the focus back: FocusGained waits for the page's own focus event.
void WebPlatform::enterForeground() {
    if (!m_background) return;
    m_background = false;
    gravok_audio_hide(0);
    if (m_app) m_app->applicationWillEnterForeground();
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Foreground);
}

} // namespace engine::web
