/*
 * Draws batches of textured, coloured triangles through OpenGL with two small shader programs, one
 * for visible content and one that marks stencil planes for masks. After beginFrame() the caller
 * mixes draw() and setStencil(), and the latter decides which program and stencil test the
 * following draws run under. The bound texture, program, blend function and texture filters are
 * mirrored in members to skip redundant GL calls, so GL state and its mirror must change together.
 * m_ready gates the GL work of a frame and drops when the context is lost; restore() then rebuilds
 * the objects under unchanged handles.
 */
#include "backends/gl/GlRenderDevice.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine::gl {

namespace {

// Both programs bind their attributes to these same slots, so the vertex pointers set once in
// beginFrame() stay right when setStencil() switches programs.
constexpr GLuint ATTRIB_POSITION = 0;
constexpr GLuint ATTRIB_TEXCOORD = 1;
constexpr GLuint ATTRIB_COLOR = 2;

// GLSL ES 1.00 bodies; the prefix chosen at init makes them compile on desktop GL too.
constexpr const char* VERTEX_BODY = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
VARYING lowp vec4 v_color;
VARYING mediump vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    // Vertex colours arrive straight; textures are premultiplied, so the product is too.
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texCoord = a_texCoord;
}
)";

constexpr const char* DRAW_BODY = R"(
uniform sampler2D u_texture;
VARYING lowp vec4 v_color;
VARYING mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// A discarded pixel writes no stencil either, which is what cuts the mask's shape. The comparison
// includes equality, so a threshold of 0 still drops fully transparent pixels.
constexpr const char* MASK_BODY = R"(
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
VARYING lowp vec4 v_color;
VARYING mediump vec2 v_texCoord;
void main() {
    vec4 colour = texture2D(u_texture, v_texCoord) * v_color;
    if (colour.a <= u_alphaThreshold) discard;
    gl_FragColor = colour;
}
)";

// Everything is drawn flat with w = 1, where perspective-correct interpolation gives the same
// values as plain linear interpolation; GLSL 1.30 can say so, which spares software
// rasterisers a multiply per varying and pixel. Older desktop GL and GLES 2 cannot.
constexpr const char* DESKTOP_PREFIX = "#version 110\n#define lowp\n#define mediump\n#define highp\n#define VARYING varying\n";
// The varying is an output of the vertex stage and an input of the fragment stage, hence two
// prefixes for GLSL 1.30 where the older versions share one.
constexpr const char* DESKTOP_130_VERTEX_PREFIX = "#version 130\n#define VARYING noperspective out\n";
constexpr const char* DESKTOP_130_FRAGMENT_PREFIX = "#version 130\n#define VARYING noperspective in\n";
// GLSL ES fragment shaders have no default float precision, so without the precision line the
// plain vec4 and float declarations in the bodies would not compile.
constexpr const char* ES_PREFIX = "#version 100\nprecision mediump float;\n#define VARYING varying\n";

// "1.30", "4.50 - build ..." and the like: whether the desktop GLSL version is at least 1.30.
bool hasGlsl130(const char* version) {
    int major = 0, minor = 0;
    // Both numbers must parse. "1.20" gives 1 and 20 and fails, "1.30" passes on the minor number,
    // and "4.50 - build" passes on the major number alone. A null string counts as too old.
    return version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 1 || (major == 1 && minor >= 30));
}

// Shader output is always premultiplied, so a factor that asks for source alpha on the colour
// has already been applied: it becomes One. Everything else maps directly.
GLenum toGl(BlendFactor factor, bool sourceSide) {
    switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    // With alpha 0.5 and red 1.0 the shader already outputs red 0.5; multiplying by source alpha
    // again would give 0.25. On the destination side the factor still has its plain meaning.
    case BlendFactor::SrcAlpha: return sourceSide ? GL_ONE : GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    }
    return GL_ONE;
}

// Level 1 is bit value 1 and level 8 is 128. The level must be at least 1, which setStencil()
// checks before any caller gets here.
GLuint levelBit(int level) { return 1u << (level - 1); }

