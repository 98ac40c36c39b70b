/*
 * Turns UTF-8 text into coverage masks with FreeType. renderLine decodes the string, gets one mask
 * per code point from renderGlyph and merges them on a common baseline; renderGlyph picks a font
 * through faceFor and sizes it through setSize. Those two helpers expect the caller to hold the
 * mutex, which guards the font lists and the faces' mutable state. renderLine must not hold it,
 * because renderGlyph locks it for each glyph and std::mutex is not recursive.
 */
#include "TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace assetgen {

// `pixelSize` remembers the size last set on the face; 0 means none yet.
struct TextRenderer::Face {
    std::string alias;
    FT_Face face = nullptr;
    int pixelSize = 0;
};

// The lead byte tells how many continuation bytes follow. C3 A9 has one: 0xC3 & 0x1F = 3, then 3
// << 6 | 0x29 = 0xE9.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
        // Rejects stray continuation bytes and sequences cut off by the end of the string. The
        // added 1 exempts single-byte characters, which always fit.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes.
        char32_t cp = extra == 0 ? byte : (byte & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Steps over the lead byte only, so a good character right after it survives: C3 41
            // becomes U+FFFD and 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Each output pixel takes the strongest source coverage within the disc, weighted by the soft
// edge. The mask gains `r` pixels on every side, so origin and baseline shift by `r` while the
// advance stays. Radius 1.5 turns 10x10 into 14x14; a direct neighbour counts fully and a diagonal
// one 0.59.
CoverageMask CoverageMask::dilated(float radius) const {
    radius = std::clamp(radius, 0.f, 16.f);
    int r = static_cast<int>(std::ceil(radius));
    CoverageMask out;
    out.width = width + 2 * r;
    out.height = height + 2 * r;
    out.originX = originX + r;
    out.baseline = baseline + r;
    out.advance = advance;
    out.coverage.assign(static_cast<std::size_t>(out.width * out.height), 0.f);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float best = 0.f;
            for (int dy = -r; dy <= r && best < 1.f; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    // Soft edge on the disc so the outline stays antialiased.
                    float reach = std::clamp(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.f, 1.f);
                    if (reach <= 0.f) continue;
                    // Subtracting `r` goes from output to source coordinates; at() gives 0 outside
                    // the source.
                    best = std::max(best, at(x - r + dx, y - r + dy) * reach);
                }
            }
            out.coverage[static_cast<std::size_t>(y * out.width + x)] = best;
        }
    }
    return out;
}

// A failed start leaves `m_library` null, which addFont reports later.
TextRenderer::TextRenderer() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        m_library = library;
    }
}

// Faces go before the library, since FT_Done_FreeType also discards the faces it still has. The
// loop uses `m_faces` because an alias registered twice leaves its older face out of the map.
TextRenderer::~TextRenderer() {
    for (Face* face : m_faces) {
        FT_Done_Face(face->face);
        delete face;
    }
    if (m_library) {
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    }
}

bool TextRenderer::addFont(const std::string& alias, const std::string& path, std::string& error) {
    std::lock_guard lock(m_mutex);
    if (!m_library) {
        error = "FreeType did not start";
        return false;
    }
    FT_Face ftFace = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), path.c_str(), 0, &ftFace) != 0) {
        error = "FreeType cannot open " + path;
        return false;
    }
    // `m_faces` owns the face and its order is the fallback order; `m_byAlias` only points to it.
    // Reusing an alias redirects the name, while the older face remains as a fallback.
    auto* face = new Face{alias, ftFace, 0};
    m_faces.push_back(face);
    m_byAlias[alias] = face;
    return true;
}

bool TextRenderer::hasFont(const std::string& alias) const {
    std::lock_guard lock(m_mutex);
    return m_byAlias.count(alias) != 0;
}

// Tries the asked font, or the first one for an unknown alias, then the others in order of
// registration. If none has the character, the first choice is returned and its glyph 0, the
// missing-glyph shape, gets drawn. Null only when no font is registered. The caller holds the
// mutex.
TextRenderer::Face* TextRenderer::faceFor(char32_t codepoint, const std::string& alias) {
    auto it = m_byAlias.find(alias);
    Face* wanted = it != m_byAlias.end() ? it->second : (m_faces.empty() ? nullptr : m_faces.front());
    if (wanted && FT_Get_Char_Index(wanted->face, codepoint) != 0) {
        return wanted;
    }
    for (Face* face : m_faces) {
        if (FT_Get_Char_Index(face->face, codepoint) != 0) {
            return face;
        }
    }
    return wanted;
}

