/*
 * Forwards the engine's focus events to JniUtil for as long as the object lives, from a listener
 * registered on construction and removed on destruction.
 */
#include "WindowFocus.h"

#include "core/JniUtil.h"
#include "engine/app/Engine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/LifecycleListener.h"

namespace gravok::app {

WindowFocus::WindowFocus() {
    m_listener = engine::LifecycleListener::create([](engine::AppEvent event) {
        if (event == engine::AppEvent::FocusLost) JniUtil::onWindowFocusChanged(false);
        if (event == engine::AppEvent::FocusGained) JniUtil::onWindowFocusChanged(true);
    });
    if (m_listener) engine::EventDispatcher::getInstance().addListener(m_listener, nullptr);
}

WindowFocus::~WindowFocus() {
    // Without a running engine the listener is left alone and the dispatcher is not touched.
    if (m_listener && engine::Engine::current()) engine::EventDispatcher::getInstance().removeListener(m_listener);
}

} // namespace gravok::app