// How far from a whole number a pixel-to-texel offset may be and still count as one: the error
// it leaves at a pixel centre moves a linear sample by under a thousandth of a texel, which no
// 8-bit channel can show.
constexpr float TEXEL_TOLERANCE = 1.f / 1024.f;

// 3.0005 counts as whole, 3.002 does not, as the tolerance is about 0.00098. Negative values work
// the same way.
bool isWhole(float value) { return std::fabs(value - std::nearbyint(value)) <= TEXEL_TOLERANCE; }

} // namespace

GlRenderDevice::~GlRenderDevice() { shutdown(); }

bool GlRenderDevice::init(ProcLoader loader, std::string& error) {
    const char* missing = nullptr;
    if (!m_gl.load(loader, &missing)) {
        error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(m_gl.GetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(m_gl.GetString(GL_VERSION));
    m_rendererName = renderer ? renderer : "unknown";
    // GLES contexts carry "OpenGL ES" in their version string. A null version is treated as
    // desktop GL. The choice fixes the byte order createTexture() writes and the format upload()
    // declares, so the two must agree.
    m_bgraUpload = !(version && std::strstr(version, "OpenGL ES"));

    GLint stencilBits = 0;
    // Too few stencil bits is only worth a warning: init() carries on, since content without deep
    // masks is unaffected.
    m_gl.GetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits < MAX_MASK_LEVELS)
        logWarning("opengl: the framebuffer has " + std::to_string(stencilBits) +
                   " stencil bits; masks deeper than that draw unmasked");
    if (!createObjects(error)) return false;
    m_ready = true;
    return true;
}

bool GlRenderDevice::createObjects(std::string& error) {
    if (!buildProgram(m_drawProgram, DRAW_BODY, error) || !buildProgram(m_maskProgram, MASK_BODY, error)) return false;

    m_gl.GenBuffers(1, &m_vertexBuffer);
    m_gl.GenBuffers(1, &m_indexBuffer);

    // draw() binds this single white texel for batches without a usable texture. Multiplying by
    // white leaves the vertex colour unchanged, so such batches need no shader of their own.
    const uint8_t white[4] = {255, 255, 255, 255};
    m_gl.GenTextures(1, &m_whiteTexture);
    m_gl.BindTexture(GL_TEXTURE_2D, m_whiteTexture);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    m_boundTexture = m_whiteTexture;

    if (GLenum err = m_gl.GetError(); err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    // buildProgram() calls UseProgram behind the cache's back, so the cached program and blend
    // function are forgotten here and set again at the next use.
    m_currentProgram = nullptr;
    m_blendKnown = false;
    return true;
}

// Keeps the texture table with its handles, sizes and kept pixels, because restore() rebuilds from
// them. Only the GL names are zeroed, and clearing m_ready makes the drawing calls return early. A
// second call before restore() does nothing.
void GlRenderDevice::contextLost() {
    if (m_lost) return;
    // The names died with the context: nothing may be deleted or bound under them any more.
    m_lost = true;
    m_ready = false;
    for (auto& [handle, info] : m_textures) info.id = 0;
    m_drawProgram = {};
    m_maskProgram = {};
    m_vertexBuffer = m_indexBuffer = m_whiteTexture = m_boundTexture = 0;
    m_currentProgram = nullptr;
}

bool GlRenderDevice::restore(ProcLoader loader, std::string& error) {
    // Without a preceding loss there is nothing to rebuild, so the answer is just whether the
    // device is usable. After a failure m_lost stays set, and the call can be made again.
    if (!m_lost) return m_ready;
    if (!m_gl.load(loader, nullptr) || !createObjects(error)) {
        if (error.empty()) error = "the restored OpenGL context lacks an entry point";
        return false;
    }
    m_lost = false;
    m_ready = true;
    size_t blank = 0;
    for (auto& [handle, info] : m_textures) {
        // These entries stay in the table with id 0, so their handles remain valid to pass around;
        // draw() falls back to the white texture for them.
        if (info.kept.empty()) {
            ++blank;
            continue;
        }
        info.id = upload(info);
        // upload() always sets linear filtering, so the recorded filter has to go back to linear
        // too, or applyFilter() would skip a change that is needed.
        info.nearest = false;
    }
    if (blank) logWarning("opengl: " + std::to_string(blank) + " texture(s) made before the context was lost stay blank");
    return true;
}

size_t GlRenderDevice::keptImageBytes() const {
    size_t bytes = 0;
    for (const auto& [handle, info] : m_textures) bytes += info.kept.size();
    return bytes;
}

// Compiles the shared vertex body with the given fragment body, links them and looks up the
// uniforms. It leaves the new program current in GL without touching m_currentProgram;
// createObjects() resets that afterwards.
bool GlRenderDevice::buildProgram(Program& program, const char* fragmentBody, std::string& error) {
    const auto* version = reinterpret_cast<const char*>(m_gl.GetString(GL_VERSION));
    const bool es = version && std::strstr(version, "OpenGL ES") != nullptr;
    const bool glsl130 = !es && hasGlsl130(reinterpret_cast<const char*>(m_gl.GetString(GL_SHADING_LANGUAGE_VERSION)));

    auto compile = [&](GLenum type, const char* body) -> GLuint {
        GLuint shader = m_gl.CreateShader(type);
        const char* prefix = es ? ES_PREFIX
                             : !glsl130 ? DESKTOP_PREFIX
                             : type == GL_VERTEX_SHADER ? DESKTOP_130_VERTEX_PREFIX
                                                        : DESKTOP_130_FRAGMENT_PREFIX;
        const GLchar* sources[2] = {prefix, body};
        // The prefix must be the first string, since a #version directive has to come before
        // anything else in a shader. Null lengths mean both strings are null-terminated.
        m_gl.ShaderSource(shader, 2, sources, nullptr);
        m_gl.CompileShader(shader);
        GLint ok = GL_FALSE;
        m_gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[512] = {};
            m_gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
            error = std::string("shader did not compile: ") + log;
            m_gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_BODY);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody);
    if (!fs) {
        m_gl.DeleteShader(vs);
        return false;
    }
    program.id = m_gl.CreateProgram();
    m_gl.AttachShader(program.id, vs);
    m_gl.AttachShader(program.id, fs);
    // Attribute locations only take effect at the next link, so these calls must stay ahead of
    // LinkProgram.
    m_gl.BindAttribLocation(program.id, ATTRIB_POSITION, "a_position");
    m_gl.BindAttribLocation(program.id, ATTRIB_TEXCOORD, "a_texCoord");
    m_gl.BindAttribLocation(program.id, ATTRIB_COLOR, "a_color");
    m_gl.LinkProgram(program.id);
    // Deleting an attached shader only flags it: GL frees it once the program that uses it is
    // gone, so nothing else has to track the shaders.
    m_gl.DeleteShader(vs);
    m_gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    m_gl.GetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        m_gl.GetProgramInfoLog(program.id, sizeof log, nullptr, log);
        error = std::string("shader program did not link: ") + log;
        return false;
    }
    program.projection = m_gl.GetUniformLocation(program.id, "u_projection");
    program.texture = m_gl.GetUniformLocation(program.id, "u_texture");
    // The draw program has no such uniform, so its location is -1, and useProgram() tests for that
    // before setting the threshold.
    program.alphaThreshold = m_gl.GetUniformLocation(program.id, "u_alphaThreshold");
    m_gl.UseProgram(program.id);
    // Ties the sampler to texture unit 0, the unit beginFrame() makes active. Uniform calls act on
    // the current program, so UseProgram has to come first.
    m_gl.Uniform1i(program.texture, 0);
    return true;
}

