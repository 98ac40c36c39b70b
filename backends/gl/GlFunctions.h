// The OpenGL entry points the renderer uses, fetched from the current context by the window's loader.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#ifndef APIENTRY
#define APIENTRY GL_APIENTRY
#endif
// Only desktop GL takes BGRA uploads; the name must exist for the code that never picks it there.
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace engine::gl {

// Looks an entry point up by its "gl..." name in the current context (SDL_GL_GetProcAddress on
// the desktop, the WebGL context's table in the browser); null when it is missing.
using ProcLoader = void* (*)(const char* name);

// Only the subset that also exists in OpenGL ES 2, so the renderer can move to GLES unchanged.
#define GRAVOK_GL_FUNCTIONS(X)                                                         \
    X(void, ActiveTexture, (GLenum))                                                   \
    X(void, AttachShader, (GLuint, GLuint))                                            \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar*))                       \
    X(void, BindBuffer, (GLenum, GLuint))                                              \
    X(void, BindTexture, (GLenum, GLuint))                                             \
    X(void, BlendFunc, (GLenum, GLenum))                                               \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                     \
    X(void, Clear, (GLbitfield))                                                       \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                          \
    X(void, ClearStencil, (GLint))                                                     \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                   \
    X(void, CompileShader, (GLuint))                                                   \
    X(GLuint, CreateProgram, ())                                                       \
    X(GLuint, CreateShader, (GLenum))                                                  \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                   \
    X(void, DeleteProgram, (GLuint))                                                   \
    X(void, DeleteShader, (GLuint))                                                    \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                  \
    X(void, Disable, (GLenum))                                                         \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                      \
    X(void, Enable, (GLenum))                                                          \
    X(void, EnableVertexAttribArray, (GLuint))                                         \
    X(void, Finish, ())                                                                \
    X(void, GenBuffers, (GLsizei, GLuint*))                                            \
    X(void, GenTextures, (GLsizei, GLuint*))                                           \
    X(GLenum, GetError, ())                                                            \
    X(void, GetIntegerv, (GLenum, GLint*))                                             \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                   \
    X(void, GetProgramiv, (GLuint, GLenum, GLint*))                                    \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                    \
    X(void, GetShaderiv, (GLuint, GLenum, GLint*))                                     \
    X(const GLubyte*, GetString, (GLenum))                                             \
    X(GLint, GetUniformLocation, (GLuint, const GLchar*))                              \
    X(void, LinkProgram, (GLuint))                                                     \
    X(void, PixelStorei, (GLenum, GLint))                                              \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))       \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))       \
    X(void, StencilFunc, (GLenum, GLint, GLuint))                                      \
    X(void, StencilMask, (GLuint))                                                     \
    X(void, StencilOp, (GLenum, GLenum, GLenum))                                       \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                    \
    X(void, Uniform1f, (GLint, GLfloat))                                               \
    X(void, Uniform1i, (GLint, GLint))                                                 \
    X(void, Uniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                    \
    X(void, UseProgram, (GLuint))                                                      \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))

struct GlFunctions {
#define GRAVOK_GL_MEMBER(ret, name, params) ret(APIENTRY* name) params = nullptr;
    GRAVOK_GL_FUNCTIONS(GRAVOK_GL_MEMBER)
#undef GRAVOK_GL_MEMBER

    // Needs a current context. Returns false and names the first missing entry point in `missing`.
    bool load(ProcLoader loader, const char** missing);
};

} // namespace engine::gl
