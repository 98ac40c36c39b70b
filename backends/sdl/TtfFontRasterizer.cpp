/*
 * Draws a text request into an RGBA picture of white glyphs whose alpha holds their coverage. A
 * request first gets a face: the asked file, or the default one when that file is damaged, will
 * not open or lacks glyphs the text needs. The text is then split into lines measured with that
 * face, and each line is rendered by SDL_ttf and merged into the box. Open faces are shared
 * between requests and resized in place, so a face has to be fetched at the wanted size just
 * before it is used.
 */
#include "backends/sdl/TtfFontRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/backend/TextLines.h"
#include "engine/base/FrameTrace.h"
#include "engine/base/Log.h"
#include "engine/resource/FontFile.h"
#include "engine/resource/Files.h"

namespace engine::sdl {

namespace {

// Tried in this order when the given default is empty or does not exist; the first file found
// wins.
const char* const SYSTEM_FONTS[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Turns one side of the requested box into whole pixels. Zero, negative and NaN all give 0, which
// render() takes as "no box on this side, fit the text". Fractions round up, so 100.2 becomes 101
// and the box never shrinks below what was asked.
int clampPixels(float v, const char* what) {
    if (!(v > 0.f)) return 0;
    if (v > static_cast<float>(TtfFontRasterizer::MAX_TEXT_PIXELS)) {
        logWarning(std::string("text ") + what + " of " + std::to_string(static_cast<long>(v)) + " pixels clamped to " +
                   std::to_string(TtfFontRasterizer::MAX_TEXT_PIXELS));
        return TtfFontRasterizer::MAX_TEXT_PIXELS;
    }
    return static_cast<int>(std::ceil(v));
}

} // namespace

TtfFontRasterizer::TtfFontRasterizer(std::string defaultFontPath) : m_defaultFontPath(std::move(defaultFontPath)) {
    if (TTF_Init() != 0) {
        logError(std::string("SDL_ttf could not start: ") + TTF_GetError());
        return;
    }
    m_initialised = true;
    // The error_code overload keeps exists() from throwing on a path it cannot inspect. If no
    // candidate exists either, the path stays as given and opening it fails later, in font().
    std::error_code ec;
    if (m_defaultFontPath.empty() || !std::filesystem::exists(m_defaultFontPath, ec)) {
        for (const char* candidate : SYSTEM_FONTS)
            if (std::filesystem::exists(candidate, ec)) {
                m_defaultFontPath = candidate;
                break;
            }
    }
}

TtfFontRasterizer::~TtfFontRasterizer() {
    // Faces must be closed while SDL_ttf is still running, so this comes before TTF_Quit().
    for (auto& [path, face] : m_fonts) TTF_CloseFont(face.font);
    m_fonts.clear();
    if (m_initialised) TTF_Quit();
}

int TtfFontRasterizer::faceIndexFor(const std::string& path) {
    // Only the file name is matched, so a directory called NotoSansCJK does not change the index.
    const std::string file = std::filesystem::path(path).filename().string();
    const bool collection = file.size() > 4 && (file.ends_with(".ttc") || file.ends_with(".TTC"));
    if (collection && (file.find("NotoSansCJK") != std::string::npos || file.find("NotoSerifCJK") != std::string::npos))
        return 2;
    return 0;
}

// SDL_ttf opens a damaged font and draws nothing with it, without a word: one line says so and
// the default font stands in. A damaged default is still tried, there being nothing else.
bool TtfFontRasterizer::damaged(const std::string& path) {
    // The verdict is kept per path, so a file is read and checked once and its warning appears
    // once.
    if (auto it = m_damagedPaths.find(path); it != m_damagedPaths.end()) return it->second;
    const std::optional<std::vector<uint8_t>> bytes = Files::readFile(path);
    // A file that cannot be read counts as undamaged here; opening it in font() then fails and
    // reports that instead.
    const std::string problem = bytes ? FontFile::problem(*bytes) : std::string();
    if (!problem.empty())
        logWarning("font " + path + " is damaged: it " + problem +
                   (path == m_defaultFontPath ? "" : "; using " + m_defaultFontPath));
    m_damagedPaths[path] = !problem.empty();
    return !problem.empty();
}

// Returns the open face for a path, set to pixelSize, or null when not even the default opens. The
// pointer stays owned by m_fonts, and a later call for the same path with another size changes the
// face behind it.
TTF_Font* TtfFontRasterizer::font(const std::string& requested, int pixelSize) {
    const std::string& path = requested.empty() || m_failedPaths.count(requested) ? m_defaultFontPath : requested;
    if (path.empty()) return nullptr;
    if (auto it = m_fonts.find(path); it != m_fonts.end()) {
        Face& face = it->second;
        // The size is recorded only when SDL_ttf accepted it, so after a failure the next request
        // tries again.
        if (face.size != pixelSize && TTF_SetFontSize(face.font, pixelSize) == 0) face.size = pixelSize;
        return face.font;
    }
    FrameTrace::Scope scope("open font", path);
    if (damaged(path) && path != m_defaultFontPath) {
        // Remembering the path sends later requests straight to the default. The call below
        // recurses one level at most, because the default itself is never entered in
        // m_failedPaths.
        m_failedPaths[path] = true;
        return font(std::string(), pixelSize);
    }
    TTF_Font* opened = TTF_OpenFontIndex(path.c_str(), pixelSize, faceIndexFor(path));
    if (!opened) {
        if (path == m_defaultFontPath) return nullptr;
        logWarning("font " + path + " could not be opened (" + TTF_GetError() + "); using " + m_defaultFontPath);
        m_failedPaths[path] = true;
        return font(std::string(), pixelSize);
    }
    m_fonts[path] = {opened, pixelSize};
    return opened;
}

bool TtfFontRasterizer::covers(TTF_Font* face, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        i += TextLines::nextCodePoint(text, i, cp);
        // Control characters such as line breaks need no glyph, and U+FFFD is passed over too, so
        // neither forces a change of face.
        if (cp >= 0x20 && cp != 0xfffd && !TTF_GlyphIsProvided32(face, cp)) return false;
    }
    return true;
}

std::vector<std::string> TtfFontRasterizer::layoutLines(const std::string& text, float width, const Measure& measure) {
    return TextLines::layout(text, width, measure);
}

bool TtfFontRasterizer::render(const TextRequest& request, Image& out) {
    out = Image{};
    if (!m_initialised) return false;
    // Sizes are rounded to whole pixels and held to 1..512: 23.6 opens at 24, and 0.3 at 1 rather
    // than 0.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(request.fontSize)), 1, 512);
    TTF_Font* f = font(request.fontPath, pixelSize);
    if (!f) {
        static bool s_warned = false;
        if (!s_warned) {
            s_warned = true;
            logWarning("no font available to draw text");
        }
        return false;
    }
    // A Latin face asked to draw Chinese would show empty boxes: the default (CJK) face takes
    // over a text the asked face cannot cover.
    if (!covers(f, request.text)) {
        // The fallback replaces the face only if it covers the whole text; otherwise the asked
        // face stays and draws what it can.
        TTF_Font* fallback = font(std::string(), pixelSize);
        if (fallback && fallback != f && covers(fallback, request.text)) f = fallback;
    }
    const int boxWidth = clampPixels(request.dimensions.width, "width");
    const int boxHeight = clampPixels(request.dimensions.height, "height");
    auto measure = [f](const std::string& s) -> float {
        int w = 0, h = 0;
        return TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 ? static_cast<float>(w) : 0.f;
    };
    const std::vector<std::string> lines = layoutLines(request.text, static_cast<float>(boxWidth), measure);
    const int lineSkip = std::max(1, TTF_FontLineSkip(f));

    int widest = 0;
    std::vector<int> widths;
    widths.reserve(lines.size());
    for (const auto& line : lines) {
        widths.push_back(line.empty() ? 0 : static_cast<int>(measure(line)));
        widest = std::max(widest, widths.back());
    }
    const int textHeight = lineSkip * static_cast<int>(lines.size());
    // A side without a box takes the size of the text, capped at MAX_TEXT_PIXELS; a side with a
    // box keeps it even when the text is larger.
    out.width = boxWidth > 0 ? boxWidth : std::min(widest, MAX_TEXT_PIXELS);
    out.height = boxHeight > 0 ? boxHeight : std::min(textHeight, MAX_TEXT_PIXELS);
    if (!out.valid()) {
        out = Image{};
        return false;
    }
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    // Transparent pixels are white as well, so filtering the picture when it is scaled does not
    // blend black into the glyph edges.
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;

    // This goes negative when the text is taller than the box: 60 pixels of text in a box of 40
    // start at -10 centred and at -20 bottom-aligned, and the overflow is clipped below.
    int top = 0;
    if (request.vAlign == TextVAlignment::Center) top = (out.height - textHeight) / 2;
    if (request.vAlign == TextVAlignment::Bottom) top = out.height - textHeight;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t n = 0; n < lines.size(); ++n) {
        const int y0 = top + static_cast<int>(n) * lineSkip;
        // Empty lines draw nothing but still take up their lineSkip, since y0 is counted from the
        // line number.
        if (lines[n].empty() || y0 >= out.height || y0 + lineSkip <= 0) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, lines[n].c_str(), white);
        if (!glyphs) continue;
        // In ARGB8888 the alpha is the top byte of each 32-bit pixel, which the shift by 24 below
        // relies on.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        if (!argb) continue;
        int x0 = 0;
        if (request.hAlign == TextHAlignment::Center) x0 = (out.width - argb->w) / 2;
        if (request.hAlign == TextHAlignment::Right) x0 = out.width - argb->w;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= out.height) continue;
            // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond the
            // width.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= out.width) continue;
                const auto alpha = static_cast<uint8_t>(row[x] >> 24);
                uint8_t& dst = out.rgba[(static_cast<size_t>(ty) * out.width + tx) * 4 + 3];
                // A line's surface can be taller than lineSkip and overlap its neighbour; keeping
                // the larger alpha stops its transparent pixels from erasing glyphs already drawn.
                dst = std::max(dst, alpha);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    return true;
}

} // namespace engine::sdl
