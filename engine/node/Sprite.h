// Sprite: a textured quad from a file, a texture rectangle or a sprite frame, with flips, blend
// function and its colour and opacity baked into the vertex colours.
#pragma once

#include <string>

#include "engine/backend/RenderDevice.h"
#include "engine/node/Node.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite (no texture, zero size): a placeholder whose frame is set later.
    static Sprite* create();
    // The whole picture `file` (through the texture cache); nullptr and a log line when missing.
    static Sprite* create(const std::string& file);
    // `rect` in texture pixels, y down from the top of the picture.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Looks the frame up in the sprite-frame cache; nullptr and a log line when it is not there.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame; the content size becomes the frame's untrimmed size. A null frame
    // is ignored (the sprite keeps what it shows).
    void setSpriteFrame(SpriteFrame* frame);
    // By cache name; an unknown name logs a line and keeps the current frame.
    void setSpriteFrame(const std::string& name);
    // The frame shown (made on the fly for sprites built from a texture rectangle).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Switches the texture and shows all of it.
    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return m_texture.get(); }
    // Shows `rect` (texture pixels, y down) of the current texture; `untrimmedSize` becomes the
    // content size and the rectangle sits at its centre.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The quad in content space (bottom-left, bottom-right, top-left, top-right) as drawn.
    const Vertex (&getQuad() const)[4] { return m_quad; }

    void setContentSize(const Size& size) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // Texture coordinates of a frame rectangle (pixels, y down) for the four corners of the
    // quad in the order above, honouring a sheet's 90-degree clockwise rotation and flips.
    static void texCoordsForRect(const Texture* texture, const Rect& rect, bool rotated, bool flipX, bool flipY,
                                 Vertex (&quad)[4]);

protected:
    Sprite();
    void updateQuadPositions();
    void updateQuadTexCoords();
    void updateQuadColors();

    RefPtr<Texture> m_texture;
    mutable RefPtr<SpriteFrame> m_frame;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offset;  // trimmed centre minus untrimmed centre, y up
    Size m_untrimmedSize;
    bool m_flippedX = false;
    bool m_flippedY = false;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    Vertex m_quad[4]{};
};

} // namespace engine