// Deletes GL objects only while the device is ready. After a context loss the names are dead, so
// only the table is emptied. Because m_ready drops first, the destructor may call this again after
// an explicit shutdown.
void GlRenderDevice::shutdown() {
    if (!m_ready) {
        m_textures.clear();
        return;
    }
    m_ready = false;
    for (const auto& [handle, info] : m_textures)
        if (info.id) m_gl.DeleteTextures(1, &info.id);
    m_textures.clear();
    m_gl.DeleteBuffers(1, &m_vertexBuffer);
    m_gl.DeleteBuffers(1, &m_indexBuffer);
    m_gl.DeleteTextures(1, &m_whiteTexture);
    m_gl.DeleteProgram(m_drawProgram.id);
    m_gl.DeleteProgram(m_maskProgram.id);
}

// Premultiplies the image, uploads it and returns a new handle, or 0 when the image is unusable or
// the upload fails; draw() treats 0 as untextured. While the context is lost it accepts images
// only if they are kept, since restore() needs the pixels to upload them later.
TextureHandle GlRenderDevice::createTexture(const Image& image) {
    if ((!m_ready && !(m_lost && m_keepImages)) || !image.valid() || !image.hasPixels()) return 0;
    // Premultiplied on upload so that linear filtering never bleeds dark fringes into edges.
    // Desktop drivers keep BGRA textures in their native order, which software rasterisers
    // sample on a much faster path; GLES 2 only promises RGBA.
    std::vector<uint8_t> pixels(image.rgba.size());
    const size_t red = m_bgraUpload ? 2 : 0, blue = m_bgraUpload ? 0 : 2;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Adding 127 before dividing rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101,
        // where plain truncation would give 100. At alpha 255 each value comes through unchanged.
        pixels[i + red] = static_cast<uint8_t>((image.rgba[i] * a + 127) / 255);
        pixels[i + 1] = static_cast<uint8_t>((image.rgba[i + 1] * a + 127) / 255);
        pixels[i + blue] = static_cast<uint8_t>((image.rgba[i + 2] * a + 127) / 255);
        pixels[i + 3] = static_cast<uint8_t>(a);
    }
    TextureInfo info;
    info.width = image.width;
    info.height = image.height;
    // upload() reads the pixels from the entry, so they are placed there even when images are not
    // kept, and are dropped again after the upload. An empty buffer is how restore() recognises a
    // texture it cannot rebuild.
    info.kept = std::move(pixels);
    if (!m_lost) {
        info.id = upload(info);
        if (!info.id) return 0;
    }
    if (!m_keepImages) info.kept = {};
    // Handles count up from 1 and are not reused after destroyTexture(), so a stale handle finds
    // no entry instead of another texture.
    const TextureHandle handle = m_nextHandle++;
    m_textures.emplace(handle, std::move(info));
    return handle;
}

