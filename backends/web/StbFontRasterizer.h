// StbFontRasterizer: TrueType text through stb_truetype (UTF-8, Chinese and Latin, wrapping and
// alignment in a box), for the browser build, where SDL_ttf is not there.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/FontRasterizer.h"

namespace engine::web {

class StbFontRasterizer final : public FontRasterizer {
public:
    // `defaultFontPath` draws requests without a font, fonts that cannot be read and texts the
    // asked face has no glyphs for (Chinese in a Latin face).
    explicit StbFontRasterizer(std::string defaultFontPath);
    ~StbFontRasterizer() override;
    StbFontRasterizer(const StbFontRasterizer&) = delete;
    StbFontRasterizer& operator=(const StbFontRasterizer&) = delete;

    bool render(const TextRequest& request, Image& out) override;

    // Largest picture a label may ask for; a bigger box is clamped with a log line.
    static constexpr int MAX_TEXT_PIXELS = 4096;

    struct Face;

private:
    // The face of a font file, read and parsed once; null (logged once) when it cannot be.
    const Face* face(const std::string& path);

    std::string m_defaultFontPath;
    std::map<std::string, std::unique_ptr<Face>> m_faces;  // null entries: files that failed
};

} // namespace engine::web
