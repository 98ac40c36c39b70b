// Backend interface: renders a TrueType text into an Image (white glyphs, alpha coverage).
#pragma once

#include <string>

#include "engine/backend/Image.h"
#include "engine/math/Size.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextRequest {
    std::string text;       // UTF-8
    std::string fontPath;   // full path of a .ttf/.ttc, or empty for the backend's default face
    float fontSize = 20.f;  // in pixels of the produced image
    Size dimensions;        // 0 x 0: one line per '\n', as wide as needed; otherwise wrap inside
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // Main thread only. Fills `out` with the text's image (or only its size on backends without
    // pixels) and returns false when nothing could be rendered.
    virtual bool render(const TextRequest& request, Image& out) = 0;
};

} // namespace engine
