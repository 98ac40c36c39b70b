/*
 * Steps an engine by hand: m_clock moves by the dt given to stepFrame(), and input from direct
 * calls, the pad or a replayed log ends in the same EventDispatcher calls. A step hands over the
 * replay events now due, then polls the pad, steps the director and advances the audio. replay()
 * stores the log that deliverReplay() works through with m_replayNext. The lifecycle calls set
 * m_background, which makes stepFrame() skip. The engine is given pointers to the member backends,
 * so it is built after them and taken down before them.
 */
#include "backends/headless/HeadlessPlatform.h"

#include "engine/app/AppDelegate.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/resource/Files.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(HeadlessConfig config) : m_random(config.seed), m_drawFrames(config.drawFrames) {
    Backends backends;
    backends.render = &m_renderDevice;
    backends.images = &m_images;
    backends.audio = &m_audio;
    backends.clock = &m_clock;
    backends.random = &m_random;
    backends.tasks = &m_tasks;
    backends.fonts = config.fonts;
    // A rendering recorder decodes preloads as the desktop does: in the background, here on the
    // next step.
    m_audio.setTaskRunner(&m_tasks);
    // Only config.engine is moved from here; config.frameSize is still read below.
    m_engine = std::make_unique<Engine>(std::move(config.engine), backends);
    // Created here, on the main thread, before anything can post from another thread.
    m_director = &m_engine->service<Director>();
    // The pad gets this platform as its PadOutput, so what it produces comes back through padKey()
    // and padTouch().
    m_pad = std::make_unique<PadControl>(*m_director, *this);
    m_engine->service<Files>();
    m_director->setFrameSize(config.frameSize);
    m_renderer = std::make_unique<Renderer>(m_engine->renderDevice());
}

HeadlessPlatform::~HeadlessPlatform() {
    // Scenes go first, while every service they may call on still exists.
    m_pad.reset();
    // The pad holds references to the director and to this object, so it is already gone here. The
    // renderer was made from the engine's render device and goes before the engine. The pool is
    // cleared last, still inside the destructor body, while the member backends are alive.
    m_director->purge();
    m_renderer.reset();
    m_engine.reset();
    AutoreleasePool::current().clear();
}

bool HeadlessPlatform::takeOver(const std::string& writableDir, uint64_t seed) {
    if (m_app || m_frames > 0 || m_engine->hasService<KeyValueStore>()) return false;
    m_engine->service<Files>().setWritablePath(writableDir);
    // Assigned in place: the engine was given the address of m_random at construction, and that
    // address stays valid.
    m_random = SeededRandomSource(seed);
    m_engine->setRandomSource(m_random);
    return true;
}

bool HeadlessPlatform::launch(AppDelegate& app) {
    // Set before the delegate runs, and kept even when the launch returns false, so takeOver()
    // refuses from here on.
    m_app = &app;
    return app.applicationDidFinishLaunching();
}

bool HeadlessPlatform::stepFrame(float dt) {
    // Comes before the skip check because a replayed Foreground event may be what ends the
    // background state; behind the check it would never be reached. A skipped frame leaves the
    // clock, the audio and m_frames where they were.
    deliverReplay();
    if (m_background || !m_director->isAnimating() || m_director->hasEnded()) return false;
    // Polled before the director steps, so the pad's keys and touches belong to this frame.
    m_pad->update(m_padState);
    m_clock.advance(dt);
    m_director->step(dt);
    if (m_drawFrames) m_director->drawScene(*m_renderer);
    else m_director->visitSceneUndrawn();
    m_audio.advance(dt);  // what the step's sounds add to the mix, when a test renders it
    ++m_frames;
    return true;
}

void HeadlessPlatform::padKey(KeyCode key, bool down) {
    if (down)
        keyDown(key);
    else
        keyUp(key);
}

void HeadlessPlatform::padTouch(int id, Vec2 design, bool down) {
    if (down)
        touchDown(design, id);
    else
        touchUp(design, id);
}

void HeadlessPlatform::touchDown(const Vec2& location, int id) {
    EventDispatcher::getInstance().dispatchTouchDown(id, location);
}

