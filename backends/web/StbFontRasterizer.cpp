/*
 * Turns a text request into a white RGBA image with the glyph shapes in its alpha channel, using
 * stb_truetype on font files read into memory. render() gets the asked and the default face from
 * face(), picks one, and builds Metrics for it at the requested size. Metrics::walk() moves the
 * pen along a line for both measuring and drawing, so wrapping, alignment and the drawn glyphs
 * agree. Loaded faces stay in m_faces, and so do failures, as null entries.
 */
#include "backends/web/StbFontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "backends/web/StbLibraries.h"
#include "engine/backend/TextLines.h"
#include "engine/base/Log.h"

namespace engine::web {

// info points into data once stbtt_InitFont has run, so data must be filled before that call and
// not changed after it.
struct StbFontRasterizer::Face {
    std::vector<unsigned char> data;  // stb reads the file in place: it lives as long as the face
    stbtt_fontinfo info{};
};

namespace {

// A result of 0 leaves that side to the text, and NaN ends there too. 99.5 becomes 100; 5000
// becomes 4096 with a warning.
int clampPixels(float v, const char* what) {
    if (!(v > 0.f)) return 0;
    if (v > static_cast<float>(StbFontRasterizer::MAX_TEXT_PIXELS)) {
        logWarning(std::string("text ") + what + " of " + std::to_string(static_cast<long>(v)) + " pixels clamped to " +
                   std::to_string(StbFontRasterizer::MAX_TEXT_PIXELS));
        return StbFontRasterizer::MAX_TEXT_PIXELS;
    }
    return static_cast<int>(std::ceil(v));
}

// Whether the face has a glyph for every printable character of the text.
bool covers(const stbtt_fontinfo& info, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        i += TextLines::nextCodePoint(text, i, cp);
        // Index 0 is the font's missing-glyph shape, so it means the character is not covered.
        if (cp >= 0x20 && cp != 0xfffd && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) return false;
    }
    return true;
}

// One face at one pixel size: the em maps onto `pixelSize` pixels, as a TrueType point size at
// 72 dpi does on the desktop.
struct Metrics {
    // A reference, so a Metrics must not outlive the face it was made from.
    const stbtt_fontinfo& info;
    float scale;
    int baseline;
    int lineSkip;

    Metrics(const stbtt_fontinfo& face, float pixelSize) : info(face) {
        // Pixels per font unit: an em of 1000 units at 20 pixels gives 0.02.
        scale = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        baseline = static_cast<int>(std::lround(static_cast<float>(ascent) * scale));
        // descent is negative below the baseline, so subtracting it adds its depth. At scale 0.02,
        // ascent 880, descent -120 and gap 90 give 21.8, rounded to a line skip of 22; the
        // baseline lies 18 below the line's top.
        lineSkip = std::max(1, static_cast<int>(std::lround(static_cast<float>(ascent - descent + gap) * scale)));
    }

    // Calls `glyph(index, penX)` for each character of the line with the pen before it; returns
    // the pen after the last one.
    template <class GlyphFn>
    float walk(const std::string& line, GlyphFn&& glyph) const {
        float pen = 0.f;
        int previous = 0;
        for (size_t i = 0; i < line.size();) {
            uint32_t cp = 0;
            i += TextLines::nextCodePoint(line, i, cp);
            const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            // Kerning goes in before the glyph is reported, so the callback gets the corrected
            // pen. The first character has no neighbour and gets none, nor does one that follows a
            // missing glyph, whose index is 0.
            if (previous) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, previous, index)) * scale;
            glyph(index, pen);
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
            pen += static_cast<float>(advance) * scale;
            previous = index;
        }
        return pen;
    }

    // Rounded up, so a line ending at 57.2 is given 58 pixels.
    float width(const std::string& line) const {
        return std::ceil(walk(line, [](int, float) {}));
    }
};

} // namespace

StbFontRasterizer::StbFontRasterizer(std::string defaultFontPath) : m_defaultFontPath(std::move(defaultFontPath)) {}

StbFontRasterizer::~StbFontRasterizer() = default;

// The file is read on the first request for its path. A failed path is stored as null, so it is
// neither read nor logged again.
const StbFontRasterizer::Face* StbFontRasterizer::face(const std::string& path) {
    if (auto it = m_faces.find(path); it != m_faces.end()) return it->second.get();
    auto loaded = std::make_unique<Face>();
    std::ifstream file(path, std::ios::binary);
    if (file) loaded->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A collection's first face; a plain font file's only one.
    const int offset = loaded->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(loaded->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&loaded->info, loaded->data.data(), offset)) {
        logWarning("font " + path + " could not be read" +
                   (path == m_defaultFontPath ? std::string() : "; using " + m_defaultFontPath));
        m_faces[path] = nullptr;
        return nullptr;
    }
    // Only the pointer moves: the Face keeps its address, so pointers into it stay good as the map
    // grows.
    return (m_faces[path] = std::move(loaded)).get();
}

