// QuietStderr: silences the process's stderr while system libraries probe for devices.
#pragma once

namespace engine::sdl {

// ALSA, Wayland and friends print several lines of their own while SDL looks for a display or a
// sound card that is not there; the user should read our one line about it instead. Only for
// start-up, on the main thread, while no other thread logs.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

} // namespace engine::sdl