void HeadlessPlatform::touchMove(const Vec2& location, int id) {
    EventDispatcher::getInstance().dispatchTouchMove(id, location);
}

void HeadlessPlatform::touchUp(const Vec2& location, int id) {
    EventDispatcher::getInstance().dispatchTouchUp(id, location);
}

void HeadlessPlatform::touchCancel(int id) { EventDispatcher::getInstance().dispatchTouchCancel(id); }

// The key is already up again when the next step runs, so code that looks for a held key needs
// keyDown() and a later keyUp().
void HeadlessPlatform::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}

void HeadlessPlatform::keyDown(KeyCode key) {
    EventDispatcher::getInstance().dispatchKeyDown(key);
}

void HeadlessPlatform::keyUp(KeyCode key) {
    EventDispatcher::getInstance().dispatchKeyUp(key);
}

void HeadlessPlatform::replay(InputLog log) {
    m_replay = std::move(log);
    m_replayNext = 0;
    m_random = SeededRandomSource(m_replay.seed);
    m_engine->setRandomSource(m_random);
    // A log with a side below 1 keeps the frame size already set.
    if (m_replay.frameSize.x >= 1.f && m_replay.frameSize.y >= 1.f)
        m_director->setFrameSize({m_replay.frameSize.x, m_replay.frameSize.y});
}

void HeadlessPlatform::deliverReplay() {
    using Kind = InputEvent::Kind;
    // Events go strictly in log order, and one that is not due holds back those behind it. With
    // events for frames 3, 3 and 5 and a frame count of 3, the first two are delivered and the
    // loop stops with m_replayNext at 2.
    while (m_replayNext < m_replay.events.size() && m_replay.events[m_replayNext].frame <= m_director->getFrameCount()) {
        // Copied, and the index moved on, before dispatch: a handler may call replay(), which
        // replaces the log being read.
        const InputEvent e = m_replay.events[m_replayNext++];
        switch (e.kind) {
        case Kind::TouchDown: touchDown(e.point, e.id); break;
        case Kind::TouchMove: touchMove(e.point, e.id); break;
        case Kind::TouchUp: touchUp(e.point, e.id); break;
        case Kind::TouchCancel: touchCancel(e.id); break;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            // For keys the id holds the key code; one outside the enum's range is dropped and the
            // replay goes on.
            if (e.id < 0 || e.id >= KEY_CODE_COUNT) break;
            if (e.kind == Kind::KeyDown) keyDown(static_cast<KeyCode>(e.id));
            else keyUp(static_cast<KeyCode>(e.id));
            break;
        }
        case Kind::Background: enterBackground(); break;
        case Kind::Foreground: enterForeground(); break;
        case Kind::FocusGained: setFocus(true); break;
        case Kind::FocusLost: setFocus(false); break;
        case Kind::FrameSize: resize({e.point.x, e.point.y}); break;
        }
    }
}

void HeadlessPlatform::enterBackground() {
    if (m_background) return;
    // The flag changes before anyone is told, so isInBackground() is already true in the handlers.
    // Repeated calls stop at the check above, so the delegate and the dispatcher hear one change
    // once.
    m_background = true;
    if (m_app) m_app->applicationDidEnterBackground();
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Background);
}

void HeadlessPlatform::enterForeground() {
    if (!m_background) return;
    m_background = false;
    if (m_app) m_app->applicationWillEnterForeground();
    EventDispatcher::getInstance().dispatchAppEvent(AppEvent::Foreground);
}

void HeadlessPlatform::resize(const Size& pixels) {
    // A minimised window reports nothing to lay out on; the last real size stays.
    if (pixels.width >= 1.f && pixels.height >= 1.f) m_director->setFrameSize(pixels);
}

// Keeps no state: repeated calls are dispatched again, and losing focus does not stop the
// stepping.
void HeadlessPlatform::setFocus(bool focused) {
    EventDispatcher::getInstance().dispatchAppEvent(focused ? AppEvent::FocusGained : AppEvent::FocusLost);
}

} // namespace engine
