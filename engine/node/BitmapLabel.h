// BitmapLabel: text drawn from a bitmap font in the text .fnt format (info/common/page/char/kerning).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/FontRasterizer.h"
#include "engine/backend/RenderDevice.h"
#include "engine/node/Node.h"
#include "engine/render/Texture.h"

namespace engine {

class BitmapLabel : public Node {
public:
    // The parsed .fnt data, shared by every label of the same font.
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels, y down
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    struct Font;

    // An unreadable or malformed font gives nullptr and one log line.
    static BitmapLabel* create(const std::string& text, const std::string& fntFile,
                               TextHAlignment hAlign = TextHAlignment::Left);

    bool initWithFont(const std::string& text, const std::string& fntFile, TextHAlignment hAlign);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setAlignment(TextHAlignment align);
    const std::string& getFntFile() const { return m_fntFile; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    // Parses .fnt text; page files are named relative to `fntFile` and may not leave the asset
    // folder. nullptr and one log line on malformed input. Exposed for the tests.
    static std::shared_ptr<const Font> parseFont(std::string_view text, const std::string& fntFile,
                                                 std::string_view nameForLog);
    // Glyph quads in content space, four vertices per drawn glyph in text order; colours are
    // set when drawn.
    const std::vector<Vertex>& getVertices() const { return m_vertices; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    BitmapLabel() = default;
    void rebuild();

    std::string m_fntFile;
    std::string m_text;
    TextHAlignment m_align = TextHAlignment::Left;
    std::shared_ptr<const Font> m_font;
    std::vector<RefPtr<Texture>> m_pages;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_pageOfQuad;  // page index of each quad in m_vertices
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
