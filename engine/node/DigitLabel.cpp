/*
 * Draws text from a grid of equally sized glyphs, picking each cell by the distance of a byte from
 * the start character. A change of text or spacing rebuilds one quad per byte, including empty
 * ones, so the quad index equals the text index. Drawing skips the empty quads and transforms and
 * colours copies of the rest.
 */
#include "engine/node/DigitLabel.h"

#include "engine/node/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resource/TextureCache.h"

namespace engine {

DigitLabel* DigitLabel::create(const std::string& text, const std::string& charMapFile, int glyphWidth,
                               int glyphHeight, char startChar, float offset) {
    Texture* texture = TextureCache::getInstance().addImage(charMapFile);
    return texture ? createWithTexture(text, texture, glyphWidth, glyphHeight, startChar, offset) : nullptr;
}

DigitLabel* DigitLabel::createWithTexture(const std::string& text, Texture* texture, int glyphWidth, int glyphHeight,
                                          char startChar, float offset) {
    auto* label = new DigitLabel();
    if (label->initWithTexture(text, texture, glyphWidth, glyphHeight, startChar, offset)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool DigitLabel::initWithTexture(const std::string& text, Texture* texture, int glyphWidth, int glyphHeight,
                                 char startChar, float offset) {
    // Glyph sizes must be positive because rebuild divides by them, and draw recognises an empty
    // quad by its zero width.
    if (!Node::init() || !texture || glyphWidth <= 0 || glyphHeight <= 0) return false;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_texture = texture;
    m_glyphWidth = glyphWidth;
    m_glyphHeight = glyphHeight;
    // Kept unsigned, like the text bytes in rebuild, so codes above 127 do not turn negative.
    m_startChar = static_cast<unsigned char>(startChar);
    m_offset = offset;
    m_text = text;
    rebuild();
    return true;
}

void DigitLabel::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void DigitLabel::setCharOffset(float offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    rebuild();
}

void DigitLabel::rebuild() {
    m_vertices.clear();
    m_vertices.reserve(m_text.size() * 4);
    const float gw = static_cast<float>(m_glyphWidth), gh = static_cast<float>(m_glyphHeight);
    // Whole cells only: a texture 64 pixels wide with glyphs of 10 has 6 columns.
    const int columns = m_texture ? m_texture->getPixelsWide() / m_glyphWidth : 0;
    const int rows = m_texture ? m_texture->getPixelsHigh() / m_glyphHeight : 0;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (size_t i = 0; i < m_text.size(); ++i) {
        // With width 10 and offset 1 the step is 12, so glyphs start at 1, 13 and 25.
        const float x = static_cast<float>(i) * (gw + 2.f * m_offset) + m_offset;
        const int index = static_cast<int>(static_cast<unsigned char>(m_text[i])) - static_cast<int>(m_startChar);
        Vertex quad[4];
        // The order guards the division: columns is tested before it is used as a divisor. A
        // texture narrower than one glyph has no columns, so nothing is in the map.
        const bool inMap = index >= 0 && columns > 0 && index / columns < rows;
        if (inMap) {
            // Starting at '0' with 4 columns, '7' has index 7 and lands in column 3 of row 1.
            const Rect rect(static_cast<float>((index % columns) * m_glyphWidth),
                            static_cast<float>((index / columns) * m_glyphHeight), gw, gh);
            Sprite::texCoordsForRect(m_texture.get(), rect, false, false, false, quad);
        }
        // A character the map lacks keeps its place as an empty quad.
        const float w = inMap ? gw : 0.f, h = inMap ? gh : 0.f;
        quad[0].x = x;     quad[0].y = 0.f;
        quad[1].x = x + w; quad[1].y = 0.f;
        quad[2].x = x;     quad[2].y = h;
        quad[3].x = x + w; quad[3].y = h;
        for (Vertex& v : quad) {
            v.color = color;
            m_vertices.push_back(v);
        }
    }
    // Includes the spacing on both outer sides: three glyphs of width 10 with offset 1 make 36.
    setContentSize(Size(static_cast<float>(m_text.size()) * (gw + 2.f * m_offset), gh));
}

// Stored vertices stay in content space, and the current tint and opacity replace the colour saved
// by rebuild.
void DigitLabel::draw(Renderer& renderer, const AffineTransform& transform) {
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (size_t q = 0; q + 4 <= m_vertices.size(); q += 4) {
        if (m_vertices[q].x == m_vertices[q + 1].x) continue;  // a character outside the map
        Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i] = m_vertices[q + i];
            const Vec2 p = transform.apply({quad[i].x, quad[i].y});
            quad[i].x = p.x;
            quad[i].y = p.y;
            quad[i].color = color;
        }
        renderer.drawQuad(m_texture.get(), m_blend, quad);
    }
}

} // namespace engine