// Creates a GL texture from the entry's premultiplied pixels and returns its name, or 0 after a
// logged failure. It leaves the texture bound and records that in m_boundTexture.
GLuint GlRenderDevice::upload(const TextureInfo& info) {
    GLuint id = 0;
    m_gl.GenTextures(1, &id);
    m_gl.BindTexture(GL_TEXTURE_2D, id);
    m_boundTexture = id;
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so the filter
    // must be set for the texture to be complete. GLES 2 also demands edge clamping for sizes that
    // are not powers of two.
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, info.width, info.height, 0, m_bgraUpload ? GL_BGRA : GL_RGBA,
                    GL_UNSIGNED_BYTE, info.kept.data());
    if (GLenum err = m_gl.GetError(); err != GL_NO_ERROR) {
        logWarning("opengl: texture upload of " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                   " failed with error " + std::to_string(err));
        m_gl.DeleteTextures(1, &id);
        // Deleting a bound texture makes GL fall back to binding 0, and the cache has to follow.
        m_boundTexture = 0;
        return 0;
    }
    return id;
}

void GlRenderDevice::destroyTexture(TextureHandle handle) {
    const auto found = m_textures.find(handle);
    if (found == m_textures.end()) return;
    const GLuint id = found->second.id;
    m_textures.erase(found);
    if (!m_ready || id == 0) return;
    // GL may hand the deleted name out again. A stale cache would then match the new texture and
    // draw() would skip a bind it needs.
    if (m_boundTexture == id) m_boundTexture = 0;
    m_gl.DeleteTextures(1, &id);
}

