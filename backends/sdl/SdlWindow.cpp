#include "backends/sdl/SdlWindow.h"

#include <SDL.h>

#include "backends/sdl/QuietStderr.h"
#include "backends/sdl/SdlImageDecoder.h"

namespace engine::sdl {

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowOptions& options, std::string& error) {
    if (m_window) return true;
    if (!m_videoStarted) {
        int started = 0;
        {
            QuietStderr quiet;
            started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (started != 0) {
            error = std::string("no display available (") + SDL_GetError() + ")";
            return false;
        }
        // SDL falls back to drawing into memory when it finds no screen: a window nobody sees.
        // That is only wanted when asked for by name (tests, benchmarks).
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            error = "no display available (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw without one)";
            return false;
        }
        m_videoStarted = true;
        // Held for the life of the process for the same reason the video stays up (see close()).
        static const bool s_glPinned = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)s_glPinned;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // masks
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);    // a 2D game draws in order and never tests depth
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    if (!m_window) {
        error = std::string("could not open a window (") + SDL_GetError() + ")";
        close();
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        error = std::string("no OpenGL context (") + SDL_GetError() + ")";
        close();
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    m_vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!m_vsync) SDL_GL_SetSwapInterval(0);
    if (!m_device.init(&SDL_GL_GetProcAddress, error)) {
        close();
        return false;
    }
    return true;
}

void SdlWindow::close() {
    m_device.shutdown();
    if (m_context) SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    // SDL's video stays up until the process ends: closing the display connection unloads the GL
    // driver, and what the driver still held would then read as leaks of an unknown library in
    // the sanitizer builds. The next window of the process reuses it.
}

Size SdlWindow::drawablePixels() const {
    int w = 0, h = 0;
    if (m_window) SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Size SdlWindow::windowPoints() const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

double SdlWindow::refreshPeriod() const {
    SDL_DisplayMode mode{};
    if (!m_window || SDL_GetWindowDisplayMode(m_window, &mode) != 0 || mode.refresh_rate <= 0) return 0.0;
    return 1.0 / mode.refresh_rate;
}

void SdlWindow::dropVsync() {
    if (m_vsync && m_window) SDL_GL_SetSwapInterval(0);
    m_vsync = false;
}

void SdlWindow::swap() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

bool SdlWindow::screenshot(const std::string& pngPath) {
    Image image;
    return m_device.readPixels(image) && SdlImageDecoder::savePng(image, pngPath);
}

} // namespace engine::sdl

// libdbus keeps the session-bus connection SDL opens for the screen saver until the process
// ends; the leak checker of the sanitizer builds should not count it against the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
