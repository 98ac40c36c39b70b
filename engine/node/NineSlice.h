// NineSlice: a sprite frame stretched to any size while its corners keep their size.
#pragma once

#include <string>
#include <vector>

#include "engine/backend/RenderDevice.h"
#include "engine/node/Node.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class NineSlice : public Node {
public:
    // `capInsets` is the stretchable centre of the frame, in frame pixels with its origin at the
    // frame's top-left corner (y down, like sheet rectangles). An empty rectangle takes the
    // middle third both ways.
    static NineSlice* create(const std::string& file, const Rect& capInsets = Rect());
    // Only `rect` of the picture (pixels, y down), as if it were the whole frame.
    static NineSlice* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static NineSlice* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    static NineSlice* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    // The size drawn; the same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // 16 vertices (4 x 4 grid, bottom row first) and 54 indices in content space; colours are
    // set when drawn.
    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

protected:
    NineSlice() = default;
    void rebuild();

    RefPtr<SpriteFrame> m_frame;
    Rect m_capInsets;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

} // namespace engine
