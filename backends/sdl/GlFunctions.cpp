/*
 * Resolves the GL entry points at run time, stopping at the first one the driver does not provide.
 */
#include "backends/sdl/GlFunctions.h"

#include <SDL.h>

namespace engine::sdl {

bool GlFunctions::load(const char** missing) {
// An entry Clear looks up "glClear"; a GL context must exist first, and pointers after a failed
// one stay unset.
#define GRAVOK_GL_LOAD(ret, fn, params)                                                  \
    fn = reinterpret_cast<ret(APIENTRY*) params>(SDL_GL_GetProcAddress("gl" #fn));       \
    if (!fn) {                                                                           \
        if (missing) *missing = "gl" #fn;                                                \
        return false;                                                                    \
    }
    GRAVOK_GL_FUNCTIONS(GRAVOK_GL_LOAD)
#undef GRAVOK_GL_LOAD
    return true;
}

} // namespace engine::sdl