void GlRenderDevice::beginFrame(const FrameInfo& frame) {
    if (!m_ready) return;
    m_drawCalls = 0;
    m_framebufferWidth = static_cast<int>(frame.framebufferPixels.width);
    m_framebufferHeight = static_cast<int>(frame.framebufferPixels.height);
    // A zero or negative visible size becomes 1, which keeps the divisions below finite.
    const float w = frame.designVisibleSize.width > 0.f ? frame.designVisibleSize.width : 1.f;
    const float h = frame.designVisibleSize.height > 0.f ? frame.designVisibleSize.height : 1.f;
    // Design units 0..w, 0..h (y up) onto clip space -1..1.
    m_projection[0] = 2.f / w;
    m_projection[1] = 2.f / h;
    m_projection[2] = -1.f;
    m_projection[3] = -1.f;
    // Design units to window pixels, used by mapsPixelsOntoTexelCentres(): a 1600 pixel
    // framebuffer showing 800 units gives 2 pixels per unit.
    m_pixelsPerUnitX = static_cast<float>(m_framebufferWidth) / w;
    m_pixelsPerUnitY = static_cast<float>(m_framebufferHeight) / h;

    m_gl.Viewport(0, 0, m_framebufferWidth, m_framebufferHeight);
    m_gl.Disable(GL_DEPTH_TEST);
    m_gl.Disable(GL_CULL_FACE);
    m_gl.Disable(GL_STENCIL_TEST);
    // Clearing obeys the colour mask, so it must be open before the clear below. A previous frame
    // that stopped while writing a mask would otherwise leave the old picture standing.
    m_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_gl.ClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, frame.clearColor.a);
    m_gl.ClearStencil(0);
    // The stencil is not cleared here: each mask level clears its own plane before writing it
    // and is only ever tested after that, so a frame without masks never touches the stencil.
    m_gl.StencilMask(0);
    m_gl.Clear(GL_COLOR_BUFFER_BIT);
    m_writingMask = false;
    m_levelInverted.fill(false);

    m_gl.Enable(GL_BLEND);
    m_blendKnown = false;
    m_gl.ActiveTexture(GL_TEXTURE0);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    m_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    m_gl.EnableVertexAttribArray(ATTRIB_POSITION);
    m_gl.EnableVertexAttribArray(ATTRIB_TEXCOORD);
    m_gl.EnableVertexAttribArray(ATTRIB_COLOR);
    // Each pointer remembers the buffer bound at this moment, so the vertex buffer is bound first.
    // draw() later refills that same buffer, which leaves the pointers valid. Colour bytes are
    // normalised, so 255 reaches the shader as 1.0.
    m_gl.VertexAttribPointer(ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                             reinterpret_cast<const void*>(offsetof(Vertex, x)));
    m_gl.VertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                             reinterpret_cast<const void*>(offsetof(Vertex, u)));
    m_gl.VertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                             reinterpret_cast<const void*>(offsetof(Vertex, color)));
    m_currentProgram = nullptr;
    useProgram(m_drawProgram);
}

// Switches programs only when needed but sends the uniforms on each call, because every program
// stores its own copy and the projection or mask threshold may have changed since. Programs are
// compared by address, so pass the member objects, not copies.
void GlRenderDevice::useProgram(const Program& program) {
    if (m_currentProgram != &program) {
        m_gl.UseProgram(program.id);
        m_currentProgram = &program;
    }
    m_gl.Uniform4f(program.projection, m_projection[0], m_projection[1], m_projection[2], m_projection[3]);
    if (program.alphaThreshold >= 0) m_gl.Uniform1f(program.alphaThreshold, m_maskThreshold);
}

void GlRenderDevice::applyBlend(BlendFunc blend) {
    if (m_blendKnown && blend == m_blend) return;
    m_gl.BlendFunc(toGl(blend.src, true), toGl(blend.dst, false));
    m_blend = blend;
    m_blendKnown = true;
}

