#include "backends/headless/HeadlessPlatform.h"

#include "engine/app/AppDelegate.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/resource/Files.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(HeadlessConfig config) : m_random(config.seed) {
    Backends backends;
    backends.render = &m_renderDevice;
    backends.images = &m_images;
    backends.audio = &m_audio;
    backends.clock = &m_clock;
    backends.random = &m_random;
    backends.tasks = &m_tasks;
    m_engine = std::make_unique<Engine>(std::move(config.engine), backends);
    // Created here, on the main thread, before anything can post from another thread.
    m_director = &m_engine->service<Director>();
    m_engine->service<Files>();
    m_director->setFrameSize(config.frameSize);
    m_renderer = std::make_unique<Renderer>(m_engine->renderDevice());
}

HeadlessPlatform::~HeadlessPlatform() {
    // Scenes go first, while every service they may call on still exists.
    m_director->purge();
    m_renderer.reset();
    m_engine.reset();
    AutoreleasePool::current().clear();
}

bool HeadlessPlatform::launch(AppDelegate& app) {
    m_app = &app;
    return app.applicationDidFinishLaunching();
}

bool HeadlessPlatform::stepFrame(float dt) {
    if (m_background || !m_director->isAnimating() || m_director->hasEnded()) return false;
    m_clock.advance(dt);
    m_director->step(dt);
    m_director->drawScene(*m_renderer);
    ++m_frames;
    return true;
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

void HeadlessPlatform::enterBackground() {
    if (m_background) return;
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

void HeadlessPlatform::setFocus(bool focused) {
    EventDispatcher::getInstance().dispatchAppEvent(focused ? AppEvent::FocusGained : AppEvent::FocusLost);
}

} // namespace engine
