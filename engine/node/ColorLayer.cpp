/*
 * Draws one flat rectangle whose geometry is nothing but the node's content size. Initialising
 * splits the given colour into the node's tint and opacity, and draw joins the displayed values
 * again. Resizing therefore only sets the content size, and the next draw builds its corners from
 * it.
 */
#include "engine/node/ColorLayer.h"

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

ColorLayer::ColorLayer() = default;

ColorLayer* ColorLayer::create(const Color4B& color) {
    // The visible size is read once, at creation; the layer keeps that size until it is changed
    // explicitly.
    const Size visible = Director::getInstance().getVisibleSize();
    return create(color, visible.width, visible.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    auto* layer = new ColorLayer();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void ColorLayer::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void ColorLayer::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform) {
    const Size size = getContentSize();
    // Nothing would show with an empty area or zero opacity, so no quad is submitted.
    if (size.width <= 0.f || size.height <= 0.f || getDisplayedOpacity() == 0) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Same corner order as the label quads: bottom left, bottom right, top left, top right.
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform.apply(corners[i]);
        // Texture coordinates stay zero because the quad is drawn without a texture.
        quad[i] = Vertex{p.x, p.y, 0.f, 0.f, color};
    }
    renderer.drawQuad(nullptr, m_blend, quad);
}

} // namespace engine