void GlRenderDevice::draw(const DrawBatch& batch) {
    // Empty or incomplete batches are skipped without counting as a draw call.
    if (!m_ready || batch.vertexCount == 0 || batch.indexCount == 0 || !batch.vertices || !batch.indices) return;
    TextureInfo* info = nullptr;
    if (batch.texture) {
        const auto found = m_textures.find(batch.texture);
        // An unknown handle, or one whose GL texture does not exist, leaves info null, and the
        // batch draws in plain vertex colours.
        if (found != m_textures.end() && found->second.id) info = &found->second;
    }
    const GLuint texture = info ? info->id : m_whiteTexture;
    if (texture != m_boundTexture) {
        m_gl.BindTexture(GL_TEXTURE_2D, texture);
        m_boundTexture = texture;
    }
    // Filter settings apply to whichever texture is bound, so this must follow the bind above.
    if (info) applyFilter(info, batch);
    applyBlend(batch.blend);
    // Each batch replaces the whole contents of both buffers, so its indices count from 0 and,
    // being 16 bits wide, can address at most 65536 vertices.
    m_gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertexCount * sizeof(Vertex)), batch.vertices,
                    GL_STREAM_DRAW);
    m_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indexCount * sizeof(uint16_t)),
                    batch.indices, GL_STREAM_DRAW);
    m_gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT, nullptr);
    ++m_drawCalls;
}

bool GlRenderDevice::mapsPixelsOntoTexelCentres(const DrawBatch& batch, int textureWidth, int textureHeight) const {
    const auto w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
    // Texel minus pixel (or plus, when mirrored) is the same whole number at all three corners
    // exactly when the triangle's whole mapping is that shift.
    auto sameWholeShift = [](const float (&texel)[3], const float (&pixel)[3], float sign) {
        // Corners at pixels 110 and 142 with texels 10 and 42 both give -100, a match. Pixels 0
        // and 64 over texels 0 and 32 give 0 and -32, so scaled content fails. Mirrored, texel 32
        // at pixel 100 and texel 0 at pixel 132 both sum to 132.
        const float shift = texel[0] - sign * pixel[0];
        return isWhole(shift) && std::fabs(texel[1] - sign * pixel[1] - shift) <= TEXEL_TOLERANCE &&
               std::fabs(texel[2] - sign * pixel[2] - shift) <= TEXEL_TOLERANCE;
    };
    for (uint32_t i = 0; i + 2 < batch.indexCount; i += 3) {
        float px[3], py[3], s[3], t[3];
        for (int k = 0; k < 3; ++k) {
            const uint16_t index = batch.indices[i + static_cast<uint32_t>(k)];
            // An index past the vertices cannot be looked up here, so the batch counts as not
            // matching and keeps linear filtering.
            if (index >= batch.vertexCount) return false;
            const Vertex& v = batch.vertices[index];
            px[k] = v.x * m_pixelsPerUnitX;
            py[k] = v.y * m_pixelsPerUnitY;
            s[k] = v.u * w;
            t[k] = v.v * h;
        }
        if (!(sameWholeShift(s, px, 1.f) || sameWholeShift(s, px, -1.f))) return false;
        if (!(sameWholeShift(t, py, 1.f) || sameWholeShift(t, py, -1.f))) return false;
    }
    return true;
}

void GlRenderDevice::applyFilter(TextureInfo* texture, const DrawBatch& batch) {
    // Unscaled, unrotated geometry at whole-texel offsets samples every texel at its centre,
    // where linear filtering returns the texel itself: nearest gives the same pixels for a
    // fraction of the work on software rasterisers. Anything else keeps linear filtering.
    TextureInfo& info = *texture;
    const bool nearest = mapsPixelsOntoTexelCentres(batch, info.width, info.height);
    // The filter belongs to the texture object and persists between draws, so GL is only told when
    // the answer differs from the last one for this texture.
    if (nearest == info.nearest) return;
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    info.nearest = nearest;
}

