// A named rectangle of a texture, with the trimming information of its sprite sheet.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // `rect` is in texture pixels (y down from the texture's top, as sheets store it), `rotated`
    // means the frame is stored turned 90 degrees clockwise in the sheet, `offset` is the trimmed
    // rectangle's centre relative to the untrimmed centre (y up) and `originalSize` the untrimmed size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);
    // The whole texture as one untrimmed frame.
    static SpriteFrame* createWithTexture(Texture* texture);

    Texture* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 getOffset() const { return m_offset; }
    Size getOriginalSize() const { return m_originalSize; }

private:
    SpriteFrame() = default;
    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace engine
