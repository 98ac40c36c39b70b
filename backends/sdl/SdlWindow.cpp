#include "backends/sdl/SdlWindow.h"

#include <SDL.h>

#include "backends/sdl/SdlImageDecoder.h"

namespace engine::sdl {

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open(const WindowOptions& options, std::string& error) {
    if (m_window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available (") + SDL_GetError() + ")";
        return false;
    }
    m_videoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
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
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    if (!m_device.init(error)) {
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
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_videoStarted = false;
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

void SdlWindow::swap() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

bool SdlWindow::screenshot(const std::string& pngPath) {
    Image image;
    return m_device.readPixels(image) && SdlImageDecoder::savePng(image, pngPath);
}

} // namespace engine::sdl
