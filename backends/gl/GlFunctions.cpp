/*
 * Fills the OpenGL function table by expanding the header's list, so a name added there is also
 * loaded and required here.
 */
#include "backends/gl/GlFunctions.h"

namespace engine::gl {

bool GlFunctions::load(ProcLoader loader, const char** missing) {
    if (!loader) {
        if (missing) *missing = "(no loader)";
        return false;
    }
// Stops at the first null; pointers fetched before it stay set.
#define GRAVOK_GL_LOAD(ret, fn, params)                                   \
    fn = reinterpret_cast<ret(APIENTRY*) params>(loader("gl" #fn));       \
    if (!fn) {                                                            \
        if (missing) *missing = "gl" #fn;                                 \
        return false;                                                     \
    }
    GRAVOK_GL_FUNCTIONS(GRAVOK_GL_LOAD)
#undef GRAVOK_GL_LOAD
    return true;
}

} // namespace engine::gl
