/*
 * Shows a rectangle of a texture as a four-vertex quad kept in content space. The factories create
 * a sprite, run an init method and end in setTextureRect or setSpriteFrame, which store texture
 * region, rotation, trim offset and untrimmed size before rebuilding the quad. Positions depend on
 * content size, region, offset and flips; texture coordinates on texture, region, rotation and
 * flips; colours on the node's displayed values. A change to one of these inputs must be followed
 * by the matching update method, and draw then transforms a copy of the quad.
 */
#include "engine/node/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

namespace engine {
namespace {
// Shared ending of the factories: a sprite whose init succeeded goes to the autorelease pool, a
// failed one is deleted and the caller gets null.
Sprite* keepIf(Sprite* sprite, bool ok) {
    if (ok) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Null gives an empty rectangle, which makes draw skip the sprite.
Rect wholeTexture(const Texture* texture) {
    return texture ? Rect(0.f, 0.f, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()))
                   : Rect();
}
} // namespace

Sprite::Sprite() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return keepIf(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& file) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;  // the cache has logged it
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) { return createWithTexture(texture, wholeTexture(texture)); }

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    auto* sprite = new Sprite();
    return keepIf(sprite, texture && sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    return keepIf(sprite, frame && sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logWarning("sprite: no sprite frame named '" + name + "'");
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    updateQuadColors();
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    // Assigned directly because setTexture would select the whole texture. It must precede
    // setTextureRect, which divides by the texture's size to get the coordinates.
    m_texture = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame leaves the current picture in place.
    if (!frame) return;
    RefPtr<SpriteFrame> keep(frame);  // the frame may be the only thing holding its texture
    m_texture = frame->getTexture();
    m_offset = frame->getOffset();
    m_rect = frame->getRect();
    m_rectRotated = frame->isRotated();
    m_untrimmedSize = frame->getOriginalSize();
    m_frame = frame;
    // The qualified call bypasses Sprite's override, so positions are rebuilt once, below, after
    // the region and offset they depend on are stored.
    Node::setContentSize(m_untrimmedSize);
    updateQuadPositions();
    updateQuadTexCoords();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logWarning("sprite: no sprite frame named '" + name + "'");
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // Sprites set up from a texture rectangle have no frame until someone asks; it is then built
    // from the current fields and cached. setTextureRect drops the cached frame so that it cannot
    // describe an earlier region.
    if (!m_frame && m_texture) m_frame = SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_offset, m_untrimmedSize);
    return m_frame.get();
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares contents rather than pointers, so another frame object for the same region and
    // offset also matches. The original size is not compared.
    return frame && frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated && frame->getOffset() == m_offset;
}

void Sprite::setTexture(Texture* texture) {
    // Setting the same texture again changes nothing, so a cropped region survives; a different
    // one replaces the region with the whole texture.
    if (texture == m_texture.get()) return;
    m_texture = texture;
    setTextureRect(wholeTexture(texture));
}

void Sprite::setTexture(const std::string& file) {
    // A failed load keeps the current texture.
    if (Texture* texture = TextureCache::getInstance().addImage(file)) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    m_offset = Vec2();
    m_untrimmedSize = untrimmedSize;
    m_frame.reset();
    Node::setContentSize(untrimmedSize);
    updateQuadPositions();
    updateQuadTexCoords();
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == m_flippedX) return;
    m_flippedX = flipped;
    // Both halves are needed: positions mirror where the trimmed picture sits in its box,
    // coordinates mirror the picture itself.
    updateQuadPositions();
    updateQuadTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == m_flippedY) return;
    m_flippedY = flipped;
    updateQuadPositions();
    updateQuadTexCoords();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The picture is not stretched: the quad keeps the region's size and is only placed anew in
    // the box. A 40-wide region in a 200-wide box with no offset starts at x = 80.
    updateQuadPositions();
}