void GlRenderDevice::applyContentTest(int level) {
    // Every level up to this one must agree: inside its mask, or outside for an inverted one.
    GLuint mask = 0, ref = 0;
    // With three levels and the second inverted, mask is 1 + 2 + 4 = 7 and ref is 1 + 4 = 5: a
    // pixel passes only if its planes 1 and 3 are set and plane 2 is clear.
    for (int i = 1; i <= level; ++i) {
        mask |= levelBit(i);
        if (!m_levelInverted[static_cast<size_t>(i)]) ref |= levelBit(i);
    }
    m_gl.Enable(GL_STENCIL_TEST);
    m_gl.StencilFunc(GL_EQUAL, static_cast<GLint>(ref), mask);
    m_gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Moves one mask level through its phases: WriteMask, then draws that shape the mask; DrawContent,
// then draws limited by it; Pop, which returns to the enclosing level. An out-of-range level
// changes no state, and the warning for it appears once per process.
void GlRenderDevice::setStencil(StencilPhase phase, int level, float alphaThreshold, bool inverted) {
    if (!m_ready) return;
    if (level < 1 || level > MAX_MASK_LEVELS) {
        static bool s_warned = false;
        if (!s_warned) {
            s_warned = true;
            logWarning("opengl: mask level " + std::to_string(level) + " is out of range 1.." +
                       std::to_string(MAX_MASK_LEVELS) + "; its content draws unmasked");
        }
        return;
    }
    const auto slot = static_cast<size_t>(level);
    switch (phase) {
    case StencilPhase::WriteMask:
        m_levelInverted[slot] = inverted;
        m_gl.Enable(GL_STENCIL_TEST);
        // Must precede the clear and the mask's draws: it confines both to this level's plane, so
        // the planes of enclosing levels survive.
        m_gl.StencilMask(levelBit(level));
        m_gl.Clear(GL_STENCIL_BUFFER_BIT);  // only this level's plane: the write mask limits the clear
        m_gl.StencilFunc(GL_ALWAYS, static_cast<GLint>(levelBit(level)), levelBit(level));
        // Each pixel the mask shader keeps passes the test and stores the level's bit. Enclosing
        // masks are not tested here; applyContentTest() combines all levels when the content is
        // drawn.
        m_gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        m_gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        m_writingMask = true;
        // Must be set before useProgram(), which copies it into the mask program's uniform.
        m_maskThreshold = alphaThreshold;
        useProgram(m_maskProgram);
        break;
    case StencilPhase::DrawContent:
        m_levelInverted[slot] = inverted;
        // Closes the stencil to writes and reopens the colour channels, so content becomes visible
        // and cannot alter the mask it is tested against.
        m_gl.StencilMask(0);
        m_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_writingMask = false;
        applyContentTest(level);
        useProgram(m_drawProgram);
        break;
    case StencilPhase::Pop:
        m_gl.StencilMask(0);
        m_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_writingMask = false;
        m_levelInverted[slot] = false;
        // Leaving the outermost level ends masking altogether; leaving level 3 restores the
        // combined test of levels 1 and 2.
        if (level == 1)
            m_gl.Disable(GL_STENCIL_TEST);
        else
            applyContentTest(level - 1);
        useProgram(m_drawProgram);
        break;
    }
}

void GlRenderDevice::endFrame() {
    if (!m_ready) return;
    // Reading the error also clears it, so one frame's error is not reported as the next one's.
    // Only the first is logged, which keeps a recurring error from flooding the log.
    if (GLenum err = m_gl.GetError(); err != GL_NO_ERROR) {
        static bool s_warned = false;
        if (!s_warned) {
            s_warned = true;
            logWarning("opengl: error " + std::to_string(err) + " during the frame");
        }
    }
}

// Uses the size recorded by beginFrame(), so it fails before the first frame and whenever that
// size is not positive. On failure the output image is left untouched.
bool GlRenderDevice::readPixels(Image& out) {
    if (!m_ready || m_framebufferWidth <= 0 || m_framebufferHeight <= 0) return false;
    const int w = m_framebufferWidth, h = m_framebufferHeight;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    out.width = w;
    out.height = h;
    out.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(h - 1 - y) * row], row);
    // The window is opaque whatever alpha the blending left behind.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

} // namespace engine::gl
