// WindowFocus: hands the window's focus changes to the game's entry point, as the phone's Java side does.
#pragma once

namespace engine {
class LifecycleListener;
}

namespace gravok::app {

// On the phone the Java side calls nativeOnWindowFocusChanged; on the desktop the backend only
// reports the window's focus to the engine. While this object lives (create it once the engine
// runs) a lost focus reaches JniUtil::onWindowFocusChanged: a battle pauses, elsewhere the music
// stops.
class WindowFocus {
public:
    WindowFocus();
    ~WindowFocus();
    WindowFocus(const WindowFocus&) = delete;
    WindowFocus& operator=(const WindowFocus&) = delete;

private:
    engine::LifecycleListener* m_listener = nullptr;
};

} // namespace gravok::app