bool StbFontRasterizer::render(const TextRequest& request, Image& out) {
    out = Image{};
    const Face* f = request.fontPath.empty() ? nullptr : face(request.fontPath);
    const Face* fallback = m_defaultFontPath.empty() ? nullptr : face(m_defaultFontPath);
    // The default takes over when the asked face is absent, or when it lacks a character and the
    // default covers the whole text. If neither covers it, the asked face stays.
    if (!f || (fallback && fallback != f && !covers(f->info, request.text) && covers(fallback->info, request.text)))
        f = fallback;
    if (!f) {
        static bool s_warned = false;
        if (!s_warned) {
            s_warned = true;
            logWarning("no font available to draw text");
        }
        return false;
    }
    const float pixelSize = static_cast<float>(std::clamp(static_cast<int>(std::lround(request.fontSize)), 1, 512));
    const Metrics metrics(f->info, pixelSize);
    const int boxWidth = clampPixels(request.dimensions.width, "width");
    const int boxHeight = clampPixels(request.dimensions.height, "height");
    const std::vector<std::string> lines = TextLines::layout(
        request.text, static_cast<float>(boxWidth), [&metrics](const std::string& s) { return metrics.width(s); });

    int widest = 0;
    std::vector<int> widths;
    widths.reserve(lines.size());
    for (const auto& line : lines) {
        widths.push_back(static_cast<int>(metrics.width(line)));
        widest = std::max(widest, widths.back());
    }
    const int textHeight = metrics.lineSkip * static_cast<int>(lines.size());
    out.width = boxWidth > 0 ? boxWidth : std::min(widest, MAX_TEXT_PIXELS);
    out.height = boxHeight > 0 ? boxHeight : std::min(textHeight, MAX_TEXT_PIXELS);
    if (!out.valid()) {
        out = Image{};
        return false;
    }
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;

    // Text taller than its box starts above the image: 66 pixels in 40 give -13 for Center and -26
    // for Bottom. The bounds checks below drop what falls outside.
    int top = 0;
    if (request.vAlign == TextVAlignment::Center) top = (out.height - textHeight) / 2;
    if (request.vAlign == TextVAlignment::Bottom) top = out.height - textHeight;
    std::vector<unsigned char> coverage;
    for (size_t n = 0; n < lines.size(); ++n) {
        const int lineTop = top + static_cast<int>(n) * metrics.lineSkip;
        if (lines[n].empty() || lineTop >= out.height || lineTop + metrics.lineSkip <= 0) continue;
        int left = 0;
        if (request.hAlign == TextHAlignment::Center) left = (out.width - widths[n]) / 2;
        if (request.hAlign == TextHAlignment::Right) left = out.width - widths[n];
        metrics.walk(lines[n], [&](int glyph, float pen) {
            // The bitmap can only be placed on whole pixels, so the fraction is drawn into it: a
            // pen at 12.75 places it from 12 with the shape shifted by 0.75.
            const float whole = std::floor(pen), shift = pen - whole;
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(&f->info, glyph, metrics.scale, metrics.scale, shift, 0.f, &x0, &y0, &x1,
                                            &y1);
            const int w = x1 - x0, h = y1 - y0;
            // A space has an empty box. This leaves only the callback; walk() still adds the
            // advance.
            if (w <= 0 || h <= 0) return;
            coverage.assign(static_cast<size_t>(w) * h, 0);
            stbtt_MakeGlyphBitmapSubpixel(&f->info, coverage.data(), w, h, w, metrics.scale, metrics.scale, shift, 0.f,
                                          glyph);
            // The glyph box is relative to the pen on the baseline, with y0 negative above it. A
            // line top of 0, baseline 18 and y0 of -14 put the first row at 4.
            const int originX = left + static_cast<int>(whole) + x0, originY = lineTop + metrics.baseline + y0;
            for (int y = 0; y < h; ++y) {
                const int ty = originY + y;
                if (ty < 0 || ty >= out.height) continue;
                for (int x = 0; x < w; ++x) {
                    const int tx = originX + x;
                    if (tx < 0 || tx >= out.width) continue;
                    uint8_t& dst = out.rgba[(static_cast<size_t>(ty) * out.width + tx) * 4 + 3];
                    // Boxes of neighbouring glyphs can overlap, so the stronger coverage is kept
                    // instead of overwriting.
                    dst = std::max(dst, coverage[static_cast<size_t>(y) * w + x]);
                }
            }
        });
    }
    return true;
}

} // namespace engine::web
