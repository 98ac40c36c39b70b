// Rasterises captions and bitmap-font glyphs with FreeType from the fonts of fonts.json.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

// A coverage picture (0..1) of a glyph or a line of text. `originX`/`baseline` locate the pen's
// start on the baseline inside the mask.
struct CoverageMask {
    int width = 0;
    int height = 0;
    int originX = 0;
    int baseline = 0;
    int advance = 0;
    std::vector<float> coverage;

    float at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0.f
                                                             : coverage[static_cast<std::size_t>(y * width + x)];
    }
    // The same shape grown by `radius` pixels in every direction, for outlines.
    CoverageMask dilated(float radius) const;
};

struct FontMetrics {
    int ascender = 0;
    int descender = 0; // negative, below the baseline
    int lineHeight = 0;
};

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Registers a font under an alias; fonts registered first are tried first for characters
    // the asked font lacks (Latin captions fall back to the CJK font for Chinese).
    bool addFont(const std::string& alias, const std::string& path, std::string& error);
    bool hasFont(const std::string& alias) const;

    CoverageMask renderGlyph(char32_t codepoint, const std::string& alias, int pixelSize);
    CoverageMask renderLine(const std::string& utf8, const std::string& alias, int pixelSize);
    FontMetrics metrics(const std::string& alias, int pixelSize);

private:
    struct Face;
    Face* faceFor(char32_t codepoint, const std::string& alias);
    void setSize(Face& face, int pixelSize);

    mutable std::mutex m_mutex;
    void* m_library = nullptr; // FT_Library, kept opaque so FreeType stays out of this header
    std::vector<Face*> m_faces;
    std::map<std::string, Face*> m_byAlias;
};

// Splits UTF-8 into code points; malformed bytes become U+FFFD instead of being skipped.
std::u32string decodeUtf8(const std::string& text);

} // namespace assetgen
