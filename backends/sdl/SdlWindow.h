// The desktop window with its OpenGL context and the render device that draws into it.
#pragma once

#include <string>

#include "backends/gl/GlRenderDevice.h"
#include "engine/math/Size.h"

struct SDL_Window;

namespace engine::sdl {

struct WindowOptions {
    std::string title = "Gravok";
    int width = 1136;
    int height = 640;
    bool resizable = true;
    bool hidden = false;  // tests and benchmarks draw without showing anything
    bool vsync = true;
    // An OpenGL ES 2 context instead of desktop GL (what phones have; the shaders are the same).
    bool gles = false;
};

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Starts SDL's video, opens the window and the GL context and sets up the device. On failure
    // `error` holds one line for the user (no display, no OpenGL) and nothing is left open.
    bool open(const WindowOptions& options, std::string& error);
    void close();
    bool isOpen() const { return m_window != nullptr; }

    // The drawable size in pixels (differs from the window size on high-density screens).
    Size drawablePixels() const;
    Size windowPoints() const;
    void swap();
    // Whether the swap is asked to wait for the display's blank (the driver took the request;
    // whether it really waits, only the frames' times tell: FramePacer).
    bool vsync() const { return m_vsync; }
    // Stops asking for it (the driver said yes but does not wait: the loop sleeps instead).
    void dropVsync();
    // The refresh period of the display the window is on, seconds; 0 when SDL does not know.
    double refreshPeriod() const;
    // Renders nothing: reads what the last frame drew, before the swap.
    bool screenshot(const std::string& pngPath);

    gl::GlRenderDevice& device() { return m_device; }
    SDL_Window* handle() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_videoStarted = false;
    bool m_vsync = false;
    gl::GlRenderDevice m_device;
};

} // namespace engine::sdl
