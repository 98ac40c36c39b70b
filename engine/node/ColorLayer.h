// ColorLayer: a solid rectangle of its content size, in its colour and opacity.
#pragma once

#include "engine/backend/RenderDevice.h"
#include "engine/node/Layer.h"

namespace engine {

class ColorLayer : public Layer {
public:
    // The rectangle covers the director's visible size.
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    ColorLayer();
    // Straight alpha colours blend over what is behind them.
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace engine
