// TrueType text through SDL_ttf: UTF-8 (Chinese and Latin), wrapping and alignment in a box.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/FontRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class TtfFontRasterizer final : public FontRasterizer {
public:
    // `defaultFontPath` is used for requests without a font and for fonts that fail to open;
    // empty picks the first CJK-capable system font found.
    explicit TtfFontRasterizer(std::string defaultFontPath = {});
    ~TtfFontRasterizer() override;
    TtfFontRasterizer(const TtfFontRasterizer&) = delete;
    TtfFontRasterizer& operator=(const TtfFontRasterizer&) = delete;

    bool ready() const { return m_initialised; }
    bool render(const TextRequest& request, Image& out) override;

    // The face of a collection that holds Simplified Chinese: Noto CJK collections order their
    // faces Japanese, Korean, Simplified, Traditional; every other file uses its first face.
    static int faceIndexFor(const std::string& path);
    // Splits `text` into the lines it is drawn as (TextLines::layout, shared with the other
    // rasterisers). `measure` returns a string's width in pixels.
    using Measure = std::function<float(const std::string&)>;
    static std::vector<std::string> layoutLines(const std::string& text, float width, const Measure& measure);

    // Largest picture a label may ask for; a bigger box is clamped with a log line.
    static constexpr int MAX_TEXT_PIXELS = 4096;

private:
    TTF_Font* font(const std::string& path, int pixelSize);
    bool damaged(const std::string& path);
    // Whether `face` has a glyph for every printable character of `text`.
    static bool covers(TTF_Font* face, const std::string& text);

    bool m_initialised = false;
    std::string m_defaultFontPath;
    // One open face per file, set to the size of the text it draws next: opening a CJK face
    // anew for every size the screens use took 8 to 30 ms each, in the middle of a screen.
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::map<std::string, Face> m_fonts;
    std::map<std::string, bool> m_failedPaths;
    std::map<std::string, bool> m_damagedPaths;  // checked files: true when damaged
};

} // namespace engine::sdl
