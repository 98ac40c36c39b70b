/*
 * Stretches a sprite frame by cutting it into a 3 x 3 grid whose corner cells keep their size. The
 * factories resolve a file, a name or a frame and end in createWithSpriteFrame(), which
 * initialises the node. Changes of frame, insets or size go through rebuild(), which recomputes
 * the vertices and indices in node space. draw() only copies those vertices, applies the world
 * transform and the displayed colour, and submits them, so moving or tinting the node needs no
 * rebuild.
 */
#include "engine/node/NineSlice.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

namespace engine {

NineSlice* NineSlice::create(const std::string& file, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    return texture ? createWithSpriteFrame(SpriteFrame::createWithTexture(texture), capInsets) : nullptr;
}

NineSlice* NineSlice::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    // Trims the rectangle to the texture: x 90 with width 20 on a texture 100 wide keeps a width
    // of 10.
    const Rect inside(rect.origin, Size(std::min(rect.size.width, texture->getContentSize().width - rect.origin.x),
                                        std::min(rect.size.height, texture->getContentSize().height - rect.origin.y)));
    // An origin beyond the far edge shows up as a negative size: x 120 on a width of 100 leaves
    // -20.
    if (rect.origin.x < 0.f || rect.origin.y < 0.f || inside.size.width <= 0.f || inside.size.height <= 0.f) {
        logWarning("nine-slice: rect lies outside " + file);
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::create(texture, inside, false, Vec2(), inside.size), capInsets);
}

NineSlice* NineSlice::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame) {
        logWarning("nine-slice: no sprite frame named '" + name + "'");
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

NineSlice* NineSlice::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* slice = new NineSlice();
    // The null check comes first because initWithSpriteFrame() dereferences the frame.
    if (frame && slice->initWithSpriteFrame(frame, capInsets)) {
        slice->autorelease();
        return slice;
    }
    delete slice;
    return nullptr;
}

bool NineSlice::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!Node::init()) return false;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_capInsets = capInsets;
    m_frame = frame;
    // Calls the base setter directly, since the override would rebuild the grid once more before
    // the call below.
    Node::setContentSize(frame->getRect().size);
    rebuild();
    return true;
}

// Keeps the content size and the insets, so the new picture is stretched to the old box and the
// insets are checked against the new frame.
void NineSlice::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || frame == m_frame.get()) return;
    m_frame = frame;
    rebuild();
}

void NineSlice::setCapInsets(const Rect& capInsets) {
    m_capInsets = capInsets;
    rebuild();
}

void NineSlice::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.f, size.width), std::max(0.f, size.height)));
    rebuild();
}

void NineSlice::rebuild() {
    m_vertices.clear();
    m_indices.clear();
    if (!m_frame) return;
    const Size frameSize = m_frame->getRect().size;
    if (frameSize.width <= 0.f || frameSize.height <= 0.f) return;

    // Insets are left/top/centre in frame pixels; anything that does not fit the frame takes
    // the middle third instead.
    float left = m_capInsets.origin.x, top = m_capInsets.origin.y;
    float centreW = m_capInsets.size.width, centreH = m_capInsets.size.height;
    // With a frame 30 wide, left 10 and centre 10 fit and leave 10 for the right cap; left 25 and
    // centre 10 reach 35 and fail. One misfit on either axis drops the insets for both.
    const bool usable = centreW > 0.f && centreH > 0.f && left >= 0.f && top >= 0.f &&
                        left + centreW <= frameSize.width && top + centreH <= frameSize.height;
    if (!usable) {
        // An empty rectangle is the normal way to ask for thirds, so only a non-empty one that
        // fails is worth a warning.
        if (m_capInsets.size.width != 0.f || m_capInsets.size.height != 0.f)
            logWarning("nine-slice: cap insets do not fit the frame, using the middle third");
        left = frameSize.width / 3.f;
        top = frameSize.height / 3.f;
        centreW = frameSize.width / 3.f;
        centreH = frameSize.height / 3.f;
    }
    const float right = frameSize.width - left - centreW;
    const float bottom = frameSize.height - top - centreH;

    // Where the grid lines sit in the node and in the frame (0..1, t up). Caps shrink together
    // when the node is smaller than both of them.
    const Size box = getContentSize();
    // Caps of 10 and 10 in a box 10 wide scale by 0.5, giving grid lines at 0, 5, 5 and 10: the
    // centre closes up and the caps never overlap. In a box of 20 or more the scale stays 1.
    const float capScaleX = left + right > box.width && left + right > 0.f ? box.width / (left + right) : 1.f;
    const float capScaleY = top + bottom > box.height && top + bottom > 0.f ? box.height / (top + bottom) : 1.f;
    const float xs[4] = {0.f, left * capScaleX, box.width - right * capScaleX, box.width};
    // Rows run upwards, so the bottom cap comes first although the insets are measured from the
    // top.
    const float ys[4] = {0.f, bottom * capScaleY, box.height - top * capScaleY, box.height};
    const float ss[4] = {0.f, left / frameSize.width, (left + centreW) / frameSize.width, 1.f};
    const float ts[4] = {0.f, bottom / frameSize.height, (bottom + centreH) / frameSize.height, 1.f};

    Vertex corners[4];
    // The corners come back as bottom-left, bottom-right, top-left, top-right. Blending between
    // them, rather than computing u and v from the rectangle, lets a rotated frame use the same
    // loop.
    Sprite::texCoordsForRect(m_frame->getTexture(), m_frame->getRect(), m_frame->isRotated(), false, false, corners);
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const float s = ss[col], t = ts[row];
            const float bottomU = corners[0].u + (corners[1].u - corners[0].u) * s;
            const float topU = corners[2].u + (corners[3].u - corners[2].u) * s;
            const float bottomV = corners[0].v + (corners[1].v - corners[0].v) * s;
            const float topV = corners[2].v + (corners[3].v - corners[2].v) * s;
            m_vertices.push_back(Vertex{xs[col], ys[row], bottomU + (topU - bottomU) * t, bottomV + (topV - bottomV) * t, color});
        }
    }
    for (uint16_t row = 0; row < 3; ++row) {
        for (uint16_t col = 0; col < 3; ++col) {
            // Vertices are numbered four to a row, so row 1, col 2 has bottom-left 6, bottom-right
            // 7, top-left 10 and top-right 11. The two triangles share the edge from br to tl.
            const auto bl = static_cast<uint16_t>(row * 4 + col);
            const auto br = static_cast<uint16_t>(bl + 1), tl = static_cast<uint16_t>(bl + 4), tr = static_cast<uint16_t>(bl + 5);
            m_indices.insert(m_indices.end(), {bl, br, tl, tl, br, tr});
        }
    }
}

void NineSlice::draw(Renderer& renderer, const AffineTransform& transform) {
    // rebuild() leaves the indices empty when there is no frame or the frame has no area, so past
    // this check m_frame is set and all 16 vertices exist.
    if (m_indices.empty()) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Vertex world[16];
    for (size_t i = 0; i < 16 && i < m_vertices.size(); ++i) {
        // Works on a copy, because m_vertices must stay in node space for the next frame.
        world[i] = m_vertices[i];
        const Vec2 p = transform.apply({world[i].x, world[i].y});
        world[i].x = p.x;
        world[i].y = p.y;
        world[i].color = color;
    }
    renderer.drawTriangles(m_frame->getTexture(), m_blend, world, 16, m_indices.data(),
                           static_cast<uint32_t>(m_indices.size()));
}

} // namespace engine
