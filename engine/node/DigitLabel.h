// DigitLabel: a character-map label; glyph i is drawn at x = i * (glyph width + 2 * offset) + offset.
#pragma once

#include <string>
#include <vector>

#include "engine/backend/RenderDevice.h"
#include "engine/node/Node.h"
#include "engine/render/Texture.h"

namespace engine {

class DigitLabel : public Node {
public:
    // `charMapFile` holds glyphs of `glyphWidth` x `glyphHeight` pixels in rows, left to right,
    // starting with `startChar`. `offset` is the spacing o on each side of a glyph.
    static DigitLabel* create(const std::string& text, const std::string& charMapFile, int glyphWidth,
                              int glyphHeight, char startChar, float offset = 0.f);
    static DigitLabel* createWithTexture(const std::string& text, Texture* texture, int glyphWidth,
                                         int glyphHeight, char startChar, float offset = 0.f);

    bool initWithTexture(const std::string& text, Texture* texture, int glyphWidth, int glyphHeight, char startChar,
                         float offset);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setCharOffset(float offset);
    float getCharOffset() const { return m_offset; }
    Texture* getTexture() const { return m_texture.get(); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    // One quad per character (four vertices each) in content space; characters outside the map
    // keep their place but draw nothing (their quad has zero size). Colours are set when drawn.
    const std::vector<Vertex>& getVertices() const { return m_vertices; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    DigitLabel() = default;
    void rebuild();

    RefPtr<Texture> m_texture;
    std::string m_text;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    unsigned char m_startChar = '0';
    float m_offset = 0.f;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Vertex> m_vertices;
};

} // namespace engine
