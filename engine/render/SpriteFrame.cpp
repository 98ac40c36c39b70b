/*
 * Builds sprite frames; the whole-texture variant goes through the general create, so both share
 * its size fallback.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    auto* frame = new SpriteFrame();
    frame->m_texture = texture;
    frame->m_rect = rect;
    frame->m_rotated = rotated;
    frame->m_offset = offset;
    // A sheet without an untrimmed size means the frame was not trimmed.
    frame->m_originalSize = (originalSize.width > 0.f && originalSize.height > 0.f) ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

// The rectangle starts at the origin with a zero offset. A null texture gives a frame with the
// default Size instead of a failure.
SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
    const Size size = texture ? texture->getContentSize() : Size();
    return create(texture, Rect(0.f, 0.f, size.width, size.height), false, Vec2(), size);
}

} // namespace engine