void Sprite::updateQuadPositions() {
    // The trimmed picture sits at its offset from the centre of the untrimmed box; a flip
    // mirrors that placement as well, so a flipped figure stays on its feet.
    const Size box = getContentSize();
    const float w = m_rect.size.width, h = m_rect.size.height;
    // For a box 100 wide, a region 40 wide and an offset of 10, x0 is 30 + 10 = 40. Flipped, it
    // becomes 100 - 40 - 40 = 20, swapping the left and right margins.
    float x0 = (box.width - w) * 0.5f + m_offset.x;
    float y0 = (box.height - h) * 0.5f + m_offset.y;
    if (m_flippedX) x0 = box.width - x0 - w;
    if (m_flippedY) y0 = box.height - y0 - h;
    m_quad[0].x = x0;     m_quad[0].y = y0;
    m_quad[1].x = x0 + w; m_quad[1].y = y0;
    m_quad[2].x = x0;     m_quad[2].y = y0 + h;
    m_quad[3].x = x0 + w; m_quad[3].y = y0 + h;
}

void Sprite::texCoordsForRect(const Texture* texture, const Rect& rect, bool rotated, bool flipX, bool flipY,
                              Vertex (&quad)[4]) {
    const float texW = texture ? static_cast<float>(texture->getPixelsWide()) : 0.f;
    const float texH = texture ? static_cast<float>(texture->getPixelsHigh()) : 0.f;
    // Without a usable texture size the divisions below would be by zero, so the coordinates
    // collapse to the origin.
    if (texW <= 0.f || texH <= 0.f) {
        for (Vertex& v : quad) v.u = v.v = 0.f;
        return;
    }
    // A rotated frame lies on its side: it covers h x w pixels of the texture.
    const float spanX = rotated ? rect.size.height : rect.size.width;
    const float spanY = rotated ? rect.size.width : rect.size.height;
    // Here v grows downwards, so top is the smaller value. In a 200 x 100 texture, a 60 x 30
    // region at (20, 10) spans u 0.1 to 0.4 and v 0.1 to 0.4; rotated, it spans u 0.1 to 0.25 and
    // v 0.1 to 0.7.
    const float left = rect.origin.x / texW, right = (rect.origin.x + spanX) / texW;
    const float top = rect.origin.y / texH, bottom = (rect.origin.y + spanY) / texH;
    struct UV { float u, v; };
    UV corners[4];  // bottom-left, bottom-right, top-left, top-right of the upright picture
    if (rotated) {
        // Turned clockwise in the sheet: the picture's left edge runs along the stored top.
        corners[0] = {left, top};
        corners[1] = {left, bottom};
        corners[2] = {right, top};
        corners[3] = {right, bottom};
    } else {
        corners[0] = {left, bottom};
        corners[1] = {right, bottom};
        corners[2] = {left, top};
        corners[3] = {right, top};
    }
    // The corners are already in upright order, so the same swaps serve rotated and unrotated
    // frames, and both flips can combine.
    if (flipX) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    if (flipY) {
        std::swap(corners[0], corners[2]);
        std::swap(corners[1], corners[3]);
    }
    for (int i = 0; i < 4; ++i) {
        quad[i].u = corners[i].u;
        quad[i].v = corners[i].v;
    }
}

void Sprite::updateQuadTexCoords() {
    texCoordsForRect(m_texture.get(), m_rect, m_rectRotated, m_flippedX, m_flippedY, m_quad);
}

void Sprite::updateQuadColors() {
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (Vertex& v : m_quad) v.color = color;
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    // The base call comes first because updateQuadColors reads the displayed colour it computes.
    Node::updateDisplayedColor(parentColor);
    updateQuadColors();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateQuadColors();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (m_rect.size.width <= 0.f || m_rect.size.height <= 0.f) return;
    // Colour changes that reach the node without going through the displayed-colour hooks
    // (setColor before the node has a parent) are picked up here.
    updateQuadColors();
    Vertex world[4];
    for (int i = 0; i < 4; ++i) {
        // Copying carries texture coordinates and colour along and leaves m_quad in content space,
        // so transforms do not accumulate from frame to frame.
        world[i] = m_quad[i];
        const Vec2 p = transform.apply({m_quad[i].x, m_quad[i].y});
        world[i].x = p.x;
        world[i].y = p.y;
    }
    renderer.drawQuad(m_texture.get(), m_blend, world);
}

} // namespace engine