void TextRenderer::setSize(Face& face, int pixelSize) {
    if (face.pixelSize != pixelSize) {
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize));
        face.pixelSize = pixelSize;
    }
}

// The face is the one that would draw 'A' for this alias. Without fonts all values stay 0.
FontMetrics TextRenderer::metrics(const std::string& alias, int pixelSize) {
    std::lock_guard lock(m_mutex);
    FontMetrics m;
    Face* face = faceFor(U'A', alias);
    if (!face) {
        return m;
    }
    setSize(*face, pixelSize);
    // FreeType counts in 1/64 pixel. The shift rounds down, so a descender of -300 becomes -5.
    m.ascender = static_cast<int>(face->face->size->metrics.ascender >> 6);
    m.descender = static_cast<int>(face->face->size->metrics.descender >> 6);
    m.lineHeight = static_cast<int>(face->face->size->metrics.height >> 6);
    return m;
}

// Returns an empty mask with no advance when there is no font, the size is not positive or
// FreeType fails. A space has no pixels either, but keeps its advance.
CoverageMask TextRenderer::renderGlyph(char32_t codepoint, const std::string& alias, int pixelSize) {
    std::lock_guard lock(m_mutex);
    CoverageMask mask;
    Face* face = faceFor(codepoint, alias);
    if (!face || pixelSize <= 0) {
        return mask;
    }
    setSize(*face, pixelSize);
    FT_UInt index = FT_Get_Char_Index(face->face, codepoint);
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return mask;
    }
    FT_GlyphSlot slot = face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    mask.width = static_cast<int>(bitmap.width);
    mask.height = static_cast<int>(bitmap.rows);
    // `bitmap_left` runs from the pen to the left edge, while `originX` runs from the edge to the
    // pen: 2 becomes -2.
    mask.originX = -slot->bitmap_left;
    mask.baseline = slot->bitmap_top;
    mask.advance = static_cast<int>(std::lround(static_cast<double>(slot->advance.x) / 64.0));
    mask.coverage.resize(static_cast<std::size_t>(mask.width * mask.height));
    for (int y = 0; y < mask.height; ++y) {
        // Rows lie `pitch` bytes apart, which can be more than the width.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < mask.width; ++x) {
            mask.coverage[static_cast<std::size_t>(y * mask.width + x)] = static_cast<float>(row[x]) / 255.f;
        }
    }
    return mask;
}

// A first pass places the pens and measures the bounds, a second copies the glyphs into a mask of
// that size. Pens move by the advances alone, without kerning.
CoverageMask TextRenderer::renderLine(const std::string& utf8, const std::string& alias, int pixelSize) {
    std::u32string text = decodeUtf8(utf8);
    std::vector<CoverageMask> glyphs;
    std::vector<int> pens;
    int pen = 0;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    for (char32_t cp : text) {
        CoverageMask glyph = renderGlyph(cp, alias, pixelSize);
        pens.push_back(pen);
        // With the pen at 10 and `originX` -2, the glyph's left edge is at 12. An edge left of 0
        // widens the line and moves its origin.
        left = std::min(left, pen - glyph.originX);
        right = std::max(right, pen - glyph.originX + glyph.width);
        top = std::max(top, glyph.baseline);
        bottom = std::max(bottom, glyph.height - glyph.baseline);
        pen += glyph.advance;
        glyphs.push_back(std::move(glyph));
    }
    // Counts the advance after the last ink, so trailing spaces keep their width.
    right = std::max(right, pen);
    CoverageMask line;
    line.width = right - left;
    line.height = top + bottom;
    line.originX = -left;
    line.baseline = top;
    line.advance = pen;
    line.coverage.assign(static_cast<std::size_t>(std::max(line.width * line.height, 0)), 0.f);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const CoverageMask& g = glyphs[i];
        // `left` and `top` cover all glyphs, so both offsets are at least 0; the unchecked index
        // below depends on that.
        int ox = line.originX + pens[i] - g.originX;
        int oy = line.baseline - g.baseline;
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                float& cell = line.coverage[static_cast<std::size_t>((oy + y) * line.width + ox + x)];
                // Taking the maximum keeps overlapping glyphs within 0..1.
                cell = std::max(cell, g.at(x, y));
            }
        }
    }
    return line;
}

} // namespace assetgen
